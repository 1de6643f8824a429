// A plan's figures in the editing window's 32-bit count: each case states
// what the window shows, worked out by hand.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "uPlanFigures.h"

// Available() is due + carried and Left() takes the chosen days off that, both wrapping at 32
// bits. With both at the top, INT_MAX + INT_MAX wraps to -2, and 3 chosen days make it -5.
TEST(PlanFigures, CountAsTheWindowCountsIn32Bits)
{
    const struct {
        const char* what;
        std::int32_t due, carried, chosen;
        std::int32_t available, left;
        // These two are independent. OverLimit() looks at the wrapped Left() and is true below
        // zero; Wraps() tells that a step left the 32-bit range. INT_MIN with one chosen day wraps
        // to INT_MAX, so it wraps without being over the limit.
        bool over, wraps;
    } cases[] = {
        {"an ordinary plan", 20, 6, 4, 26, 22, false, false},
        {"exactly all days chosen", 20, 6, 26, 26, 0, false, false},
        {"one day over", 20, 6, 27, 26, -1, true, false},
        {"negative days due, no wrap", -5, 2, 0, -3, -3, true, false},
        {"one over the top", INT_MAX, 1, 0, INT_MIN, INT_MIN, true, true},
        {"both at the top", INT_MAX, INT_MAX, 3, -2, -5, true, true},
        {"at the top, nothing carried", INT_MAX, 0, 0, INT_MAX, INT_MAX, false, false},
        {"under the bottom by a choice", INT_MIN, 0, 1, INT_MIN, INT_MAX, false, true},
        {"under the bottom by the carried days", INT_MIN, -1, 0, INT_MAX, INT_MAX, false, true},
        {"both at the bottom", INT_MIN, INT_MIN, 2, 0, -2, true, true},
    };
    for (const auto& c : cases) {
        const TPlanFigures f{c.due, c.carried, c.chosen};
        EXPECT_EQ(f.Available(), c.available) << c.what;
        EXPECT_EQ(f.Left(), c.left) << c.what;
        EXPECT_EQ(f.OverLimit(), c.over) << c.what;
        EXPECT_EQ(f.Wraps(), c.wraps) << c.what;
    }
}

TEST(PlanFigures, TheSaveIsRefusedBelowZeroWithTheLimitCheckOn)
{
    // Zero days left may still be saved; the first refused value is -1, and with the limit check
    // off not even that is refused.
    const struct {
        std::int32_t left;
        bool checkRange, refused;
    } cases[] = {{0, true, false}, {-1, true, true}, {-1, false, false}, {INT_MIN, true, true}, {INT_MAX, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TPlanFigures::SaveRefused(c.left, c.checkRange), c.refused) << c.left << " " << c.checkRange;
}

TEST(PlanFigures, TicksStepTheCounterAndWrap)
{
    // The second argument is the change in chosen days: 1 for a tick set, -1 for one removed, 3
    // for several at once. It is subtracted from the days left.
    EXPECT_EQ(TPlanFigures::LeftAfterChoosing(22, 1), 21);
    EXPECT_EQ(TPlanFigures::LeftAfterChoosing(21, -1), 22);
    EXPECT_EQ(TPlanFigures::LeftAfterChoosing(0, 3), -3);
    EXPECT_EQ(TPlanFigures::LeftAfterChoosing(INT_MIN, 1), INT_MAX);
    EXPECT_EQ(TPlanFigures::LeftAfterChoosing(INT_MAX, -1), INT_MIN);
}

TEST(PlanFigures, TheChosenDaysBehindTheDaysLeft)
{
    const struct {
        std::int32_t due, carried, left, chosen;
    } cases[] = {{20, 6, 22, 4}, {20, 6, -1, 27}, {INT_MAX, 1, INT_MIN, 0}, {INT_MAX, 1, INT_MAX, 1}, {0, 0, INT_MIN, INT_MIN}};
    for (const auto& c : cases) {
        TPlanFigures f{c.due, c.carried, 0};
        // TakeLeft() works backwards from the days left to the chosen days: 26 available and -1
        // left mean 27 chosen. The subtraction wraps too, so Left() gives back the value put in
        // even at the ends of the range.
        f.TakeLeft(c.left);
        EXPECT_EQ(f.DaysChosen, c.chosen) << c.due << " " << c.carried << " " << c.left;
        EXPECT_EQ(f.Left(), c.left);
    }
}

TEST(PlanFigures, FromAPlanEveryChosenEntryCounts)
{
    TTestPlan fixture;
    fixture.ThisYearDays = 20;
    fixture.LastYearDays = 6;
    // Repeated, a free day, a day past its month's end, not a number.
    fixture.FreeDays = {"20270101"};
    fixture.SelectedDays = {"20270705", "20270705", "20270101", "20270431", "abc"};
    TWorkingWithSingleXML plan;
    fixture.CopyTo(plan);
    const TPlanFigures f = TPlanFigures::Of(plan);
    EXPECT_EQ(f.DaysDue, 20);
    EXPECT_EQ(f.DaysCarried, 6);
    // The entries are counted as they stand, without being read as dates or compared, so all five
    // count and 20 + 6 - 5 leaves 21.
    EXPECT_EQ(f.DaysChosen, 5);
    EXPECT_EQ(f.Left(), 21);
}

TEST(PlanFigures, TheYearsAPlanMayHave)
{
    // Years 1 to 9999 are in range. The year is passed as 64 bits, so the cases are not cut before
    // the check.
    const struct {
        std::int64_t year;
        bool in;
    } cases[] = {{0, false}, {1, true}, {2027, true}, {9999, true}, {10000, false}, {INT_MIN, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(PlanYearInRange(c.year), c.in) << c.year;
}
