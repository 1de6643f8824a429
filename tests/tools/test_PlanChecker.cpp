/*
 * Builds plan documents in memory, parses them and compares the checker's problem texts word for
 * word, order included. Check gets both the parsed plan and the document text: a number that did
 * not convert is already 0 in the plan, so what was really written can be quoted only from the
 * text. A sound plan gives an empty list.
 */
#include <gtest/gtest.h>

#include "PlanChecker.h"
#include "TestPlan.h"

namespace {

std::vector<std::string> Check(const std::string& document)
{
    TWorkingWithSingleXML plan;
    EXPECT_TRUE(plan.ParsePlan(document));
    return TPlanChecker::Check(plan, document);
}

std::vector<std::string> Check(const TTestPlan& fixture)
{
    return Check(fixture.Document());
}

}  // namespace

TEST(PlanChecker, ASoundPlanHasNoProblems)
{
    TTestPlan plan;
    plan.ThisYearDays = 2;
    plan.LastYearDays = 1;
    plan.FreeDays = {"20270101", "20271225"};
    plan.SelectedDays = {"20270104", "20270105", "20270106"};  // exactly what is due
    plan.UnchangeableDays = {"20270101"};                      // a mark alone is harmless
    EXPECT_EQ(Check(plan), std::vector<std::string>{});
}

TEST(PlanChecker, FindsEachProblemOnce)
{
    // Fields a row does not name keep the fixture's defaults, such as the year 2027, so the
    // problems listed come from the named fields alone. Designated initializers must follow the
    // order in which TTestPlan declares its fields.
    const struct {
        const char* what;
        TTestPlan plan;
        std::vector<std::string> problems;
    } cases[] = {
        {"not a day code",
         {.FreeDays = {"abc", "20271301"}},
         {"free days: \"abc\" is not a day code", "free days: \"20271301\" is not a day code"}},
        {"another year",
         {.SelectedDays = {"20261231"}},
         {"chosen days: 2026-12-31 is not in the plan's year 2027"}},
        {"no such day",
         {.UnchangeableDays = {"20270431", "20270229"}},
         {"unchangeable days: 2027-04-31 does not exist", "unchangeable days: 2027-02-29 does not exist"}},
        {"chosen free day",
         {.FreeDays = {"20271224"}, .SelectedDays = {"20271224"}},
         {"chosen days: 2027-12-24 is a free day"}},
        {"repeated, also written differently",
         {.SelectedDays = {"20270705", " 20270705", "20270705"}},
         {"chosen days: 2027-07-05 is listed more than once"}},
        {"over the limit",
         {.ThisYearDays = 1, .LastYearDays = 1, .SelectedDays = {"20270705", "20270706", "20270707"}},
         {"3 days chosen, but only 2 due (1 this year + 1 carried over) while the limit check is on"}},
        {"over the limit with the check off", {.ThisYearDays = 0, .CheckRange = false, .SelectedDays = {"20270705"}}, {}},
        {"year out of range", {.IdYear = 0}, {"the plan's year 0 is outside 1..9999"}},
        {"control characters shown escaped",
         {.FreeDays = {"\x1B[2J"}},
         {"free days: \"\\x1B[2J\" is not a day code"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.plan), c.problems) << c.what;
}

TEST(PlanChecker, NumbersTheProgramWouldReadAsZero)
{
    const std::string sound = TTestPlan{}.Document();
    // If the text to replace is not in the document, find gives npos and std::string::replace
    // throws, so a changed fixture cannot quietly turn these cases into checks of a sound plan.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string document = sound;
        document.replace(document.find(from), from.size(), to);
        return document;
    };
    // The letter O stands where the digit 0 belongs. One slip gives two problems: the unreadable
    // text, and the year 0 that results from it.
    EXPECT_EQ(Check(replace("<IDYEAR>2027<", "<IDYEAR>2O27<")),
              (std::vector<std::string>{
                  "IDYEAR holds \"2O27\", which is not a whole number: the program reads the year as 0",
                  "the plan's year 0 is outside 1..9999"}));
    // A trailing blank is enough to spoil a number.
    EXPECT_EQ(Check(replace("<THISYEARDAYS>26<", "<THISYEARDAYS>26 <")),
              std::vector<std::string>{"THISYEARDAYS holds \"26 \", which is not a whole number: the program reads "
                                       "it, and the numbers after it among LASTYEARDAYS, THISYEARDAYS, CHECKSUM, as 0"});
    // "$" hexadecimal is a number the program reads right.
    EXPECT_EQ(Check(replace("<THISYEARDAYS>26<", "<THISYEARDAYS>$1A<")), std::vector<std::string>{});
}
