/*
 * Turns dates typed by the user into calendar days of the plan's year, and the day codes stored in
 * a plan back into dates. On the way in, a list is split at commas, an item may be a range, and
 * each single date is parsed strictly; the first fault throws a usage error, so no partial list is
 * returned. Notes on dates that could be read two ways are collected along the way if the caller
 * passes a place for them. On the way back, a stored entry that is no day code gives an empty
 * optional instead of an error.
 */
#include "PlanDates.h"

#include <algorithm>
#include <cstdio>

#include "ToolError.h"
#include "UWorkingWithSimpleXml.h"
#include "uDayCodes.h"
#include "uPlanLimits.h"
#include "Translate.h"

using namespace std::chrono;

namespace {

bool AllDigits(const std::string& text)
{
    // An empty field, as in "7..2024" split at dots, must fail here, since std::stoi would throw
    // its own exception on it.
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "7 May", in the user's language: the note on a month-day date names both days.
std::string DayName(const year_month_day& date)
{
    static const char* const months[] = {N_("{1} January"), N_("{1} February"), N_("{1} March"),
                                         N_("{1} April"),   N_("{1} May"),      N_("{1} June"),
                                         N_("{1} July"),    N_("{1} August"),   N_("{1} September"),
                                         N_("{1} October"), N_("{1} November"), N_("{1} December")};
    // The index needs a month from 1 to 12; ParseDate passes only dates that ok() has accepted.
    return ::Format(_(months[static_cast<unsigned>(date.month()) - 1]),
                    {std::to_string(static_cast<unsigned>(date.day()))});
}

void Note(TPlanDates::TNotes& notes, std::string note)
{
    // A date typed twice in one list gives its note once.
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(std::move(note));
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // At the last part the count wraps to a huge number and substr takes the rest. A separator
        // at the end therefore gives an empty last part, and an empty text gives one empty part.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

year_month_day ParseDate(const std::string& text, int planYear, TPlanDates::TNotes* notes)
{
    const auto bad = [&](const std::string& why) {
        return TToolError::Usage(Format(_("bad date \"{1}\": {2}"), {text, why}));
    };
    // DD.MM.YYYY or DD.MM as Poles write them (a day or month of one digit
    // too), YYYY-MM-DD or MM-DD; each field plain digits.
    const bool polish = text.find('.') != std::string::npos;
    // A text that mixes both separators is split at dots only; the part that keeps its '-' then
    // fails the digit test.
    const std::vector<std::string> parts = Split(text, polish ? '.' : '-');
    const char* const form = _("expected DD.MM.YYYY, DD.MM, YYYY-MM-DD or MM-DD");
    if (parts.size() != 2 && parts.size() != 3) throw bad(form);
    for (const auto& part : parts)
        if (!AllDigits(part) || part.size() > 4) throw bad(form);
    // "7.5.2024" has day, month and year at 0, 1 and 2, and "2024-05-07" has them at 2, 1 and 0.
    // "05-07" has the month at 0 and the day at 1; its y is never used.
    const bool withYear = parts.size() == 3;
    // Where the year, month and day stand in parts.
    const std::size_t y = polish ? 2 : 0, m = polish ? 1 : parts.size() - 2, d = polish ? 0 : parts.size() - 1;
    // With dots one digit is enough, with dashes exactly two are needed: "7.5" passes, "5-7" does
    // not.
    if (polish ? parts[m].size() > 2 || parts[d].size() > 2 : parts[m].size() != 2 || parts[d].size() != 2)
        throw bad(form);
    if (withYear && parts[y].size() != 4) throw bad(_("the year needs four digits"));
    const int year = withYear ? std::stoi(parts[y]) : planYear;
    const year_month_day date{std::chrono::year{year}, month{static_cast<unsigned>(std::stoi(parts[m]))},
                              day{static_cast<unsigned>(std::stoi(parts[d]))}};
    // The range test also covers planYear itself when the text has no year. A day such as 30.02 is
    // built without complaint above and caught by ok() here.
    if (!PlanYearInRange(year) || !date.ok()) throw bad(_("no such day"));
    // A plan covers one year: a date of another year cannot be in it.
    if (year != planYear) throw bad(Format(_("not in the plan's year {1}"), {std::to_string(planYear)}));
    // 05-07 is 7 May here, 5 July to a Pole: said, never taken silently.
    if (!polish && !withYear && notes && parts[m] != parts[d]) {
        const year_month_day polishDate{date.year(), month{static_cast<unsigned>(std::stoi(parts[d]))},
                                        day{static_cast<unsigned>(std::stoi(parts[m]))}};
        // For 05-25 the swapped reading has month 25, so there is nothing to confuse and no note.
        // For 05-07 the note offers "05.07", which this function reads as 5 July.
        if (polishDate.ok())
            Note(*notes, Format(_("{1}: {2}; for {3} write {4}"),
                                    {text, DayName(date), DayName(polishDate), parts[m] + "." + parts[d]}));
    }
    return date;
}

}  // namespace

std::vector<year_month_day> TPlanDates::ParseItem(const std::string& text, int planYear, TNotes* notes)
{
    // The double dot is looked for first because single dots separate the fields of a date:
    // "30.04..2.05" becomes "30.04" and "2.05".
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos) return {ParseDate(text, planYear, notes)};
    const year_month_day first = ParseDate(text.substr(0, dots), planYear, notes);
    const year_month_day last = ParseDate(text.substr(dots + 2), planYear, notes);
    // Equal ends are allowed and give one day. The :: is needed, as the class has a Format of its
    // own.
    if (sys_days{last} < sys_days{first})
        throw TToolError::Usage(::Format(_("bad range \"{1}\": it ends before it starts"), {text}));
    std::vector<year_month_day> result;
    // Counting in sys_days carries over month ends: 30.04..2.05 gives 30 April, 1 May and 2 May.
    for (sys_days d = sys_days{first}; d <= sys_days{last}; d += days{1}) result.emplace_back(d);
    return result;
}

std::vector<year_month_day> TPlanDates::ParseList(const std::string& text, int planYear, TNotes* notes)
{
    std::vector<year_month_day> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Spaces are not trimmed and empty items are not skipped, so "7.05," throws on the empty
        // text after the comma. Days named twice stay in the result twice, in the order typed.
        const auto item = ParseItem(text.substr(start, comma - start), planYear, notes);
        result.insert(result.end(), item.begin(), item.end());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return result;
}

std::int32_t TPlanDates::DayCode(const year_month_day& date)
{
    return MakeDayCode(static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
                       static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
                       static_cast<int>(date.year()));
}

bool TPlanDates::TEntryDate::Exists() const
{
    // Asks the calendar itself, which ReadEntry does not: 30 February gives false.
    return year_month_day{year{Year}, month{Month}, day{Day}}.ok();
}

std::optional<TPlanDates::TEntryDate> TPlanDates::ReadEntry(const std::string& entry)
{
    std::int32_t code = 0;
    if (!TryStrToInt(entry, code)) return std::nullopt;
    // The program's own test: the code's text makes a valid date text.
    if (!IsValidDateText(DayCodeToText(code, '.'))) return std::nullopt;
    // Dividing by 10000 drops the last four digits, which hold the month and day, and leaves the
    // year.
    return TEntryDate{code / 10000, static_cast<unsigned>(MonthOfDayCode(code)),
                      static_cast<unsigned>(DayOfDayCode(code))};
}

std::optional<std::string> TPlanDates::EntryAsDate(const std::string& entry)
{
    const auto date = ReadEntry(entry);
    if (!date) return std::nullopt;
    // Exists() is not asked, so a code that passes ReadEntry gets its text even if the calendar
    // lacks that day.
    return Format(date->Year, date->Month, date->Day);
}

std::string TPlanDates::Format(int year, unsigned month, unsigned day)
{
    char text[32];
    // The padding gives each day one text, 2024, 5, 7 becoming 2024-05-07, so dates can be
    // compared as strings.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}
