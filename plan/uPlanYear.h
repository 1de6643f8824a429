#pragma once
// One employee's year as the editing window lays it out, for the window
// itself, reports, print and calendar files: who, the figures, and for every
// day of the year whether it is free, chosen or unchangeable. Texts are UTF-8.
// Made from a plan in one place, and turned back into the plan's day lists
// and into the calendar's day states in one place each.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UTDayGridModel.h"
#include "uLabourCode.h"
#include "uPlanFigures.h"

class TWorkingWithSingleXML;

// Why the calendar cannot lay a plan out; each audience words it itself.
struct TLayoutProblem {
    enum class TKind : std::uint8_t { NotADayNumber, YearOutOfRange };
    enum class TList : std::uint8_t { FreeDays, SelectedDays, UnchangeableDays };
    TKind Kind = TKind::NotADayNumber;
    // NotADayNumber: the list and its first entry that is not a number, as
    // stored (code page 1250 bytes).
    TList List = TList::FreeDays;
    std::string Entry;
    // YearOutOfRange: the plan's year.
    std::int32_t Year = 0;
};

struct TPlanYearRead;

// The figures (DaysDue, DaysCarried, DaysChosen, Available, Left, OverLimit)
// are the editing window's, in its 32-bit count.
struct TPlanYear : TPlanFigures {
    enum : std::uint8_t { Free = 1, Chosen = 2, Unchangeable = 4 };

    std::int32_t Year = 0;
    std::string IdEmployee;
    std::string Name;
    std::string Surname;
    std::int32_t Counter = 0;
    // Saved by its employee at least once: each save raises the counter,
    // which a plan as HR made it holds at 0.
    bool HandedIn() const { return Counter != 0; }
    // Marks[month - 1][day - 1]; days past a month's end are kept but never
    // shown, as in the calendar.
    std::array<std::array<std::uint8_t, 31>, 12> Marks{};

    // The plan's year as the calendar lays it out: its year must be in
    // PlanYearInRange, and then every entry of its free, chosen and unchangeable days
    // (in that order) must be a number, filed under its day and month
    // whatever its year. Names as Cp1250ToUtf8Lossy shows them.
    static TPlanYearRead FromPlan(const TWorkingWithSingleXML& plan);

    // The plan's chosen and unchangeable days rebuilt from the marks: day
    // codes of this year, month by month, days 1..31, free days included.
    void WriteDayLists(TWorkingWithSingleXML& plan) const;

    // To and from the calendar's day states: Selectable is the opposite of
    // Free, Selected is Chosen.
    TDayState DayState(unsigned month, unsigned day) const;
    TYearDayStates DayStates() const;
    void TakeDayStates(const TYearDayStates& days);

    bool Exists(unsigned month, unsigned day) const;
    bool IsFree(unsigned month, unsigned day) const;
    // Chosen as the calendar shows it: a free day shows no choice.
    bool IsChosen(unsigned month, unsigned day) const;
    bool IsUnchangeable(unsigned month, unsigned day) const;
    bool IsWeekend(unsigned month, unsigned day) const;

    // Continuous stretches of chosen days. Weekends and free days between two
    // chosen days do not break a stretch (a fortnight is one absence), but a
    // stretch never begins or ends on one.
    struct TPeriod {
        std::chrono::year_month_day First;
        std::chrono::year_month_day Last;
    };
    std::vector<TPeriod> Periods() const;
    // The same stretches of the days `marked(month, day)` picks.
    std::vector<TPeriod> PeriodsWhere(const std::function<bool(unsigned month, unsigned day)>& marked) const;

    // What this year changes against `before`, the days as periods in words:
    // "dodane: 5–9 lipca; usunięte: 12 sierpnia", then the unchangeable
    // marks given and taken; "" when no day shows a change.
    std::string ChangesText(const TPlanYear& before) const;

    // "05.07–16.07, 22.12", or "" without chosen days.
    std::string PeriodsText() const;

    // The year as the labour-code checks take it: the days shown free, the
    // days shown chosen and the figures.
    TLeaveYear LeaveYear() const;
};

// A plan's year, or why the calendar cannot lay it out.
struct TPlanYearRead {
    std::optional<TPlanYear> Year;
    TLayoutProblem Problem;  // when there is no year
};

// "5–9 lipca, 30 lipca – 2 sierpnia, 12 sierpnia": periods in Polish words.
std::string PeriodsInWords(const std::vector<TPlanYear::TPeriod>& periods);

// "05.07": a day as the pages and the editing window write it.
std::string DayMonthText(const std::chrono::year_month_day& date);

// How many of `plans` are away (chosen, as shown) on each day:
// [month - 1][day - 1].
std::array<std::array<int, 31>, 12> AwayCounts(const std::vector<TPlanYear>& plans);

// The plans of one team and one year, for the team's report.
struct TTeamYear {
    std::int32_t Year = 0;
    std::vector<TPlanYear> Plans;
    // A day on which more than this many are away is a conflict; none when
    // negative.
    int MaxAway = -1;
};
