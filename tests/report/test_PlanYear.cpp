// A plan's year as the calendar shows it: chosen days, periods, away counts.

#include <gtest/gtest.h>

#include "uPlanYear.h"

namespace {

TPlanYear Year2027(std::initializer_list<std::tuple<unsigned, unsigned, std::uint8_t>> marks)
{
    TPlanYear plan;
    plan.Year = 2027;
    // The caller counts months and days from 1, the table from 0. The marks are joined with | and
    // the date is not checked, so a day such as 30 February can be set.
    for (const auto& [m, d, mark] : marks) plan.Marks[m - 1][d - 1] |= mark;
    return plan;
}

constexpr auto C = TPlanYear::Chosen;
constexpr auto F = TPlanYear::Free;

}  // namespace

// From 30 April, a Friday, to Monday 3 May there lie just a Saturday and a Sunday, so the two
// chosen days are one period across the months. A chosen day that is also free opens no period.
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

// The second plan's 15 July is chosen but free, so it does not count as away, and 1 is left of the
// two chosen. The 30 February of the third plan counts nowhere.
TEST(PlanYear, CountsWhoIsAwayAsShown)
{
    const std::vector<TPlanYear> plans = {Year2027({{7, 14, C}, {7, 15, C}}), Year2027({{7, 14, C}, {7, 15, C | F}}),
                                          Year2027({{7, 14, C}, {2, 30, C}})};
    const auto counts = AwayCounts(plans);
    EXPECT_EQ(counts[6][13], 3);
    EXPECT_EQ(counts[6][14], 1);
    EXPECT_EQ(counts[1][29], 0);
    EXPECT_EQ(counts[0][0], 0);
}
