// The labour-code checks of a plan's year, against findings worked out by hand
// on a calendar.

#include <gtest/gtest.h>

#include "uLabourCode.h"

using namespace std::chrono;

namespace {

year_month_day On(int y, unsigned m, unsigned d)
{
    return year_month_day{year{y}, month{m}, day{d}};
}

}  // namespace

TEST(LabourCode, AYearOutOfRangeFindsNothing)
{
    for (const std::int32_t y : {0, -1, 10000}) {
        TLeaveYear plan;
        plan.Year = y;
        plan.ChosenDays = {On(2026, 7, 6)};
        plan.DaysDue = 26;
        const TLabourCodeFindings found = CheckLabourCode(plan);
        EXPECT_EQ(found.LongestRestDays, 0) << y;
        EXPECT_EQ(found.DaysOnDemandLeft, 0) << y;
        EXPECT_TRUE(found.SaturdayHolidays.empty()) << y;
        EXPECT_TRUE(found.BridgeDays.empty()) << y;
    }
}
