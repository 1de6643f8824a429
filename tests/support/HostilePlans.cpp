/*
 * Builds the table of odd and damaged plans with what opening each must give. Ordinary() makes a
 * plain plan and lets a row's lambda spoil it, Make() lists the rows and then turns the plans into
 * tag documents, and HostilePlans() hands out the one finished table. Many expected texts repeat
 * the ordinary values, so the two have to change together.
 */
#include "HostilePlans.h"

#include <climits>
#include <functional>

#include "TestPlan.h"

namespace {

using O = THostileOutcome;

const std::string OrdinaryComment = "Plan na rok 2027.";
// Made up of the name, surname and number that Ordinary() leaves at TTestPlan's defaults, so it
// has to follow them.
const std::string OrdinaryEmployee = "Anna Kowalska (0042)";
const std::string LayoutTail = " Grafiku nie można wyświetlić; plik planu pozostaje bez zmian.";

// An ordinary plan after `spoil` has changed it.
TTestPlan Ordinary(const std::function<void(TTestPlan&)>& spoil = [](TTestPlan&) {})
{
    TTestPlan plan;
    plan.Comment = OrdinaryComment;
    plan.FreeDays = {"20270101", "20270106"};
    plan.LastYearDays = 2;
    plan.Checksum = 1;
    plan.SelectedDays = {"20270705", "20270706"};
    plan.UnchangeableDays = {"20270705"};
    // Runs last, so that a row can override the values set above.
    spoil(plan);
    return plan;
}

// A comment of 10 MB in 104858 lines of 100 bytes (a single line that long
// takes the comment view most of a minute to lay out), as stored with
// `lineBreak` and as shown.
std::string LongComment(const std::string& lineBreak)
{
    // With "\r\n" a line is 8 + 90 + 2 = 100 bytes and the whole 10485800, just over 10 MiB; with
    // "\n" a line is 99 bytes.
    const std::string line = std::string(8, ' ') + std::string(90, 'x') + lineBreak;
    std::string comment;
    comment.reserve(104858 * line.size());
    for (int i = 0; i < 104858; ++i) comment += line;
    return comment;
}

std::vector<THostilePlan> Make()
{
    const std::string undefinedIn1250 = "\x81\x83\x88\x90\x98";
    const std::string shownUndefined = "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD";
    const std::string valid = Ordinary().Document();
    std::vector<THostilePlan> plans = {
        {"entries that are not numbers", Ordinary([](TTestPlan& p) {
             // The literal is split after "\0" because "\00705" would be read as the escape "\007"
             // and then "05"; the length 9 keeps the zero byte. The expected message names just
             // the free-day entry "-".
             p.SelectedDays = {"abc", "", "2027O705", "20270705x", "$", std::string("2027\0" "0705", 9)};
             p.FreeDays = {"-"};
             p.UnchangeableDays = {"\x01"};
         }),
         O::CannotLayOut, "Wpis „-” na liście dni wolnych (FREEDAYS) nie jest numerem dnia." + LayoutTail,
         OrdinaryComment, 1, 0},
        {"codes of other years", Ordinary([](TTestPlan& p) {
             p.SelectedDays = {"20261224", "20281231", "10000101", "99991231"};
             p.FreeDays = {"20260101"};
             p.UnchangeableDays = {"20261224"};
         }),
         O::Opens, OrdinaryEmployee, OrdinaryComment, 1, 0},
        {"numbers that are not day codes", Ordinary([](TTestPlan& p) {
             // Month 13, day 0 and day 32, then plain numbers. "$" with digits counts as a number
             // here, while the bare "$" above does not.
             p.SelectedDays = {"20271301", "20270500", "20270532", "-20270705",
                               "0",        "2147483647", "-2147483648", "$7FFFFFFF"};
         }),
         O::Opens, OrdinaryEmployee, OrdinaryComment, 1, 0},
        {"100000 repeated entries", Ordinary([](TTestPlan& p) {
             p.SelectedDays.assign(100000, "20270705");
             p.UnchangeableDays.assign(100000, "20270705");
         }),
         O::Opens, OrdinaryEmployee, OrdinaryComment, 1, 0},
        {"year 0", Ordinary([](TTestPlan& p) { p.IdYear = 0; }), O::CannotLayOut,
         "Plan dotyczy roku 0, spoza zakresu 1..9999." + LayoutTail, OrdinaryComment, 1, 0},
        {"year 10000", Ordinary([](TTestPlan& p) { p.IdYear = 10000; }), O::CannotLayOut,
         "Plan dotyczy roku 10000, spoza zakresu 1..9999." + LayoutTail, OrdinaryComment, 1, 0},
        {"year -2147483648", Ordinary([](TTestPlan& p) { p.IdYear = INT_MIN; }), O::CannotLayOut,
         "Plan dotyczy roku -2147483648, spoza zakresu 1..9999." + LayoutTail, OrdinaryComment, 1, 0},
        {"markup in names and comment", Ordinary([](TTestPlan& p) {
             p.Name = "<b>Anna</b>";
             p.Surname = "<i>Kowalska</i>";
             p.IdEmployee = "<a href=\"x\">42</a>";
             p.Comment = "<h1>Uwaga</h1><img src=\"x\"><script>alert(1)</script>&amp;";
         }),
         O::Opens, "<b>Anna</b> <i>Kowalska</i> (<a href=\"x\">42</a>)",
         "<h1>Uwaga</h1><img src=\"x\"><script>alert(1)</script>&amp;", 0, 0},
        {"control characters", Ordinary([](TTestPlan& p) {
             p.Name = "An\x01na\x1b[31m";
             p.Surname = "\t\r\n\x7f";
             // Line breaks are unified in the comment alone: "\r\n" and the lone "\r" are both
             // expected as "\n", while the employee line keeps its "\r\n".
             p.Comment = "a\x07\x08\x0b\x0c\x1b\x7f\r\nb\rc";
         }),
         O::Opens, "An\x01na\x1b[31m \t\r\n\x7f (0042)", "a\x07\x08\x0b\x0c\x1b\x7f\nb\nc", 0, 0},
        {"zero bytes", Ordinary([](TTestPlan& p) {
             p.Name = std::string("An\0na", 5);
             p.Comment = std::string("przed\0po", 8);
         }),
         O::Opens, std::string("An\0na Kowalska (0042)", 21), std::string("przed\0po", 8), 0, 0},
        {"bytes code page 1250 does not define", Ordinary([&](TTestPlan& p) {
             // The window is expected to show one U+FFFD for each of the five bytes, whereas the
             // tools that must give UTF-8 refuse them, hence the final status 1.
             p.Name = "An" + undefinedIn1250 + "na";
             p.Comment = "Uwaga " + undefinedIn1250;
         }),
         O::Opens, "An" + shownUndefined + "na Kowalska (0042)", "Uwaga " + shownUndefined, 0, 1},
        {"10 MB comment", Ordinary([](TTestPlan& p) { p.Comment = LongComment("\r\n"); }), O::Opens,
         OrdinaryEmployee, LongComment("\n"), 0, 0},
        // The window's 32-bit count: -2 available, -4 left, over the limit.
        {"day counts at the 32-bit limits", Ordinary([](TTestPlan& p) {
             // Twice 2147483647 wraps to -2 in 32 bits, and the two selected days bring that to
             // -4.
             p.ThisYearDays = INT_MAX;
             p.LastYearDays = INT_MAX;
             p.Checksum = INT_MAX;
         }),
         O::Opens, OrdinaryEmployee, OrdinaryComment, 1, 0},
        {"negative day counts at the 32-bit limits", Ordinary([](TTestPlan& p) {
             // Twice -2147483648 wraps to 0 in the same count.
             p.ThisYearDays = INT_MIN;
             p.LastYearDays = INT_MIN;
         }),
         O::Opens, OrdinaryEmployee, OrdinaryComment, 1, 0},
        {"not a plan", std::nullopt, O::NotAPlan, "", "", 1, 0, "to nie jest plan urlopowy"},
        {"cut short", std::nullopt, O::NotAPlan, "", "", 1, 0, valid.substr(0, valid.size() / 2)},
        {"empty", std::nullopt, O::NotAPlan, "", "", 1, 0, ""},
    };
    // Done after the list is complete, from the plans as spoiled; rows without a plan keep the
    // text they were given, the empty one included.
    for (THostilePlan& plan : plans)
        if (plan.Plan) plan.Document = plan.Plan->Document();
    return plans;
}

}  // namespace

const std::vector<THostilePlan>& HostilePlans()
{
    // Built on the first call and kept until the program ends, so the reference stays valid and
    // the 10 MB comments are made only once.
    static const std::vector<THostilePlan> plans = Make();
    return plans;
}
