// The labour-code checks of a plan's year, against findings worked out by hand
// on a calendar. In 2026, 1 January is a Thursday; 4 July, 1 August and
// 31 October are Saturdays.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "uLabourCode.h"

using namespace std::chrono;

namespace {

using TDays = std::vector<year_month_day>;

year_month_day On(int y, unsigned m, unsigned d)
{
    return year_month_day{year{y}, month{m}, day{d}};
}

// Days first..last of one month, weekends included.
TDays Days(int y, unsigned m, unsigned first, unsigned last)
{
    // Both ends belong to the run: 7 to 10 gives four days, 7 to 7 one, and a first day after the
    // last an empty list. The month's length is not looked at.
    TDays days;
    for (unsigned d = first; d <= last; ++d) days.push_back(On(y, m, d));
    return days;
}

TDays Join(std::initializer_list<TDays> parts)
{
    // The parts are strung together in the order given, without sorting them or dropping repeats.
    TDays days;
    for (const TDays& part : parts) days.insert(days.end(), part.begin(), part.end());
    return days;
}

TLeaveYear Plan2026(TDays free, TDays chosen)
{
    // The year and the two lists are filled, nothing else. A longer ChosenDays does not raise
    // DaysChosen, so a test of DaysDue, DaysCarried or DaysChosen has to set them itself.
    TLeaveYear plan;
    plan.Year = 2026;
    plan.FreeDays = std::move(free);
    plan.ChosenDays = std::move(chosen);
    return plan;
}

// Every Saturday and Sunday of 2026, as a plan lists them.
TDays Weekends2026()
{
    TDays days;
    const sys_days end{On(2027, 1, 1)};
    // Starts on 3 January, the first Saturday, and runs on sys_days because a year_month_day
    // cannot have days or weeks added to it. The last turn gives 26 and 27 December, which makes
    // 52 weekends or 104 days.
    for (sys_days d{On(2026, 1, 3)}; d < end; d += weeks{1}) {
        days.push_back(year_month_day{d});
        // The full name is needed: the local vector is called days and hides std::chrono::days.
        days.push_back(year_month_day{d + std::chrono::days{1}});
    }
    return days;
}

// Holidays that fall on a weekend are listed too, such as Saturday 15 August and Sunday 3 May, so
// joining this list with Weekends2026 repeats those days.
const TDays Holidays2026 = {On(2026, 1, 1),   On(2026, 1, 6),  On(2026, 4, 5),   On(2026, 4, 6),
                            On(2026, 5, 1),   On(2026, 5, 3),  On(2026, 5, 24),  On(2026, 6, 4),
                            On(2026, 8, 15),  On(2026, 11, 1), On(2026, 11, 11), On(2026, 12, 24),
                            On(2026, 12, 25), On(2026, 12, 26)};

std::string Text(const year_month_day& d)
{
    // Nothing is padded: 15 August becomes 2026-8-15, and the expected texts must be written the
    // same way.
    return std::to_string(int(d.year())) + "-" + std::to_string(unsigned(d.month())) + "-" +
           std::to_string(unsigned(d.day()));
}

std::vector<std::string> Texts(const TDays& days)
{
    std::vector<std::string> texts;
    for (const auto& d : days) texts.push_back(Text(d));
    return texts;
}

}  // namespace

