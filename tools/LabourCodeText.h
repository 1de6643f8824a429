#pragma once
// The labour-code findings of a plan in the tool's words, for every command
// that shows them: each line names its article. A finding informs; it never
// changes a command's exit status.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uLabourCode.h"

class TWorkingWithSingleXML;

class TLabourCodeText {
public:
    // The findings of a plan as the editing window lays it out; none where the
    // window could not lay it out (an entry that is not a day number, a year
    // outside 1..9999).
    static std::optional<TLabourCodeFindings> Of(const TWorkingWithSingleXML& plan);

    struct TLine {
        std::string Label;  // the article
        std::string Text;
    };
    // Every finding, for show.
    static std::vector<TLine> Lines(const TLabourCodeFindings& findings, std::int64_t daysCarried);

    // Only what the employee may want to act on, for check: no 14-day rest
    // although days are chosen, carried-over days not taken by 30 September,
    // fewer than 4 days on demand left.
    static std::vector<std::string> Notes(const TLabourCodeFindings& findings, std::int64_t daysCarried);

    // For new and new-batch with the Polish holidays: the year's holidays on a
    // Saturday and what to do about them; "" when there are none.
    static std::string SaturdayHolidaysNote(int year);

    // YYYY-MM-DD, as the tool writes dates everywhere.
    static std::string Date(const std::chrono::year_month_day& date);
};
