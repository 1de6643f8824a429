/*
 * Lays a plan out as a grid of bit marks, 12 months by 31 days, and derives day states, absence
 * periods, their Polish texts, labour-code input and counts per day from it. FromPlan fills the
 * grid from the plan's three day lists; WriteDayLists turns the marks back into two of them and
 * leaves the plan's free days alone. The Is... queries check that a date exists before they index
 * the grid, and the period and text methods go through them, while DayState and the conversions
 * work on raw marks. The figures are taken once in FromPlan and do not follow later changes to the
 * marks.
 */
#include "uPlanYear.h"

#include <cstdio>
#include <functional>
#include <optional>

#include "UTCalendarPalette.h"
#include "UWorkingWithSimpleXml.h"
#include "uCp1250.h"
#include "uDayCodes.h"

using namespace std::chrono;

TPlanYearRead TPlanYear::FromPlan(const TWorkingWithSingleXML& plan)
{
    const TPlanCommonData& p = plan.PlanData;
    const TEmployeeCommonData& e = plan.EmployeeData;
    TPlanYearRead read;
    if (!PlanYearInRange(p.IdYear)) {
        read.Problem.Kind = TLayoutProblem::TKind::YearOutOfRange;
        read.Problem.Year = p.IdYear;
        return read;
    }
    // This reference points into `read`, so it is dead once read.Year is reset; the failing path
    // below resets and returns at once.
    TPlanYear& year = read.Year.emplace();
    year.Year = p.IdYear;
    year.IdEmployee = Cp1250ToUtf8Lossy(e.IdEmployee);
    year.Name = Cp1250ToUtf8Lossy(e.Name);
    year.Surname = Cp1250ToUtf8Lossy(e.Surname);
    // Assigns the base part alone. DaysChosen counts list entries, so a repeated entry raises it
    // although the grid holds that day once.
    static_cast<TPlanFigures&>(year) = TPlanFigures::Of(plan);
    year.Counter = e.Checksum;
    const struct {
        const TStringList& Entries;
        TLayoutProblem::TList List;
        std::uint8_t Mark;
    } lists[] = {
        {p.FreeDays, TLayoutProblem::TList::FreeDays, Free},
        {e.SelectedDays, TLayoutProblem::TList::SelectedDays, Chosen},
        {e.UnchangeableDays, TLayoutProblem::TList::UnchangeableDays, Unchangeable},
    };
    // The order of `lists` decides which bad entry is reported: one in the free days comes before
    // one in the chosen days.
    for (const auto& list : lists)
        for (const std::string& entry : list.Entries) {
            std::int32_t code = 0;
            if (!TryStrToInt(entry, code)) {
                // Drops the half-filled year, so the caller gets either a complete year or a
                // problem.
                read.Year.reset();
                read.Problem.Kind = TLayoutProblem::TKind::NotADayNumber;
                read.Problem.List = list.List;
                read.Problem.Entry = entry;
                return read;
            }
            // OR keeps what another list has already marked: a day both free and chosen holds 1 |
            // 2 = 3, and a repeated entry changes nothing.
            year.Marks[std::size_t(MonthOfDayCode(code) - 1)][std::size_t(DayOfDayCode(code) - 1)] |= list.Mark;
        }
    return read;
}

void TPlanYear::WriteDayLists(TWorkingWithSingleXML& plan) const
{
    TStringList& selected = plan.EmployeeData.SelectedDays;
    TStringList& unchangeable = plan.EmployeeData.UnchangeableDays;
    selected.clear();
    unchangeable.clear();
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const std::uint8_t mark = Marks[std::size_t(m - 1)][std::size_t(d - 1)];
            // A day that is only free is skipped, but one both free and chosen (3) is still
            // written, so a choice hidden by a free day survives the round trip. Repeats collapse
            // to one entry, and the lists come out in calendar order.
            if ((mark & (Chosen | Unchangeable)) == 0) continue;
            const std::string code = std::to_string(MakeDayCode(d, m, Year));
            if (mark & Chosen) selected.push_back(code);
            if (mark & Unchangeable) unchangeable.push_back(code);
        }
}

