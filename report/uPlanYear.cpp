/*
 * Answers questions about single days of a plan from the bit marks in Marks, and gathers the
 * chosen days into periods. The day queries go through Exists first, so a date such as 30 February
 * gives false and never reaches the table. Periods builds on those queries, and PeriodsText and
 * AwayCounts build on the results.
 */
#include "uPlanYear.h"

#include <cstdio>
#include <optional>

using namespace std::chrono;

bool TPlanYear::Exists(unsigned month, unsigned day) const
{
    return month >= 1 && month <= 12 && day >= 1 &&
           year_month_day{year{Year}, std::chrono::month{month}, std::chrono::day{day}}.ok();
}

bool TPlanYear::IsFree(unsigned month, unsigned day) const
{
    return Exists(month, day) && (Marks[month - 1][day - 1] & Free) != 0;
}

bool TPlanYear::IsChosen(unsigned month, unsigned day) const
{
    // Free wins over Chosen: a day with both marks does not count as chosen.
    return Exists(month, day) && (Marks[month - 1][day - 1] & (Free | Chosen)) == Chosen;
}

bool TPlanYear::IsUnchangeable(unsigned month, unsigned day) const
{
    return Exists(month, day) && (Marks[month - 1][day - 1] & (Free | Unchangeable)) == Unchangeable;
}

bool TPlanYear::IsWeekend(unsigned month, unsigned day) const
{
    if (!Exists(month, day)) return false;
    // Without the check above, 30 February would be converted to a day in March and answer for
    // that one.
    const weekday w{sys_days{year_month_day{year{Year}, std::chrono::month{month}, std::chrono::day{day}}}};
    return w == Saturday || w == Sunday;
}

// Walks the year day by day. Only a working day that is not chosen closes a period, and Last moves
// only on chosen days: with Friday 5 and Monday 8 March 2027 chosen and Tuesday not, the result is
// one period, 5 to 8 March.
std::vector<TPlanYear::TPeriod> TPlanYear::Periods() const
{
    std::vector<TPeriod> periods;
    if (!year{Year}.ok()) return periods;
    std::optional<TPeriod> open;
    const sys_days end{year_month_day{year{Year + 1}, January, day{1}}};
    for (sys_days d{year_month_day{year{Year}, January, day{1}}}; d < end; d += days{1}) {
        const year_month_day ymd{d};
        const unsigned m = static_cast<unsigned>(ymd.month()), dd = static_cast<unsigned>(ymd.day());
        if (IsChosen(m, dd)) {
            if (open) open->Last = ymd;
            else open = TPeriod{ymd, ymd};
        } else if (open && !IsWeekend(m, dd) && !IsFree(m, dd)) {
            periods.push_back(*open);
            open.reset();
        }
    }
    // A period still open on 31 December ends with its last chosen day.
    if (open) periods.push_back(*open);
    return periods;
}

std::string TPlanYear::PeriodsText() const
{
    const auto format = [](const year_month_day& d) {
        char text[8];
        std::snprintf(text, sizeof text, "%02u.%02u", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()));
        return std::string(text);
    };
    std::string text;
    for (const TPeriod& p : Periods()) {
        if (!text.empty()) text += ", ";
        text += format(p.First);
        if (p.Last != p.First) text += "\u2013" + format(p.Last);
    }
    return text;
}

std::array<std::array<int, 31>, 12> AwayCounts(const std::vector<TPlanYear>& plans)
{
    std::array<std::array<int, 31>, 12> counts{};
    for (const TPlanYear& plan : plans)
        for (unsigned m = 1; m <= 12; ++m)
            for (unsigned d = 1; d <= 31; ++d)
                if (plan.IsChosen(m, d)) ++counts[m - 1][d - 1];
    return counts;
}
