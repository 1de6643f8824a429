// A plan's year as the calendar shows it: made from a plan or why not, back
// into the plan's day lists and the calendar's day states; chosen days,
// periods, away counts.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "UWorkingWithSimpleXml.h"
#include "uPlanYear.h"

namespace {

TPlanYear Year2027(std::initializer_list<std::tuple<unsigned, unsigned, std::uint8_t>> marks)
{
    TPlanYear plan;
    plan.Year = 2027;
    // Months and days are numbered from 1 in the list and from 0 in Marks. Marks are added with |,
    // so naming a day twice joins its marks, and nothing checks the date: 31 April and 30 February
    // can be marked on purpose.
    for (const auto& [m, d, mark] : marks) plan.Marks[m - 1][d - 1] |= mark;
    return plan;
}

// One bit each, so a day can carry several marks at once, written C | F or F | C | U.
constexpr auto C = TPlanYear::Chosen;
constexpr auto F = TPlanYear::Free;
constexpr auto U = TPlanYear::Unchangeable;

// A plan of 2027 with a free day, a chosen and an unchangeable one, after
// `spoil` has changed it.
std::unique_ptr<TWorkingWithSingleXML> Plan2027(const std::function<void(TWorkingWithSingleXML&)>& spoil = {})
{
    auto plan = std::make_unique<TWorkingWithSingleXML>();
    plan->PlanData.IdYear = 2027;
    plan->PlanData.FreeDays = {"20270101"};
    plan->EmployeeData.SelectedDays = {"20270705"};
    plan->EmployeeData.UnchangeableDays = {"20270705"};
    // Runs last, so a test can overwrite each of the valid values set above.
    if (spoil) spoil(*plan);
    return plan;
}

}  // namespace

