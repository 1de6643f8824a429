/*
 * Holds a month's day states twice, as records by day and as cells of a week grid. SetMonthData
 * replaces the records only, so the cells show the old month until LayOutMonth copies the records
 * into them. The edits start from a laid-out cell and write to both sides.
 */
#include "UTDayGridModel.h"

#include <chrono>
#include <string>

#include "uPlanLimits.h"

namespace {

void CheckDate(std::int32_t month, std::int32_t year)
{
    if (month < 1 || month > 12 || !PlanYearInRange(year))
        throw EInvalidDate("invalid date: month " + std::to_string(month) + ", year " + std::to_string(year));
}

}  // namespace

TMonthModel::TMonthModel()
{
    for (int d = 1; d <= 31; ++d) DayStates[d].Day = std::uint8_t(d);
}

void TMonthModel::SetMonthData(std::int32_t month, std::int32_t year, TMonthDayStates days)
{
    Month = month;
    Year = year;
    DayStates = days;
}

TMonthDayStates TMonthModel::GetMonthData() const
{
    return DayStates;
}

void TMonthModel::LayOutMonth()
{
    using namespace std::chrono;
    CheckDate(Month, Year);
    const year_month_day first{year{Year} / month{unsigned(Month)} / day{1}};
    const int w = int(weekday{sys_days{first}}.iso_encoding());  // Monday = 1 .. Sunday = 7
    const int length = DaysInMonth(Month, Year);
    // n is the day number of the cell being filled. For a month that starts on a Wednesday w is 3,
    // so n starts at -1 and reaches 1 in column 2.
    int n = 2 - w;
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column <= 6; ++column, ++n) {
            TDayState& cell = Cells[column][row];
            if (n >= 1 && n <= length) {
                cell = DayStates[n];
                // The position decides the number, whatever Day the record carried.
                cell.Day = std::uint8_t(n);
            } else {
                cell = TDayState{};
            }
        }
}

int TMonthModel::DaysInMonth(std::int32_t month, std::int32_t year)
{
    using namespace std::chrono;
    CheckDate(month, year);
    return int(unsigned((std::chrono::year{year} / std::chrono::month{unsigned(month)} / last).day()));
}

void TMonthModel::SetSelected(int column, int row, bool selected)
{
    TDayState& cell = Cells[column][row];
    cell.Selected = selected;
    // The cell's Day is the index here, and 0 lies outside the records.
    DayStates[cell.Day].Selected = selected;
}

void TMonthModel::InvertUnchangeable(int column, int row)
{
    TDayState& cell = Cells[column][row];
    cell.Unchangeable = !cell.Unchangeable;
    DayStates[cell.Day].Unchangeable = cell.Unchangeable;
}
