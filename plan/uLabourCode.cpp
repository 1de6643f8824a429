#include "uLabourCode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "uPlanFigures.h"
#include "uPolishHolidays.h"

using namespace std::chrono;

namespace {

enum : std::uint8_t { Free = 1, Chosen = 2 };

bool IsWeekend(sys_days d)
{
    const weekday w{d};
    return w == Saturday || w == Sunday;
}

}  // namespace

TLabourCodeFindings CheckLabourCode(const TLeaveYear& plan)
{
    TLabourCodeFindings found;
    if (!PlanYearInRange(plan.Year)) return found;

    const year y{plan.Year};
    const sys_days first{y / January / 1};
    const sys_days end{(y + years{1}) / January / 1};
    const std::size_t count = std::size_t((end - first).count());
    // One mark per day of the year, 1 January first.
    std::array<std::uint8_t, 366> marks{};
    const auto indexOf = [&](const year_month_day& d) -> std::ptrdiff_t {
        if (!d.ok() || d.year() != y) return -1;
        return (sys_days{d} - first).count();
    };
    const auto dayAt = [&](std::size_t i) { return first + days{static_cast<days::rep>(i)}; };

    // A public holiday on a weekend says nothing of the week: a plan that
    // lists the holidays alone still works five days a week.
    const std::vector<year_month_day> holidays = TPolishHolidays::Of(plan.Year);
    bool weekendListed = false;
    for (const year_month_day& d : plan.FreeDays) {
        const std::ptrdiff_t i = indexOf(d);
        if (i < 0) continue;
        marks[std::size_t(i)] |= Free;
        if (IsWeekend(sys_days{d}) && std::find(holidays.begin(), holidays.end(), d) == holidays.end())
            weekendListed = true;
    }
    // The plan's free days never show a choice.
    for (const year_month_day& d : plan.ChosenDays) {
        const std::ptrdiff_t i = indexOf(d);
        if (i >= 0 && marks[std::size_t(i)] == 0) marks[std::size_t(i)] = Chosen;
    }
    // A weekend only assumed free is still a day the calendar lets the
    // employee choose, and then it stays chosen.
    found.WeekendsAssumedFree = !weekendListed;
    if (found.WeekendsAssumedFree)
        for (std::size_t i = 0; i < count; ++i)
            if (marks[i] == 0 && IsWeekend(dayAt(i))) marks[i] = Free;

    // Art. 162: the longest run of free or chosen days holding a choice; the
    // earliest of equal runs.
    std::size_t runStart = 0, runLength = 0;
    bool runChosen = false;
    for (std::size_t i = 0; i <= count; ++i) {
        if (i < count && marks[i] != 0) {
            if (runLength == 0) {
                runStart = i;
                runChosen = false;
            }
            ++runLength;
            runChosen = runChosen || (marks[i] & Chosen) != 0;
            continue;
        }
        if (runChosen && int(runLength) > found.LongestRestDays) {
            found.LongestRestDays = int(runLength);
            found.LongestRestFrom = year_month_day{dayAt(runStart)};
            found.LongestRestTo = year_month_day{dayAt(runStart + runLength - 1)};
        }
        runLength = 0;
        runChosen = false;
    }
    found.RestOf14Days = found.LongestRestDays >= 14;

    // Art. 168.
    const std::size_t endOfSeptember = std::size_t((sys_days{y / September / 30} - first).count());
    for (std::size_t i = 0; i <= endOfSeptember; ++i)
        if (marks[i] & Chosen) ++found.ChosenByEndOfSeptember;
    found.CarriedOverCovered = found.ChosenByEndOfSeptember >= plan.DaysCarried;

    // Art. 163 § 1, 167^2.
    found.DaysOnDemandLeft = std::clamp<std::int64_t>(plan.Left(), 0, 4);

    // Art. 130 § 2.
    for (const year_month_day& d : TPolishHolidays::Of(plan.Year))
        if (weekday{sys_days{d}} == Saturday) found.SaturdayHolidays.push_back(d);

    // Bridge days: the year's own days only, as nothing is known of the
    // neighbouring years' free days.
    const auto isFree = [&](std::size_t i) { return (marks[i] & Free) != 0; };
    for (std::size_t i = 1; i + 1 < count; ++i) {
        if (marks[i] != 0 || !isFree(i - 1) || !isFree(i + 1)) continue;
        int gain = 1;
        for (std::size_t j = i; j > 0 && isFree(j - 1); --j) ++gain;
        for (std::size_t j = i + 1; j < count && isFree(j); ++j) ++gain;
        found.BridgeDays.push_back({year_month_day{dayAt(i)}, gain});
    }
    return found;
}

std::vector<TBridgeDay> BridgeDaysFrom(const std::vector<TBridgeDay>& bridges, const year_month_day& today)
{
    std::vector<TBridgeDay> ahead;
    for (const TBridgeDay& bridge : bridges)
        if (sys_days{bridge.Date} >= sys_days{today}) ahead.push_back(bridge);
    return ahead;
}