// The rest is the longest unbroken run of calendar days that are chosen or free. With weekends
// taken as free, Tuesday 7 July to Friday 17 July gives 4 + 2 + 5 days and the closing weekend 2
// more, so 13. Choosing Monday the 20th as well makes 14.
TEST(LabourCode, LongestRestCountsFreeDaysAndWeekendsBesideChosenDays)
{
    const struct {
        const char* what;
        TLeaveYear plan;
        // Both ends count: 4 to 19 July is 19 - 4 + 1 = 16. Zero means no rest, because a run of
        // free days without a chosen day is none; otherwise the bare weekends of an empty plan
        // would give 2.
        int days;
        year_month_day from, to;
        // True when weekends count as free although the plan does not list them. Listing two plain
        // weekend days, 4 and 5 July, turns it off and makes the next weekend working days, so
        // that rest stops on Friday 10 July after 7 days. The holiday list does not turn it off,
        // even with dates on weekends.
        bool assumed;
    } cases[] = {
        {"Tuesday to Friday a week later, with the weekends: 13 days",
         Plan2026({}, Join({Days(2026, 7, 7, 10), Days(2026, 7, 13, 17)})), 13, On(2026, 7, 7),
         On(2026, 7, 19), true},
        {"Tuesday to Monday two weeks later: 14 days",
         Plan2026({}, Join({Days(2026, 7, 7, 10), Days(2026, 7, 13, 17), Days(2026, 7, 20, 20)})), 14,
         On(2026, 7, 7), On(2026, 7, 20), true},
        {"two working weeks with the weekends around them: 16 days",
         Plan2026({}, Join({Days(2026, 7, 6, 10), Days(2026, 7, 13, 17)})), 16, On(2026, 7, 4),
         On(2026, 7, 19), true},
        {"across a month's end",
         Plan2026({}, Join({Days(2026, 8, 24, 28), Days(2026, 8, 31, 31), Days(2026, 9, 1, 4)})), 16,
         On(2026, 8, 22), On(2026, 9, 6), true},
        {"across a holiday",
         Plan2026({On(2026, 11, 11)},
                  Join({Days(2026, 11, 2, 6), Days(2026, 11, 9, 10), Days(2026, 11, 12, 13)})),
         16, On(2026, 10, 31), On(2026, 11, 15), true},
        {"the same days without the holiday: the first part is the longer",
         Plan2026({}, Join({Days(2026, 11, 2, 6), Days(2026, 11, 9, 10), Days(2026, 11, 12, 13)})), 11,
         On(2026, 10, 31), On(2026, 11, 10), true},
        {"a plan listing only some weekend days: the others are working days",
         Plan2026({On(2026, 7, 4), On(2026, 7, 5)}, Join({Days(2026, 7, 6, 10), Days(2026, 7, 13, 17)})), 7,
         On(2026, 7, 4), On(2026, 7, 10), false},
        {"a plan listing every weekend",
         Plan2026(Weekends2026(), Join({Days(2026, 7, 6, 10), Days(2026, 7, 13, 17)})), 16, On(2026, 7, 4),
         On(2026, 7, 19), false},
        {"a plan listing the holidays alone, two of them on a weekend: the weekends are assumed free",
         Plan2026(Holidays2026, Join({Days(2026, 7, 6, 10), Days(2026, 7, 13, 17)})), 16, On(2026, 7, 4),
         On(2026, 7, 19), true},
        {"of two equal rests the first", Plan2026({}, Join({Days(2026, 7, 6, 10), Days(2026, 8, 3, 7)})), 9,
         On(2026, 7, 4), On(2026, 7, 12), true},
        {"a rest at the start of the year begins on 1 January", Plan2026({On(2026, 1, 1)}, {On(2026, 1, 2)}),
         4, On(2026, 1, 1), On(2026, 1, 4), true},
        {"a rest at the end of the year ends on 31 December",
         Plan2026({On(2026, 12, 31)}, Days(2026, 12, 28, 30)), 6, On(2026, 12, 26), On(2026, 12, 31), true},
        {"a chosen free day and another year's day are no choice",
         Plan2026({On(2026, 11, 11)}, {On(2026, 11, 11), On(2025, 7, 7), On(2027, 7, 7)}),
         0,
         {},
         {},
         true},
        {"nothing chosen", Plan2026({}, {}), 0, {}, {}, true},
    };
    for (const auto& c : cases) {
        const TLabourCodeFindings found = CheckLabourCode(c.plan);
        EXPECT_EQ(found.LongestRestDays, c.days) << c.what;
        EXPECT_EQ(found.RestOf14Days, c.days >= 14) << c.what;
        // Without a rest there is no first or last day to compare, and the table leaves both
        // empty.
        if (c.days > 0) {
            EXPECT_EQ(Text(found.LongestRestFrom), Text(c.from)) << c.what;
            EXPECT_EQ(Text(found.LongestRestTo), Text(c.to)) << c.what;
        }
        EXPECT_EQ(found.WeekendsAssumedFree, c.assumed) << c.what;
    }
}

// Leave days chosen up to and including 30 September are counted and set against the days carried
// over. In the first case 24, 25, 28 and 29 September make 4 and 1 October comes too late, so 5
// carried days are not covered.
TEST(LabourCode, CarriedOverDaysAreChosenBy30September)
{
    const struct {
        const char* what;
        TDays free, chosen;
        std::int64_t carried, byEnd;
        bool covered;
    } cases[] = {
        {"one short",
         {},
         Join({Days(2026, 9, 24, 25), Days(2026, 9, 28, 29), Days(2026, 10, 1, 1)}),
         5,
         4,
         false},
        {"just enough, 30 September included",
         {},
         Join({Days(2026, 9, 24, 25), Days(2026, 9, 28, 30)}),
         5,
         5,
         true},
        {"a chosen free day does not count",
         {On(2026, 9, 30)},
         Join({Days(2026, 9, 24, 25), Days(2026, 9, 28, 30)}),
         5,
         4,
         false},
        {"a Saturday chosen in a five-day week counts", {}, {On(2026, 9, 26)}, 1, 1, true},
        {"nothing carried over, nothing chosen", {}, {}, 0, 0, true},
    };
    for (const auto& c : cases) {
        TLeaveYear plan = Plan2026(c.free, c.chosen);
        plan.DaysDue = 26;
        plan.DaysCarried = c.carried;
        // This is the plan's own count, so a chosen free day is in it. In the third case it is 5,
        // while ChosenByEndOfSeptember must still be 4: that figure comes from the dates.
        plan.DaysChosen = std::int64_t(c.chosen.size());
        const TLabourCodeFindings found = CheckLabourCode(plan);
        EXPECT_EQ(found.ChosenByEndOfSeptember, c.byEnd) << c.what;
        EXPECT_EQ(found.CarriedOverCovered, c.covered) << c.what;
    }
}

