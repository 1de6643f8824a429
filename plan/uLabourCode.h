#pragma once
// What the Polish labour code asks of a yearly leave plan, found offline from
// the plan's year, free days and chosen days. Each finding is a hint that
// names its article; none of them ever stops a save.
//
//   Art. 162      where leave is split, one part lasts at least 14
//                 consecutive calendar days (free days and weekends next to
//                 chosen days count toward them);
//   Art. 168      leave carried over from last year is taken by 30 September;
//   Art. 163 § 1, 167^2
//                 the plan does not cover the 4 days of leave on demand: they
//                 come out of the days due;
//   Art. 130 § 2  a public holiday on a Saturday gives another day off, set by
//                 the employer.

#include <chrono>
#include <cstdint>
#include <vector>

#include "uPlanFigures.h"

// A plan's year as the checks need it, with its figures as the editing
// window counts them. Days of other years are ignored.
struct TLeaveYear : TPlanFigures {
    std::int32_t Year = 0;  // in PlanYearInRange
    std::vector<std::chrono::year_month_day> FreeDays;    // as the plan lists them
    std::vector<std::chrono::year_month_day> ChosenDays;  // as the calendar shows them: no free day among them
};

// A working day that, taken as leave, joins free days into a longer break.
struct TBridgeDay {
    std::chrono::year_month_day Date;
    int GainDays = 0;  // the days off in a row it gives, itself included
};

struct TLabourCodeFindings {
    // Where the plan lists no Saturday or Sunday among its free days, every
    // Saturday and Sunday is taken as free (a five-day week).
    bool WeekendsAssumedFree = false;

    // Art. 162: the longest run of consecutive calendar days of the year,
    // each chosen or free, holding at least one chosen day; 0 without one.
    int LongestRestDays = 0;
    std::chrono::year_month_day LongestRestFrom{};
    std::chrono::year_month_day LongestRestTo{};
    bool RestOf14Days = false;

    // Art. 168: chosen days on or before 30 September, against the days
    // carried over.
    std::int64_t ChosenByEndOfSeptember = 0;
    bool CarriedOverCovered = true;

    // Art. 163 § 1, 167^2: of the 4 days on demand, how many the plan leaves
    // (the days left, at most 4, at least 0).
    std::int64_t DaysOnDemandLeft = 0;

    // Art. 130 § 2: the year's public holidays that fall on a Saturday.
    std::vector<std::chrono::year_month_day> SaturdayHolidays;

    // Working days, neither free nor chosen, with a free day on each side, in
    // date order: each, taken, joins the free days around it into one break.
    std::vector<TBridgeDay> BridgeDays;
};

TLabourCodeFindings CheckLabourCode(const TLeaveYear& year);

// The bridge days still ahead on `today`: none in a past year.
std::vector<TBridgeDay> BridgeDaysFrom(const std::vector<TBridgeDay>& bridges, const std::chrono::year_month_day& today);
