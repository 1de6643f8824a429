/*
 * Turns leave plans into one iCalendar text through libical. Write takes each plan's stretches
 * from Periods and makes an all-day event of each, with a UID from the employee, the year and the
 * stretch's place in that year. Events are filled first and then handed to the calendar component,
 * which owns them and is freed on return.
 */
#include "uCalendarFile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <libical/ical.h>

using namespace std::chrono;

namespace {

icaltimetype DateOf(const year_month_day& d)
{
    // The null date is already marked as a date without a time, which makes the events all-day
    // ones; only year, month and day are filled in.
    icaltimetype t = icaltime_null_date();
    t.year = static_cast<int>(d.year());
    t.month = static_cast<int>(static_cast<unsigned>(d.month()));
    t.day = static_cast<int>(static_cast<unsigned>(d.day()));
    return t;
}

// Letters, digits and '-' as they are, every other byte as _XX.
std::string UidPart(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Without the unsigned cast a byte above 127 could print as a long negative value and not
        // fit `hex`. The UTF-8 letter "ł" becomes _C5_82, and "_" itself becomes _5F, so different
        // texts keep different parts.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02X", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::string TCalendarFile::Summary(const TPlanYear& plan)
{
    std::string who = plan.Name;
    if (!plan.Surname.empty()) who += (who.empty() ? "" : " ") + plan.Surname;
    return who.empty() ? "Urlop" : "Urlop: " + who;
}

std::string TCalendarFile::Uid(const TPlanYear& plan, std::size_t period)
{
    // Without an id the name is what tells two employees apart.
    const std::string who = !plan.IdEmployee.empty() ? plan.IdEmployee : plan.Name + " " + plan.Surname;
    // `period` counts from 0 and is written from 1: the first stretch of id A7 in 2025 is
    // urlop-A7-2025-1@wakanto.
    return "urlop-" + UidPart(who) + "-" + std::to_string(plan.Year) + "-" + std::to_string(period + 1) + "@wakanto";
}

std::string TCalendarFile::Write(const std::vector<TPlanYear>& plans, std::time_t stamp, bool markNotHandedIn)
{
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> calendar(icalcomponent_new_vcalendar(),
                                                                           icalcomponent_free);
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Wakanto//wakanto-plan//PL"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype dtstamp = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    for (const TPlanYear& plan : plans) {
        const auto periods = plan.Periods();
        for (std::size_t i = 0; i < periods.size(); ++i) {
            const TPlanYear::TPeriod& period = periods[i];
            icalcomponent* event = icalcomponent_new_vevent();
            icalcomponent_add_property(event, icalproperty_new_uid(Uid(plan, i).c_str()));
            icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
            icalcomponent_add_property(event, icalproperty_new_dtstart(DateOf(period.First)));
            // The end of an all-day event is the day after its last day.
            icalcomponent_add_property(event,
                                       icalproperty_new_dtend(DateOf(year_month_day{sys_days{period.Last} + days{1}})));
            icalcomponent_add_property(event, icalproperty_new_summary(Summary(plan).c_str()));
            // SEQUENCE may not be negative in iCalendar, so a counter below 0 is written as 0.
            icalcomponent_add_property(event, icalproperty_new_sequence(plan.Counter < 0 ? 0 : plan.Counter));
            icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
            // HR's own days, not yet the employee's choice.
            if (markNotHandedIn && !plan.HandedIn()) {
                icalcomponent_add_property(event, icalproperty_new_status(ICAL_STATUS_TENTATIVE));
                icalcomponent_add_property(event, icalproperty_new_description("Plan nie oddany"));
            }
            // Ownership of `event` passes to the calendar here, so it must not be freed
            // separately.
            icalcomponent_add_component(calendar.get(), event);
        }
    }
    // The _r form returns memory the caller must free, so the text is copied before the free; a
    // null result gives an empty string.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string result = text != nullptr ? text : "";
    std::free(text);
    return result;
}