// The figure is due + carried - chosen, held between 0 and 4: 20 + 4 - 22 gives 2, 26 - 10 = 16 is
// cut to 4, and 26 - 30 = -4 is raised to 0.
TEST(LabourCode, DaysOnDemandComeOutOfTheDaysLeft)
{
    const struct {
        std::int64_t due, carried, chosen, left;
    } cases[] = {
        {26, 0, 26, 0},  // every day planned
        {26, 0, 24, 2}, {20, 4, 22, 2}, {26, 0, 10, 4}, {26, 0, 30, 0}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Both day lists stay empty, which shows that the days on demand follow from the three
        // counts and not from the dates.
        TLeaveYear plan = Plan2026({}, {});
        plan.DaysDue = c.due;
        plan.DaysCarried = c.carried;
        plan.DaysChosen = c.chosen;
        EXPECT_EQ(CheckLabourCode(plan).DaysOnDemandLeft, c.left)
            << c.due << " " << c.carried << " " << c.chosen;
    }
}

TEST(LabourCode, HolidaysOnASaturday)
{
    const struct {
        std::int32_t year;
        std::vector<std::string> saturdays;
    } cases[] = {
        {2026, {"2026-8-15", "2026-12-26"}},
        {2027, {"2027-5-1", "2027-12-25"}},
    };
    for (const auto& c : cases) {
        // No free days are given, so the holidays must come from the year itself. Holidays on a
        // Sunday, such as 3 May 2026, are not expected in the result.
        TLeaveYear plan;
        plan.Year = c.year;
        EXPECT_EQ(Texts(CheckLabourCode(plan).SaturdayHolidays), c.saturdays) << c.year;
    }
}

TEST(LabourCode, BridgeDaysJoinFreeDaysIntoALongerBreak)
{
    // 2026 with every weekend and holiday listed: 2 January (Friday after New
    // Year, then the weekend), 5 January (Monday between the weekend and
    // Epiphany) and 5 June (Friday after Corpus Christi, then the weekend),
    // each 1 day that gives 4. No other working day of 2026 has a free day on
    // both sides: 1 May and 25 December are Fridays next to a weekend, and
    // 11 November a Wednesday.
    TDays free = Weekends2026();
    // The holidays go in behind the weekends, so the list is out of calendar order and holds
    // weekend holidays twice. The findings must not depend on either.
    free.insert(free.end(), Holidays2026.begin(), Holidays2026.end());
    const struct {
        const char* what;
        TLeaveYear plan;
        std::vector<std::string> dates;
        // Length of the whole break, bridge day included: 2 January joins 1 to 4 January, so 4.
        // With 5 January chosen it is still 4 and not 6, because chosen days do not lengthen the
        // gain. Nor do they make a bridge: 10 November between a chosen 9th and a free 11th is
        // none.
        std::vector<int> gains;
    } cases[] = {
        {"2026 as a plan gives it", Plan2026(free, {}), {"2026-1-2", "2026-1-5", "2026-6-5"}, {4, 4, 4}},
        {"a chosen day is no longer a bridge",
         Plan2026(free, {On(2026, 1, 5)}),
         {"2026-1-2", "2026-6-5"},
         {4, 4}},
        // Weekends assumed; Tuesday 10, Thursday 12 and Friday 13 November
        // free: Monday 9 joins 7–10, Wednesday 11 joins 10–15.
        {"gains on either side",
         Plan2026({On(2026, 11, 10), On(2026, 11, 12), On(2026, 11, 13)}, {}),
         {"2026-11-9", "2026-11-11"},
         {4, 6}},
        {"a day beside a chosen day only", Plan2026({On(2026, 11, 11)}, {On(2026, 11, 9)}), {}, {}},
    };
    for (const auto& c : cases) {
        const TLabourCodeFindings found = CheckLabourCode(c.plan);
        TDays dates;
        std::vector<int> gains;
        for (const TBridgeDay& b : found.BridgeDays) {
            dates.push_back(b.Date);
            gains.push_back(b.GainDays);
        }
        EXPECT_EQ(Texts(dates), c.dates) << c.what;
        EXPECT_EQ(gains, c.gains) << c.what;
    }
}

TEST(LabourCode, AYearOutOfRangeFindsNothing)
{
    for (const std::int32_t y : {0, -1, 10000}) {
        TLeaveYear plan;
        plan.Year = y;
        plan.ChosenDays = {On(2026, 7, 6)};
        // In a valid year these 26 days would leave 4 on demand, so the zero expected below shows
        // that the year alone stopped the checks.
        plan.DaysDue = 26;
        const TLabourCodeFindings found = CheckLabourCode(plan);
        EXPECT_EQ(found.LongestRestDays, 0) << y;
        EXPECT_EQ(found.DaysOnDemandLeft, 0) << y;
        EXPECT_TRUE(found.SaturdayHolidays.empty()) << y;
        EXPECT_TRUE(found.BridgeDays.empty()) << y;
    }
}
