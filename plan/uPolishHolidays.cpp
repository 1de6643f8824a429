/*
 * Finds Easter Sunday by integer arithmetic alone, then builds a year's holidays from fixed dates
 * and fixed distances from Easter.
 */
#include "uPolishHolidays.h"

#include <algorithm>

using namespace std::chrono;

year_month_day TPolishHolidays::EasterSunday(int y)
{
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2024, h is 4 and l is (32 + 0 + 12 - 4 - 0) % 7 = 5; m is 0, so n is 123. Then 123 / 31
    // = 3 and 123 % 31 + 1 = 31 give 31 March.
    const int n = h + l - 7 * m + 114;
    return year_month_day{year{y}, month{static_cast<unsigned>(n / 31)}, day{static_cast<unsigned>(n % 31 + 1)}};
}

std::vector<year_month_day> TPolishHolidays::Of(int y)
{
    const auto on = [y](unsigned m, unsigned d) { return year_month_day{year{y}, month{m}, day{d}}; };
    const sys_days easter{EasterSunday(y)};
    std::vector<year_month_day> days = {
        on(1, 1),
        year_month_day{easter},
        year_month_day{easter + std::chrono::days{1}},   // Easter Monday
        on(5, 1),
        on(5, 3),
        year_month_day{easter + std::chrono::days{49}},  // Pentecost
        year_month_day{easter + std::chrono::days{60}},  // Corpus Christi
        on(8, 15),
        on(11, 1),
        on(11, 11),
        on(12, 25),
        on(12, 26),
    };
    if (y >= 2011) days.push_back(on(1, 6));
    if (y >= 2025) days.push_back(on(12, 24));
    // Needed for the promised date order: 6 January and 24 December are appended last, and the
    // movable days shift among the fixed ones.
    std::sort(days.begin(), days.end());
    return days;
}
