/*
 * Puts labour-code findings into translated sentences and keeps no state between calls. Of() turns
 * a plan into findings; a caller hands these, with the number of days carried over, to Lines() for
 * the full account or to Notes() for what calls for action. Both let ngettext choose the plural
 * form first and have Format() fill in the numbered places afterwards. SaturdayHolidaysNote()
 * stands apart: it needs a year and no plan, and looks through that year's holidays itself.
 */
#include "LabourCodeText.h"

#include "PlanDates.h"
#include "uPolishHolidays.h"
#include "Translate.h"
#include "UWorkingWithSimpleXml.h"
#include "uPlanYear.h"

using namespace std::chrono;

namespace {

// The separator goes before each date but the first, so two dates read "2026-08-15, 2026-12-26"
// and an empty list gives "".
std::string DateList(const std::vector<year_month_day>& dates)
{
    std::string text;
    for (const auto& d : dates) text += (text.empty() ? "" : ", ") + TLabourCodeText::Date(d);
    return text;
}

// ngettext takes its count as unsigned long. The count picks the plural form only; the number
// shown is printed from LongestRestDays itself.
unsigned long RestDays(const TLabourCodeFindings& f)
{
    return static_cast<unsigned long>(f.LongestRestDays);
}

// `pattern` (already translated) takes the days, the first and the last day.
std::string Rest(const TLabourCodeFindings& f, const char* pattern)
{
    // The order matches the patterns: {1} days, {2} first day, {3} last day. Both callers leave
    // out a rest of 0 days before they come here, so there is a first and a last day to print.
    return Format(pattern, {std::to_string(f.LongestRestDays), TLabourCodeText::Date(f.LongestRestFrom),
                            TLabourCodeText::Date(f.LongestRestTo)});
}

}  // namespace

std::string TLabourCodeText::Date(const year_month_day& date)
{
    // The chrono types convert to plain numbers only by an explicit cast: the year to int, month
    // and day to unsigned.
    return TPlanDates::Format(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                              static_cast<unsigned>(date.day()));
}

std::optional<TLabourCodeFindings> TLabourCodeText::Of(const TWorkingWithSingleXML& plan)
{
    const TPlanYearRead read = TPlanYear::FromPlan(plan);
    // A plan that gives no year has no findings at all, so callers must test the result before
    // passing it to Lines() or Notes().
    if (!read.Year) return std::nullopt;
    return CheckLabourCode(read.Year->LeaveYear());
}

// Gives five lines in a fixed order, and a sixth on weekends only when they were assumed free.
// Whether the carried-over days are covered is read from the findings and not worked out from
// `daysCarried`, so both must come from the same plan or the sentence contradicts its own numbers.
std::vector<TLabourCodeText::TLine> TLabourCodeText::Lines(const TLabourCodeFindings& f, std::int64_t daysCarried)
{
    std::vector<TLine> lines;
    std::string rest;
    // Zero days is tested first: such a plan also lacks a rest of 14 days, and would otherwise be
    // shown as a rest of 0 days with two dates that mean nothing.
    if (f.LongestRestDays == 0) rest = _("no vacation day chosen yet");
    else if (f.RestOf14Days)
        rest = Rest(f, ::ngettext("longest rest {1} day ({2}..{3}): meets the 14 days in a row",
                                  "longest rest {1} days ({2}..{3}): meets the 14 days in a row", RestDays(f)));
    else
        rest = Rest(f, ::ngettext("longest rest {1} day ({2}..{3}): at least 14 days in a row are required",
                                  "longest rest {1} days ({2}..{3}): at least 14 days in a row are required",
                                  RestDays(f)));
    lines.push_back({_("Art. 162"), rest});

    // The plural follows the days carried over, {2}, not the days chosen, {1}: 3 chosen and 1
    // carried over reads "chosen by 30 September: 3, for 1 day carried over: enough".
    const auto carried = static_cast<unsigned long>(daysCarried);
    lines.push_back(
        {_("Art. 168"),
         Format(f.CarriedOverCovered
                    ? ::ngettext("chosen by 30 September: {1}, for {2} day carried over: enough",
                                 "chosen by 30 September: {1}, for {2} days carried over: enough", carried)
                    : ::ngettext("chosen by 30 September: {1}, for {2} day carried over: too few",
                                 "chosen by 30 September: {1}, for {2} days carried over: too few", carried),
                {std::to_string(f.ChosenByEndOfSeptember), std::to_string(daysCarried)})});
    lines.push_back({_("Art. 167²"), Format(_("{1} of the 4 days of leave on demand left"),
                                            {std::to_string(f.DaysOnDemandLeft)})});
    // No holiday has a sentence of its own, as the plural pattern would leave an empty place at
    // {1}. The std::string around it gives both branches of the choice one type.
    lines.push_back({_("Art. 130 § 2"),
                     f.SaturdayHolidays.empty()
                         ? std::string(_("no public holiday falls on a Saturday"))
                         : Format(::ngettext("public holiday on a Saturday: {1}; the employer sets another day "
                                             "off for it",
                                             "public holidays on a Saturday: {1}; the employer sets another day "
                                             "off for each",
                                             f.SaturdayHolidays.size()),
                                  {DateList(f.SaturdayHolidays)})});
    // Each bridge day is a translated phrase with its own plural, joined afterwards, since one
    // sentence could not agree with several counts. A GainDays of 4 on 2026-01-02 reads
    // "2026-01-02 gives 4 days off".
    std::string bridges;
    for (const TBridgeDay& b : f.BridgeDays) {
        const auto gain = static_cast<unsigned long>(b.GainDays);
        bridges += (bridges.empty() ? "" : ", ") +
                   Format(::ngettext("{1} gives {2} day off", "{1} gives {2} days off", gain),
                          {Date(b.Date), std::to_string(gain)});
    }
    lines.push_back({_("Bridge days"), bridges.empty() ? std::string(_("none")) : bridges});
    // Tells the reader that the results above rest on an assumption; where the plan lists its
    // weekends there is nothing to tell.
    if (f.WeekendsAssumedFree)
        lines.push_back({_("Weekends"), _("taken as free: the plan lists no Saturday or Sunday among its free days")});
    return lines;
}

