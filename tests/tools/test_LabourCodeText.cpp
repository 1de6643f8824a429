// The labour-code findings as the tool words them: show's lines, check's
// notes, and the note on Saturday holidays of new and new-batch.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "TempDir.h"
#include "TestPlan.h"
#include "ToolRun.h"

namespace {

using namespace std::chrono;

// Day codes of first..last, every calendar day.
std::vector<std::string> Days(year_month_day first, year_month_day last)
{
    std::vector<std::string> codes;
    for (sys_days d{first}; d <= sys_days{last}; d += days{1}) {
        const year_month_day ymd{d};
        char code[16];
        std::snprintf(code, sizeof code, "%04d%02u%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        codes.emplace_back(code);
    }
    return codes;
}

// Monday 1 June 2026 to Friday 12 June 2026, weekdays only: 10 days.
std::vector<std::string> TwoWorkingWeeks()
{
    std::vector<std::string> codes = Days(2026y / June / 1, 2026y / June / 5);
    const auto second = Days(2026y / June / 8, 2026y / June / 12);
    codes.insert(codes.end(), second.begin(), second.end());
    return codes;
}

}  // namespace

// Free days without a weekend: Saturdays and Sundays are taken as free, so
// two working weeks make a rest of 16 days, and 1 and 6 January with the
// weekends around them make two bridge days.
TEST(LabourCodeText, ShowNamesEachArticleAfterThePlan)
{
    TempDir dir;
    TTestPlan fixture;
    fixture.IdYear = 2026;
    fixture.LastYearDays = 3;
    fixture.FreeDays = {"20260101", "20260106"};
    fixture.SelectedDays = TwoWorkingWeeks();
    fixture.WriteTo(dir.File("plan.kwgu"));
    const TToolRun r = RunTool({"show", dir.File("plan.kwgu")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string tail = "Comment:              \n"
                             "Art. 162:             longest rest 16 days (2026-05-30..2026-06-14): meets the 14 days "
                             "in a row\n"
                             "Art. 168:             chosen by 30 September: 10, for 3 days carried over: enough\n"
                             "Art. 167²:            4 of the 4 days of leave on demand left\n"
                             "Art. 130 § 2:         public holidays on a Saturday: 2026-08-15, 2026-12-26; the "
                             "employer sets another day off for each\n"
                             "Bridge days:          2026-01-02 gives 4 days off, 2026-01-05 gives 4 days off\n"
                             "Weekends:             taken as free: the plan lists no Saturday or Sunday among its "
                             "free days\n";
    ASSERT_GE(r.Out.size(), tail.size());
    EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail) << r.Out;
}

TEST(LabourCodeText, ShowNamesTheSaturdayHolidaysOfThePlansYear)
{
    const struct {
        std::int32_t year;
        std::string line;
    } cases[] = {
        {2027, "public holidays on a Saturday: 2027-05-01, 2027-12-25; the employer sets another day off for each"},
        {2029, "public holiday on a Saturday: 2029-01-06; the employer sets another day off for it"},
        {2030, "no public holiday falls on a Saturday"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        TTestPlan fixture;
        fixture.IdYear = c.year;
        fixture.WriteTo(dir.File("plan.kwgu"));
        const TToolRun r = RunTool({"show", dir.File("plan.kwgu")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Out.find("\nArt. 130 § 2:         " + c.line + "\n"), std::string::npos) << r.Out;
    }
}

// A plan the editing window could not lay out gets no findings: show leaves
// them out, JSON says null, check notes nothing.
TEST(LabourCodeText, APlanThatCannotBeLaidOutGetsNoFindings)
{
    TempDir dir;
    TTestPlan fixture;
    fixture.SelectedDays = {"20270705", "x1"};
    fixture.WriteTo(dir.File("plan.kwgu"));

    const TToolRun text = RunTool({"show", dir.File("plan.kwgu")});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out.find("Art. "), std::string::npos) << text.Out;
    const TToolRun json = RunTool({"show", "--json", dir.File("plan.kwgu")});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const std::string end = "  \"comment\": \"\",\n  \"labourCode\": null\n}\n";
    ASSERT_GE(json.Out.size(), end.size());
    EXPECT_EQ(json.Out.substr(json.Out.size() - end.size()), end);
    const TToolRun check = RunTool({"check", dir.File("plan.kwgu")});
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.Out.find("note:"), std::string::npos) << check.Out;
}

// Notes follow the problems (or "no problems found") and never change the
// exit status, which stays about the file.
TEST(LabourCodeText, CheckNotesWhatThePlanDoesNotYetGive)
{
    const std::string rest13 = "note: Art. 162: the longest rest is 13 days (2026-05-30..2026-06-11); where leave is "
                               "split, one part lasts at least 14 days in a row\n";
    const struct {
        const char* what;
        std::vector<std::string> free;
        std::vector<std::string> chosen;
        std::int32_t due;
        std::int32_t carried;
        std::vector<std::string> notes;
    } cases[] = {
        {"nothing chosen yet", {}, {}, 26, 0, {}},
        {"a rest of 16 days", {}, TwoWorkingWeeks(), 26, 0, {}},
        {"a rest of 13 days", {}, Days(2026y / June / 1, 2026y / June / 11), 26, 0, {rest13}},
        // Free days with a Sunday: no weekend is assumed, the chosen days alone make the rest.
        {"exactly 14 days", {"20260104"}, Days(2026y / June / 1, 2026y / June / 14), 26, 0, {}},
        {"carried over one short of 30 September", {}, TwoWorkingWeeks(), 26, 11,
         {"note: Art. 168: chosen by 30 September: 10, fewer than the 11 days carried over, which are to be taken by "
          "then\n"}},
        {"carried over just enough", {}, TwoWorkingWeeks(), 26, 10, {}},
        {"three days on demand left", {}, TwoWorkingWeeks(), 13, 0,
         {"note: Art. 167²: only 3 of the 4 days of leave on demand left; they come out of the days due\n"}},
        {"every day planned", {}, Days(2026y / June / 1, 2026y / June / 11), 11, 0,
         {rest13, "note: Art. 167²: only 0 of the 4 days of leave on demand left; they come out of the days due\n"}},
    };
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTestPlan fixture;
        fixture.IdYear = 2026;
        fixture.FreeDays = c.free;
        fixture.SelectedDays = c.chosen;
        fixture.ThisYearDays = c.due;
        fixture.LastYearDays = c.carried;
        fixture.CheckRange = false;
        fixture.WriteTo(file);
        std::string expected = file + ": no problems found\n";
        for (const std::string& note : c.notes) expected += file + ": " + note;
        const TToolRun r = RunTool({"check", file});
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, expected);
        EXPECT_EQ(r.Err, "");
    }

