#pragma once
// The public holidays of Poland, as the law stands since 2025: the fixed
// days, Easter and the days that move with it. 6 January counts from 2011,
// 24 December from 2025.

#include <chrono>
#include <vector>

class TPolishHolidays {
public:
    static std::chrono::year_month_day EasterSunday(int year);

    // In date order.
    static std::vector<std::chrono::year_month_day> Of(int year);
};