TDayState TPlanYear::DayState(unsigned month, unsigned day) const
{
    // Unlike the Is... queries this has no Exists check: the caller must pass month 1..12 and day
    // 1..31, as a 0 would index outside the grid.
    const std::uint8_t mark = Marks[month - 1][day - 1];
    return {std::uint8_t(day), (mark & Free) == 0, (mark & Chosen) != 0, (mark & Unchangeable) != 0};
}

TYearDayStates TPlanYear::DayStates() const
{
    TYearDayStates days;
    for (unsigned m = 1; m <= 12; ++m)
        for (unsigned d = 1; d <= 31; ++d) days[int(m)][int(d)] = DayState(m, d);
    return days;
}

void TPlanYear::TakeDayStates(const TYearDayStates& days)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const TDayState& day = days[m][d];
            // Replaces the whole cell, so marks not present in `day` are cleared: a day not
            // selectable but selected becomes 1 | 2 = 3.
            Marks[std::size_t(m - 1)][std::size_t(d - 1)] =
                std::uint8_t((day.Selectable ? 0 : Free) | (day.Selected ? Chosen : 0) | (day.Unchangeable ? Unchangeable : 0));
        }
}

bool TPlanYear::Exists(unsigned month, unsigned day) const
{
    // Callers test this first in their && chains, since the month and day bounds also guard the
    // index into Marks. ok() refuses days such as 29 February in a common year.
    return month >= 1 && month <= 12 && day >= 1 &&
           year_month_day{year{Year}, std::chrono::month{month}, std::chrono::day{day}}.ok();
}

bool TPlanYear::IsFree(unsigned month, unsigned day) const
{
    return Exists(month, day) && (Marks[month - 1][day - 1] & Free) != 0;
}

bool TPlanYear::IsChosen(unsigned month, unsigned day) const
{
    // Tests two bits at once: chosen and unchangeable (6) masks to 2 and passes, chosen and free
    // (3) stays 3 and fails.
    return Exists(month, day) && (Marks[month - 1][day - 1] & (Free | Chosen)) == Chosen;
}

bool TPlanYear::IsUnchangeable(unsigned month, unsigned day) const
{
    return Exists(month, day) && (Marks[month - 1][day - 1] & (Free | Unchangeable)) == Unchangeable;
}

bool TPlanYear::IsWeekend(unsigned month, unsigned day) const
{
    if (!Exists(month, day)) return false;
    const weekday w{sys_days{year_month_day{year{Year}, std::chrono::month{month}, std::chrono::day{day}}}};
    return w == Saturday || w == Sunday;
}

// Walks the year day by day with at most one period open. A marked day opens it or moves its end;
// an unmarked working day closes it; an unmarked weekend or free day leaves it open without moving
// Last. Friday and the next Monday chosen thus give one period, while Friday alone ends on Friday.
std::vector<TPlanYear::TPeriod> TPlanYear::PeriodsWhere(const std::function<bool(unsigned, unsigned)>& marked) const
{
    std::vector<TPeriod> periods;
    if (!year{Year}.ok()) return periods;
    std::optional<TPeriod> open;
    const sys_days end{year_month_day{year{Year + 1}, January, day{1}}};
    for (sys_days d{year_month_day{year{Year}, January, day{1}}}; d < end; d += days{1}) {
        const year_month_day ymd{d};
        const unsigned m = static_cast<unsigned>(ymd.month()), dd = static_cast<unsigned>(ymd.day());
        if (marked(m, dd)) {
            if (open) open->Last = ymd;
            else open = TPeriod{ymd, ymd};
        } else if (open && !IsWeekend(m, dd) && !IsFree(m, dd)) {
            periods.push_back(*open);
            open.reset();
        }
    }
    // A period that reaches the end of December meets no working day to close it, so it is added
    // here.
    if (open) periods.push_back(*open);
    return periods;
}

std::vector<TPlanYear::TPeriod> TPlanYear::Periods() const
{
    return PeriodsWhere([this](unsigned m, unsigned d) { return IsChosen(m, d); });
}