// The three tests are independent, so the result holds from none to three notes, in the order of
// the tests; an empty list means there is nothing to act on.
std::vector<std::string> TLabourCodeText::Notes(const TLabourCodeFindings& f, std::int64_t daysCarried)
{
    std::vector<std::string> notes;
    // A longest rest of 9 days gives this note; 14 in a row gives none, and neither does 0, which
    // Lines() words as "no vacation day chosen yet".
    if (f.LongestRestDays > 0 && !f.RestOf14Days)
        notes.push_back(Rest(f, ::ngettext("Art. 162: the longest rest is {1} day ({2}..{3}); where leave is split, "
                                           "one part lasts at least 14 days in a row",
                                           "Art. 162: the longest rest is {1} days ({2}..{3}); where leave is split, "
                                           "one part lasts at least 14 days in a row",
                                           RestDays(f))));
    if (!f.CarriedOverCovered)
        notes.push_back(Format(::ngettext("Art. 168: chosen by 30 September: {1}, fewer than the {2} day carried "
                                          "over, which is to be taken by then",
                                          "Art. 168: chosen by 30 September: {1}, fewer than the {2} days carried "
                                          "over, which are to be taken by then",
                                          static_cast<unsigned long>(daysCarried)),
                               {std::to_string(f.ChosenByEndOfSeptember), std::to_string(daysCarried)}));
    // With all 4 days left there is no note; it appears from 3 downwards, while Lines() shows the
    // count in either case.
    if (f.DaysOnDemandLeft < 4)
        notes.push_back(Format(_("Art. 167²: only {1} of the 4 days of leave on demand left; they come out of the "
                                 "days due"),
                               {std::to_string(f.DaysOnDemandLeft)}));
    return notes;
}

std::string TLabourCodeText::SaturdayHolidaysNote(int year)
{
    std::vector<year_month_day> saturdays;
    // sys_days turns the calendar date into a count of days, from which the weekday follows:
    // 2026-08-15 comes out as a Saturday and is kept.
    for (const auto& d : TPolishHolidays::Of(year))
        if (weekday{sys_days{d}} == Saturday) saturdays.push_back(d);
    if (saturdays.empty()) return "";
    return Format(::ngettext("the public holiday {1} falls on a Saturday: the employer sets another day off for it "
                             "(Art. 130 § 2); give it with --free",
                             "the public holidays {1} fall on a Saturday: the employer sets another day off for each "
                             "(Art. 130 § 2); give them with --free",
                             saturdays.size()),
                  {DateList(saturdays)});
}