    // A problem keeps its status; the note comes after it.
    TTestPlan faulty;
    faulty.IdYear = 2026;
    faulty.SelectedDays = Days(2026y / June / 1, 2026y / June / 11);
    faulty.ThisYearDays = 8;
    faulty.WriteTo(file);
    const TToolRun r = RunTool({"check", file});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, file + ": 11 days chosen, but only 8 due (8 this year + 0 carried over) while the limit check is "
                            "on\n" +
                         file + ": " + rest13 + file +
                         ": note: Art. 167²: only 0 of the 4 days of leave on demand left; they come out of the days "
                         "due\n");
}

// The replacement day for a holiday on a Saturday is the employer's to set:
// new and new-batch name those holidays so that it can be given with --free.
TEST(LabourCodeText, NewNamesTheSaturdayHolidays)
{
    const std::string tail = " (Art. 130 § 2); give them with --free\n";
    const struct {
        const char* year;
        const char* flag;  // the holidays are free by default
        std::string note;
    } cases[] = {
        {"2026", "",
         "wakanto-plan: note: the public holidays 2026-08-15, 2026-12-26 fall on a Saturday: the employer sets another "
         "day off for each" + tail},
        {"2027", "--polish-holidays",
         "wakanto-plan: note: the public holidays 2027-05-01, 2027-12-25 fall on a Saturday: the employer sets another "
         "day off for each" + tail},
        {"2029", "",
         "wakanto-plan: note: the public holiday 2029-01-06 falls on a Saturday: the employer sets another day off "
         "for it (Art. 130 § 2); give it with --free\n"},
        {"2030", "", ""},
        {"2026", "--no-polish-holidays", ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + c.flag);
        const std::string file = dir.File(std::string(c.year) + c.flag + ".kwgu");
        std::vector<std::string> args = {"new", file, "--year", c.year, "--days-due", "26", "--password-stdin"};
        if (*c.flag) args.push_back(c.flag);
        const TToolRun r = RunTool(args, "x\n");
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, c.note);
    }

    const std::string staff = dir.File("staff.csv");
    std::ofstream(staff) << "id,name,surname,days-due,days-carried\n0042,Anna,Kowalska,26,0\n";
    const TToolRun batch = RunTool(
        {"new-batch", staff, "--out-dir", dir.File("plans"), "--year", "2026"});
    ASSERT_EQ(batch.Status, 0) << batch.Err;
    EXPECT_EQ(batch.Err, cases[0].note);
}
