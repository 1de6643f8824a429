#pragma once
// iCalendar (RFC 5545) files of chosen days: one all-day event per continuous
// period per employee, written by libical. A period's UID is made of the
// employee and the period's first day, so that importing a newer file updates
// the events instead of doubling them; SEQUENCE is the plan's counter.

#include <ctime>
#include <string>
#include <vector>

#include "uPlanYear.h"

class TCalendarFile {
public:
    // `stamp` becomes every event's DTSTAMP.
    static std::string Write(const std::vector<TPlanYear>& plans, std::time_t stamp);

    // "Urlop: Anna Kowalska"
    static std::string Summary(const TPlanYear& plan);
    static std::string Uid(const TPlanYear& plan, const TPlanYear::TPeriod& period);
};
