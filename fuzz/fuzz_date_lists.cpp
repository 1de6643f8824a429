// Date lists as `new` takes them (--free, --chosen, --unchangeable) on
// arbitrary text and any plan year: either a usage error or dates that exist,
// all in the plan's year; the free days sorted without repeats; a chosen list
// read as --free reads it, less the free days its ranges pass over.
// The --free text is also taken for a stored list entry, as plans hold them.
// Input: the year and flags from the end, the --free text, then the --chosen text.

#include <chrono>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "OptionParser.h"
#include "PlanDates.h"
#include "ToolError.h"
#include "commands/NewCommand.h"
#include "uFuzzPlan.h"
#include "uPlanLimits.h"
#include "uPolishHolidays.h"

using namespace std::chrono;
using TDays = std::vector<year_month_day>;

namespace {

// The dates of `text`, or nothing when it is refused, as a usage error only.
template <typename TParse>
std::optional<TDays> Parsed(const TParse& parse)
{
    try {
        return parse();
    } catch (const TToolError& error) {
        Require(error.Status == TToolError::UsageStatus, "a bad date list is a usage error");
        return std::nullopt;
    }
}

void RequireInYear(const TDays& days, int planYear)
{
    std::set<sys_days> seen;
    for (const year_month_day& d : days) {
        Require(d.ok() && static_cast<int>(d.year()) == planYear, "every date exists and lies in the plan's year");
        // What the plan stores reads back as the same date (years of four digits,
        // the only ones a stored entry names); each date once, as a list of
        // ranges may name a day many times.
        if (planYear < 1000 || !seen.insert(sys_days{d}).second) continue;
        const auto entry = TPlanDates::ReadEntry(std::to_string(TPlanDates::DayCode(d)));
        Require(entry && entry->Exists() && entry->Year == planYear && entry->Month == unsigned(d.month()) &&
                    entry->Day == unsigned(d.day()),
                "a date's day code reads back as the date");
        const std::string typed = TPlanDates::Format(entry->Year, entry->Month, entry->Day);
        Require(TPlanDates::ParseItem(typed, planYear) == TDays{d}, "a date's own text parses to it");
    }
}

bool IsSortedUnique(const TDays& days)
{
    for (std::size_t i = 1; i < days.size(); ++i)
        if (!(days[i - 1] < days[i])) return false;
    return true;
}

void CheckFreeDays(const std::string& freeText, bool holidays, bool weekends, int planYear, TDays& free)
{
    std::vector<std::string> args;
    if (!freeText.empty()) args.push_back("--free=" + freeText);
    // Both are free unless told otherwise.
    if (!holidays) args.push_back("--no-polish-holidays");
    if (!weekends) args.push_back("--work-weekends");
    const TParsedArgs parsed = TOptionParser::Parse(args, TNewCommand::YearAndFreeDayOptions());
    const auto listed = freeText.empty() ? std::optional<TDays>(TDays{})
                                         : Parsed([&] { return TPlanDates::ParseList(freeText, planYear); });
    const auto all = Parsed([&] { return TNewCommand::FreeDays(parsed, planYear); });
    Require(listed.has_value() == all.has_value(), "the free days are refused just when their list is");
    if (!all) return;
    free = *all;
    RequireInYear(free, planYear);
    Require(IsSortedUnique(free), "the free days are in date order without repeats");
    const auto holds = [&](const year_month_day& d) { return std::binary_search(free.begin(), free.end(), d); };
    for (const year_month_day& d : *listed) Require(holds(d), "every listed free day is free");
    if (holidays) {
        const TDays ofTheYear = TPolishHolidays::Of(planYear);
        const year_month_day easter = TPolishHolidays::EasterSunday(planYear);
        Require(easter.ok() && static_cast<int>(easter.year()) == planYear &&
                    year_month_day{easter.year(), March, day{22}} <= easter &&
                    easter <= year_month_day{easter.year(), April, day{25}} && weekday{sys_days{easter}} == Sunday,
                "Easter is a Sunday from 22 March to 25 April");
        for (const year_month_day& d : ofTheYear) Require(holds(d), "every holiday is free");
    }
    if (weekends) {
        for (sys_days d{year_month_day{year{planYear}, January, day{1}}};
             d <= sys_days{year_month_day{year{planYear}, December, day{31}}}; d += days{1})
            if (weekday{d} == Saturday || weekday{d} == Sunday) Require(holds(year_month_day{d}), "every weekend day is free");
    }
}

void CheckChosen(const std::string& chosenText, int planYear, const TDays& free)
{
    const auto listed = Parsed([&] { return TPlanDates::ParseList(chosenText, planYear); });
    const auto chosen = Parsed([&] { return TNewCommand::DaysOf({chosenText}, planYear, free); });
    Require(listed.has_value() == chosen.has_value(), "a chosen list is refused just when --free would refuse it");
    if (!chosen) return;
    RequireInYear(*chosen, planYear);
    Require(std::is_sorted(chosen->begin(), chosen->end()), "the chosen days are in date order");
    std::map<sys_days, std::size_t> inList, inChosen;
    for (const year_month_day& d : *listed) ++inList[sys_days{d}];
    for (const year_month_day& d : *chosen) ++inChosen[sys_days{d}];
    for (const auto& [d, count] : inChosen) Require(count <= inList[d], "every chosen day is listed as often");
    for (const auto& [d, count] : inList) {
        const bool isFree = std::binary_search(free.begin(), free.end(), year_month_day{d});
        Require(isFree || inChosen[d] == count, "a listed working day is chosen as often as listed");
    }
}

// A stored list entry that the program reads as a day code: the month and
// day it names lie in their ranges, the year has four digits.
void CheckEntry(const std::string& entry)
{
    const auto date = TPlanDates::ReadEntry(entry);
    const auto text = TPlanDates::EntryAsDate(entry);
    Require(date.has_value() == text.has_value(), "an entry is a date just when it has a date's text");
    if (!date) return;
    Require(date->Year >= 1000 && date->Year <= 9999 && date->Month >= 1 && date->Month <= 12 && date->Day >= 1 &&
                date->Day <= 31,
            "an entry's date lies in the ranges of a day code");
    Require(*text == TPlanDates::Format(date->Year, date->Month, date->Day), "an entry's text is its date's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int planYear = in.ConsumeIntegralInRange<int>(MinPlanYear, MaxPlanYear);
    const auto flags = in.ConsumeIntegral<std::uint8_t>();
    const std::string freeText = in.ConsumeRandomLengthString(512);
    const std::string chosenText = in.ConsumeRemainingBytesAsString();
    TDays free;
    CheckFreeDays(freeText, (flags & 1) != 0, (flags & 2) != 0, planYear, free);
    CheckChosen(chosenText, planYear, free);
    CheckEntry(freeText);
    return 0;
}
