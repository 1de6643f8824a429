#pragma once
// The data side of the calendar controls: the per-day record, the month and
// year blocks in which day states travel between the editing window and the
// calendars, and the month model that lays a month out Monday first, one week
// per row. Nothing here touches a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

// A Boolean stored as one byte: written as 0 or 1, any non-zero byte reads as
// true. Plain bool would make a stray byte value undefined behaviour.
struct TByteBool {
    std::uint8_t Value = 0;

    constexpr TByteBool() = default;
    constexpr TByteBool(bool value) : Value(value ? 1 : 0) {}
    constexpr operator bool() const { return Value != 0; }
};

struct TDayState {
    std::uint8_t Day = 0;  // 1..31; 0 marks an empty cell
    TByteBool Selectable;  // false for the plan's free days
    TByteBool Selected;    // chosen as a vacation day
    TByteBool Unchangeable;
};

// A fixed array indexed First..Last, so that code reads like the plan's own
// numbering (days 1..31, months 1..12).
template <typename T, int First, int Last>
struct TRangeArray {
    static constexpr int Low = First;
    static constexpr int High = Last;
    std::array<T, std::size_t(Last - First + 1)> Items{};

    constexpr T& operator[](int index) { return Items[std::size_t(index - First)]; }
    constexpr const T& operator[](int index) const { return Items[std::size_t(index - First)]; }
};

using TMonthDayStates = TRangeArray<TDayState, 1, 31>;
using TYearDayStates = TRangeArray<TMonthDayStates, 1, 12>;

// The blocks are exchanged byte for byte: day d of month m begins at byte
// (m - 1) * 124 + (d - 1) * 4.
static_assert(sizeof(TByteBool) == 1);
static_assert(sizeof(TDayState) == 4);
static_assert(offsetof(TDayState, Day) == 0 && offsetof(TDayState, Selectable) == 1 &&
              offsetof(TDayState, Selected) == 2 && offsetof(TDayState, Unchangeable) == 3);
static_assert(sizeof(TMonthDayStates) == 124);
static_assert(sizeof(TYearDayStates) == 1488);
static_assert(std::is_trivially_copyable_v<TYearDayStates>);

// A month outside 1..12 or a year outside 1..9999.
class EInvalidDate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The month model of a month calendar: the month's 31 day states and the
// 7 x 6 cells it is laid out in (column 0..6 = Monday..Sunday, row 1..6).
class TMonthModel {
public:
    using TWeekColumn = TRangeArray<TDayState, 1, 6>;

    TMonthModel();

    TRangeArray<TWeekColumn, 0, 6> Cells;  // Cells[column][row]
    TMonthDayStates DayStates;
    std::int32_t Month = 0;
    std::int32_t Year = 0;

    // Stores the month, the year and all 31 records; lays nothing out.
    void SetMonthData(std::int32_t month, std::int32_t year, TMonthDayStates days);
    TMonthDayStates GetMonthData() const;
    // Recomputes all 42 cells; throws EInvalidDate before any cell changes.
    void LayOutMonth();
    static int DaysInMonth(std::int32_t month, std::int32_t year);

    // The two edits of a laid-out cell holding a day; each keeps the cell and
    // its day's record equal.
    void SetSelected(int column, int row, bool selected);
    void InvertUnchangeable(int column, int row);
};
