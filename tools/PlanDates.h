#pragma once
// Dates as people type them (24.12.2027, 2027-12-24, ranges 20.12..31.12, or
// 24.12 and 12-24 in the plan's year) and the day codes that plans store.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TPlanDates {
public:
    // What a month-day date that reads as another day the Polish way (05-07)
    // was taken as, one note each, to be shown.
    using TNotes = std::vector<std::string>;

    // One item of a date list: a date or an inclusive range of dates, in a
    // year in PlanYearInRange. A date without a year is in `planYear`. Throws a usage TToolError for a date
    // that does not exist or a range that runs backwards.
    static std::vector<std::chrono::year_month_day> ParseItem(const std::string& text, int planYear,
                                                              TNotes* notes = nullptr);

    // Comma-separated items.
    static std::vector<std::chrono::year_month_day> ParseList(const std::string& text, int planYear,
                                                              TNotes* notes = nullptr);

    static std::int32_t DayCode(const std::chrono::year_month_day& date);

    // The date a stored list entry names, when it is a day code that the
    // program reads as itself: eight digits, month 1..12, day 1..31 (which may
    // lie past the month's end, like 31 April).
    struct TEntryDate {
        int Year;
        unsigned Month;
        unsigned Day;
        bool Exists() const;
    };
    static std::optional<TEntryDate> ReadEntry(const std::string& entry);

    // "2027-04-31" for an entry that is a day code, else nothing.
    static std::optional<std::string> EntryAsDate(const std::string& entry);

    static std::string Format(int year, unsigned month, unsigned day);
};
