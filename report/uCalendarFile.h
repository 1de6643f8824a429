#pragma once
// iCalendar (RFC 5545) files of chosen days: one all-day event per continuous
// period per employee, written by libical. A period's UID is made of the
// employee, the year and the period's number in the year, and SEQUENCE is the
// plan's counter, so that importing a newer file updates the events (a period
// moved is the same event, later in the sequence) instead of doubling them.
// A plan that lost periods leaves its old last events behind: an import
// cannot remove what the file no longer names (a subscribed calendar can).

#include <ctime>
#include <string>
#include <vector>

#include "uPlanYear.h"

class TCalendarFile {
public:
    // `stamp` becomes every event's DTSTAMP. For HR, `markNotHandedIn`
    // makes the events of a plan its employee never saved tentative.
    static std::string Write(const std::vector<TPlanYear>& plans, std::time_t stamp, bool markNotHandedIn = false);

    // "Urlop: Anna Kowalska"
    static std::string Summary(const TPlanYear& plan);
    // "urlop-0042-2027-2@wakanto": the second period of 2027 of 0042.
    static std::string Uid(const TPlanYear& plan, std::size_t period);
};