// A period goes on while the days between two chosen ones are weekends or free days. After Friday
// 9 July the next chosen day is Tuesday the 13th: Monday the 12th is a working day, so there are
// two periods, and the first ends on the 9th without taking the weekend.
TEST(PlanYear, PeriodsBridgeWeekendsAndFreeDaysOnly)
{
    // 2027-07-09 is a Friday, 07-12 a Monday; 11-11 (Thursday) a free day.
    const struct {
        const char* what;
        TPlanYear plan;
        std::string text;
    } cases[] = {
        {"nothing chosen", Year2027({}), ""},
        {"one day", Year2027({{12, 22, C}}), "22.12"},
        {"over a weekend", Year2027({{7, 8, C}, {7, 9, C}, {7, 12, C}}), "08.07–12.07"},
        {"over a free weekday", Year2027({{11, 10, C}, {11, 11, F}, {11, 12, C}}), "10.11–12.11"},
        {"a working day between breaks it", Year2027({{7, 14, C}, {7, 16, C}}), "14.07, 16.07"},
        {"a stretch ending on Friday does not take the weekend", Year2027({{7, 9, C}, {7, 13, C}}), "09.07, 13.07"},
        {"a chosen free day is not shown as chosen", Year2027({{5, 3, C | F}}), ""},
        {"31 April is never shown", Year2027({{4, 31, C}}), ""},
        {"across the months", Year2027({{4, 30, C}, {5, 3, C}, {5, 1, F}}), "30.04–03.05"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.plan.PeriodsText(), c.text) << c.what;
}

// Called on the new state with the old one as argument. Added and removed days, then marks given
// and taken, each become periods of their own, and a group without days is left out. The month is
// named once when a period stays inside it (5–9 lipca) and twice when it does not.
TEST(PlanYear, ChangesAreTold_asPeriodsInPolishWords)
{
    // 2027-07-05 is a Monday; 11-11 (Thursday) a free day.
    const TPlanYear before = Year2027({{8, 12, C}, {8, 13, C}, {11, 11, F}, {3, 1, U}});
    // August 12 and 13, the free day and the mark on 1 March have to be repeated in a case that
    // means to leave them alone; whatever is missing there is told as removed.
    const struct {
        const char* what;
        TPlanYear now;
        std::string text;
    } cases[] = {
        {"no change", before, ""},
        {"a working week added, a day removed",
         Year2027({{7, 5, C}, {7, 6, C}, {7, 7, C}, {7, 8, C}, {7, 9, C}, {8, 13, C}, {11, 11, F}, {3, 1, U}}),
         "dodane: 5\u20139 lipca; usuni\u0119te: 12 sierpnia"},
        {"across a month's end and a weekend, and a single day",
         Year2027({{7, 30, C}, {8, 2, C}, {12, 24, C}, {8, 12, C}, {8, 13, C}, {11, 11, F}, {3, 1, U}}),
         "dodane: 30 lipca \u2013 2 sierpnia, 24 grudnia"},
        {"over a free weekday", Year2027({{11, 10, C}, {11, 12, C}, {8, 12, C}, {8, 13, C}, {11, 11, F}, {3, 1, U}}),
         "dodane: 10\u201312 listopada"},
        {"both removed: one period", Year2027({{11, 11, F}, {3, 1, U}}), "usuni\u0119te: 12\u201313 sierpnia"},
        {"marks given and taken",
         Year2027({{8, 12, C}, {8, 13, C}, {11, 11, F}, {3, 2, U}}),
         "oznaczone jako niezmienialne: 2 marca; bez oznaczenia niezmienialno\u015bci: 1 marca"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.now.ChangesText(before), c.text) << c.what;
}

TEST(PlanYear, CountsWhoIsAwayAsShown)
{
    const std::vector<TPlanYear> plans = {Year2027({{7, 14, C}, {7, 15, C}}), Year2027({{7, 14, C}, {7, 15, C | F}}),
                                          Year2027({{7, 14, C}, {2, 30, C}})};
    // A plan counts on a day that is chosen, not free and in the calendar. The indexes start at 0,
    // so [6][13] is 14 July with all three plans. On the 15th the second plan's day is also free
    // and the third has none, which leaves 1; 30 February stays 0.
    const auto counts = AwayCounts(plans);
    EXPECT_EQ(counts[6][13], 3);
    EXPECT_EQ(counts[6][14], 1);
    EXPECT_EQ(counts[1][29], 0);
    EXPECT_EQ(counts[0][0], 0);
}

// FromPlan() keeps the month and day of an entry and drops its year, so 20260706 marks 6 July
// 2027. Entries that are numbers but no dates are not refused; they go to 1 January.
TEST(PlanYear, FromPlanFilesEveryEntryUnderItsDayAndCountsEveryChosenEntry)
{
    const auto plan = Plan2027([](TWorkingWithSingleXML& p) {
        p.PlanData.FreeDays = {"20270101", "20271111"};
        // A repeat, another year's code, a free day and a number that is no
        // day code (filed under 1 January) all count, as in the window.
        p.EmployeeData.SelectedDays = {"20270705", "20270705", "20260706", "20271111", "20271301"};
        p.EmployeeData.UnchangeableDays = {"20270705", "$1354A3F"};  // 20269631, no day code: 1 January
        p.EmployeeData.ThisYearDays = 26;
        p.EmployeeData.LastYearDays = 4;
        p.EmployeeData.Checksum = 7;
        p.EmployeeData.IdEmployee = "0042";
        p.EmployeeData.Name = "\xA3ucja\x01";  // Łucja, a control character kept
        p.EmployeeData.Surname = "\x8Cwi\xEAtek\x81";  // Świętek, an undefined byte
    });
    const TPlanYearRead read = TPlanYear::FromPlan(*plan);
    // An assertion that stops the test, because the next line reads through the optional, which is
    // empty when the plan cannot be laid out.
    ASSERT_TRUE(read.Year);
    const TPlanYear& year = *read.Year;
    EXPECT_EQ(year.Year, 2027);
    EXPECT_EQ(year.IdEmployee, "0042");
    // The plan stores one byte a letter and the year holds UTF-8. A byte without a letter becomes
    // the replacement character U+FFFD, so the text stays valid.
    EXPECT_EQ(year.Name, "Łucja\x01");
    EXPECT_EQ(year.Surname, "Świętek\uFFFD");
    EXPECT_EQ(year.DaysDue, 26);
    EXPECT_EQ(year.DaysCarried, 4);
    // The five chosen entries fall on four different days, yet 5 is the count that leaves 26 + 4 -
    // 5 = 25.
    EXPECT_EQ(year.DaysChosen, 5);
    EXPECT_EQ(year.Left(), 25);
    EXPECT_EQ(year.Counter, 7);

    TPlanYear expected;
    // Three entries meet on 1 January: the free day itself, the chosen 20271301 and the
    // unchangeable $1354A3F, which is read as a hexadecimal number.
    expected.Marks[0][0] = F | C | U;
    expected.Marks[6][4] = C | U;
    expected.Marks[6][5] = C;
    expected.Marks[10][10] = F | C;
    EXPECT_EQ(year.Marks, expected.Marks);
}

// The year is checked first, then the free, the chosen and the unchangeable days, and the first
// problem ends the reading. An entry is refused when it is not a number; being no real date is not
// enough.
TEST(PlanYear, FromPlanSaysWhyTheCalendarCannotLayItOut)
{
    using K = TLayoutProblem::TKind;
    using L = TLayoutProblem::TList;
    const struct {
        const char* what;
        std::function<void(TWorkingWithSingleXML&)> spoil;
        K kind;
        // In the year cases the list and entry are fillers, and in the entry cases the year is
        // one: the loop compares just the fields that belong to the kind of problem.
        L list;
        std::string entry;
        std::int32_t year;
    } cases[] = {
        {"year 0", [](auto& p) { p.PlanData.IdYear = 0; }, K::YearOutOfRange, L::FreeDays, "", 0},
        {"year 10000", [](auto& p) { p.PlanData.IdYear = 10000; }, K::YearOutOfRange, L::FreeDays, "", 10000},
        {"the lowest year", [](auto& p) { p.PlanData.IdYear = INT_MIN; }, K::YearOutOfRange, L::FreeDays, "", INT_MIN},
        {"a free day with letters", [](auto& p) { p.PlanData.FreeDays.push_back("2O27O101"); }, K::NotADayNumber,
         L::FreeDays, "2O27O101", 0},
        {"an empty chosen day", [](auto& p) { p.EmployeeData.SelectedDays.push_back(""); }, K::NotADayNumber,
         L::SelectedDays, "", 0},
        {"an unchangeable day with a tail, bytes as stored",
         [](auto& p) { p.EmployeeData.UnchangeableDays.push_back("20270705 \xB3"); }, K::NotADayNumber,
         L::UnchangeableDays, "20270705 \xB3", 0},
        {"the first bad entry of the first bad list",
         [](auto& p) {
             p.EmployeeData.SelectedDays = {"a", "b"};
             p.EmployeeData.UnchangeableDays = {"c"};
         },
         K::NotADayNumber, L::SelectedDays, "a", 0},
        {"free days before chosen ones",
         [](auto& p) {
             p.EmployeeData.SelectedDays = {"a"};
             p.PlanData.FreeDays = {"20270101", "f"};
         },
         K::NotADayNumber, L::FreeDays, "f", 0},
        {"the year before the entries",
         [](auto& p) {
             p.PlanData.IdYear = 0;
             p.PlanData.FreeDays = {"f"};
         },
         K::YearOutOfRange, L::FreeDays, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TPlanYearRead read = TPlanYear::FromPlan(*Plan2027(c.spoil));
        ASSERT_FALSE(read.Year);
        EXPECT_EQ(read.Problem.Kind, c.kind);
        if (c.kind == K::YearOutOfRange) {
            EXPECT_EQ(read.Problem.Year, c.year);
        } else {
            EXPECT_EQ(read.Problem.List, c.list);
            EXPECT_EQ(read.Problem.Entry, c.entry);
        }
    }
    // The two ends of the allowed range are accepted, even though the plan's entries still carry
    // 2027.
    for (const std::int32_t edge : {1, 9999}) {
        const TPlanYearRead read = TPlanYear::FromPlan(*Plan2027([edge](auto& p) { p.PlanData.IdYear = edge; }));
        ASSERT_TRUE(read.Year) << edge;
        EXPECT_EQ(read.Year->Year, edge);
    }
}

TEST(PlanYear, WritesTheDayListsMonthByMonthInThePlansYear)
{
    // Read from a plan whose lists are out of order, repeat a day, hold
    // another year's code and a chosen free day; written back in calendar
    // order, each day once, with the plan's year.
    auto plan = Plan2027([](TWorkingWithSingleXML& p) {
        p.PlanData.FreeDays = {"20271111"};
        p.EmployeeData.SelectedDays = {"20271224", "20270705", "20260102", "20270705", "20271111"};
        p.EmployeeData.UnchangeableDays = {"20271224", "20270102"};
    });
    // Read without a check, so the lists above may hold nothing but numbers; otherwise the
    // optional would be empty.
    TPlanYear year = *TPlanYear::FromPlan(*plan).Year;
    year.Marks[3][30] |= C;  // 31 April: never shown, still written as the window writes it
    year.WriteDayLists(*plan);
    // The marks hold a month and a day, no year, so 20260102 comes back as 20270102. The repeated
    // 5 July is one mark and is written once.
    EXPECT_EQ(plan->EmployeeData.SelectedDays,
              (TStringList{"20270102", "20270431", "20270705", "20271111", "20271224"}));
    EXPECT_EQ(plan->EmployeeData.UnchangeableDays, (TStringList{"20270102", "20271224"}));
    EXPECT_EQ(plan->PlanData.FreeDays, TStringList{"20271111"});

    // A year without marks must empty the two lists, which shows that writing replaces what was
    // there and does not add to it.
    TPlanYear none;
    none.Year = 2027;
    none.WriteDayLists(*plan);
    EXPECT_TRUE(plan->EmployeeData.SelectedDays.empty());
    EXPECT_TRUE(plan->EmployeeData.UnchangeableDays.empty());
}

// Free is the reverse of Selectable, Chosen is Selected and Unchangeable keeps its name. Each
// combination of the three goes to the day states and back, since a lost bit would change the plan
// on the next save.
TEST(PlanYear, CarriesTheSameThreeBitsAsTheCalendarsDayStates)
{
    const struct {
        std::uint8_t mark;
        bool selectable, selected, unchangeable;
    } cases[] = {
        {0, true, false, false},     {F, false, false, false},    {C, true, true, false},
        {U, true, false, true},      {C | U, true, true, true},   {F | C, false, true, false},
        {F | U, false, false, true}, {F | C | U, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mark));
        TPlanYear year = Year2027({{2, 30, c.mark}});  // a day past February's end keeps its marks too
        const TYearDayStates days = year.DayStates();
        // The day states are indexed from 1, unlike Marks, so 30 February is [2][30] here and
        // [1][29] there.
        const TDayState& day = days[2][30];
        EXPECT_EQ(day.Day, 30);
        EXPECT_EQ(bool(day.Selectable), c.selectable);
        EXPECT_EQ(bool(day.Selected), c.selected);
        EXPECT_EQ(bool(day.Unchangeable), c.unchangeable);
        EXPECT_EQ(days[2][29].Day, 29);
        EXPECT_TRUE(days[2][29].Selectable);

        // Starts with a mark on 31 December that the day states do not have. It must be gone
        // afterwards: TakeDayStates() replaces the marks and does not join them.
        TPlanYear back = Year2027({{12, 31, C}});
        back.TakeDayStates(days);
        EXPECT_EQ(back.Marks, year.Marks);
    }
}

TEST(PlanYear, GivesTheLabourCodeChecksTheDaysAsShown)
{
    TPlanYear plan = Year2027({{1, 1, F}, {5, 3, F | C}, {7, 5, C | U}, {7, 6, C}, {4, 31, C}, {2, 30, F}});
    plan.DaysDue = 26;
    plan.DaysCarried = 3;
    // Set apart from the marks: LeaveYear() must pass the count on as 5, although just two chosen
    // days reach its list.
    plan.DaysChosen = 5;
    const TLeaveYear leave = plan.LeaveYear();
    using std::chrono::year_month_day, std::chrono::year, std::chrono::month, std::chrono::day;
    const auto on = [](unsigned m, unsigned d) { return year_month_day{year{2027}, month{m}, day{d}}; };
    EXPECT_EQ(leave.Year, 2027);
    // A chosen free day is free only; days past a month's end are neither.
    EXPECT_EQ(leave.FreeDays, (std::vector<year_month_day>{on(1, 1), on(5, 3)}));
    EXPECT_EQ(leave.ChosenDays, (std::vector<year_month_day>{on(7, 5), on(7, 6)}));
    EXPECT_EQ(leave.DaysDue, 26);
    EXPECT_EQ(leave.DaysCarried, 3);
    EXPECT_EQ(leave.DaysChosen, 5);
}
