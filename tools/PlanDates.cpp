#include "PlanDates.h"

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
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

year_month_day ParseDate(const std::string& text, int planYear)
{
    const auto bad = [&](const std::string& why) {
        return TToolError::Usage(Format(_("bad date \"{1}\": {2}"), {text, why}));
    };
    // YYYY-MM-DD or MM-DD; each field plain digits.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dash = text.find('-', start);
        parts.push_back(text.substr(start, dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    const char* const form = _("expected YYYY-MM-DD or MM-DD");
    if (parts.size() != 2 && parts.size() != 3) throw bad(form);
    for (const auto& part : parts)
        if (!AllDigits(part) || part.size() > 4) throw bad(form);
    const std::size_t m = parts.size() - 2;
    if (parts[m].size() != 2 || parts[m + 1].size() != 2) throw bad(form);
    const int y = parts.size() == 3 ? std::stoi(parts[0]) : planYear;
    if (parts.size() == 3 && parts[0].size() != 4) throw bad(_("the year needs four digits"));
    const year_month_day date{year{y}, month{static_cast<unsigned>(std::stoi(parts[m]))},
                              day{static_cast<unsigned>(std::stoi(parts[m + 1]))}};
    if (!PlanYearInRange(y) || !date.ok()) throw bad(_("no such day"));
    // A plan covers one year: a date of another year cannot be in it.
    if (y != planYear) throw bad(Format(_("not in the plan's year {1}"), {std::to_string(planYear)}));
    return date;
}

}  // namespace

std::vector<year_month_day> TPlanDates::ParseItem(const std::string& text, int planYear)
{
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos) return {ParseDate(text, planYear)};
    const year_month_day first = ParseDate(text.substr(0, dots), planYear);
    const year_month_day last = ParseDate(text.substr(dots + 2), planYear);
    if (sys_days{last} < sys_days{first})
        throw TToolError::Usage(::Format(_("bad range \"{1}\": it ends before it starts"), {text}));
    std::vector<year_month_day> result;
    for (sys_days d = sys_days{first}; d <= sys_days{last}; d += days{1}) result.emplace_back(d);
    return result;
}

std::vector<year_month_day> TPlanDates::ParseList(const std::string& text, int planYear)
{
    std::vector<year_month_day> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const auto item = ParseItem(text.substr(start, comma - start), planYear);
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
    return year_month_day{year{Year}, month{Month}, day{Day}}.ok();
}

std::optional<TPlanDates::TEntryDate> TPlanDates::ReadEntry(const std::string& entry)
{
    std::int32_t code = 0;
    if (!TryStrToInt(entry, code)) return std::nullopt;
    // The program's own test: the code's text makes a valid date text.
    if (!IsValidDateText(DayCodeToText(code, '.'))) return std::nullopt;
    return TEntryDate{code / 10000, static_cast<unsigned>(MonthOfDayCode(code)),
                      static_cast<unsigned>(DayOfDayCode(code))};
}

std::optional<std::string> TPlanDates::EntryAsDate(const std::string& entry)
{
    const auto date = ReadEntry(entry);
    if (!date) return std::nullopt;
    return Format(date->Year, date->Month, date->Day);
}

std::string TPlanDates::Format(int year, unsigned month, unsigned day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}