std::string TPlanYear::ChangesText(const TPlanYear& before) const
{
    // Only days that exist and are not free can be chosen or marked as shown.
    const auto chosen = [](const TPlanYear& y, unsigned m, unsigned d) { return y.IsChosen(m, d); };
    const auto marked = [](const TPlanYear& y, unsigned m, unsigned d) { return y.IsUnchangeable(m, d); };
    struct TPart {
        const char* Label;
        std::function<bool(unsigned, unsigned)> Marked;
    };
    // Each part picks days that differ one way between the two years, so a day chosen in both
    // appears in neither. PeriodsWhere runs on this year, so its weekends and free days join the
    // stretches, also for days that only `before` had.
    const TPart parts[] = {
        {"dodane: ", [&](unsigned m, unsigned d) { return chosen(*this, m, d) && !chosen(before, m, d); }},
        {"usunięte: ", [&](unsigned m, unsigned d) { return !chosen(*this, m, d) && chosen(before, m, d); }},
        {"oznaczone jako niezmienialne: ",
         [&](unsigned m, unsigned d) { return marked(*this, m, d) && !marked(before, m, d); }},
        {"bez oznaczenia niezmienialności: ",
         [&](unsigned m, unsigned d) { return !marked(*this, m, d) && marked(before, m, d); }},
    };
    std::string text;
    for (const TPart& part : parts) {
        const std::string periods = PeriodsInWords(PeriodsWhere(part.Marked));
        if (periods.empty()) continue;
        if (!text.empty()) text += "; ";
        text += part.Label + periods;
    }
    return text;
}

std::string PeriodsInWords(const std::vector<TPlanYear::TPeriod>& periods)
{
    const auto dayOf = [](const year_month_day& date) { return std::to_string(unsigned(date.day())); };
    const auto monthOf = [](const year_month_day& date) {
        return std::string(TCalendarNames::MonthGenitives[int(unsigned(date.month()))]);
    };
    std::string text;
    for (const TPlanYear::TPeriod& p : periods) {
        if (!text.empty()) text += ", ";
        // Comparing the months without the year is enough for periods from PeriodsWhere, which
        // stay within one year.
        if (p.First == p.Last)
            text += dayOf(p.First) + ' ' + monthOf(p.First);
        else if (p.First.month() == p.Last.month())
            text += dayOf(p.First) + "\u2013" + dayOf(p.Last) + ' ' + monthOf(p.Last);
        else  // spaced, as Polish writes a dash between words
            text += dayOf(p.First) + ' ' + monthOf(p.First) + " \u2013 " + dayOf(p.Last) + ' ' + monthOf(p.Last);
    }
    return text;
}

std::string TPlanYear::PeriodsText() const
{
    std::string text;
    for (const TPeriod& p : Periods()) {
        if (!text.empty()) text += ", ";
        text += DayMonthText(p.First);
        if (p.Last != p.First) text += "\u2013" + DayMonthText(p.Last);
    }
    return text;
}

std::string DayMonthText(const year_month_day& date)
{
    char text[8];
    // The remainders keep each number to two digits, so the text takes five characters and its
    // terminator and fits the buffer whatever the date holds.
    std::snprintf(text, sizeof text, "%02u.%02u", static_cast<unsigned>(date.day()) % 100,
                  static_cast<unsigned>(date.month()) % 100);
    return text;
}

TLeaveYear TPlanYear::LeaveYear() const
{
    TLeaveYear leave;
    static_cast<TPlanFigures&>(leave) = *this;
    leave.Year = Year;
    for (unsigned m = 1; m <= 12; ++m)
        for (unsigned d = 1; d <= 31; ++d) {
            const year_month_day date{year{Year}, month{m}, day{d}};
            // Cells past a month's end, such as 31 April, fail both tests and are left out. A day
            // both free and chosen goes to the free days only, so the two lists never share a
            // date.
            if (IsFree(m, d)) leave.FreeDays.push_back(date);
            else if (IsChosen(m, d)) leave.ChosenDays.push_back(date);
        }
    return leave;
}

std::array<std::array<int, 31>, 12> AwayCounts(const std::vector<TPlanYear>& plans)
{
    std::array<std::array<int, 31>, 12> counts{};
    // Counts by month and day without looking at each plan's year, so the plans should be of one
    // year for a cell to mean one date.
    for (const TPlanYear& plan : plans)
        for (unsigned m = 1; m <= 12; ++m)
            for (unsigned d = 1; d <= 31; ++d)
                if (plan.IsChosen(m, d)) ++counts[m - 1][d - 1];
    return counts;
}
