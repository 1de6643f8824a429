/*
 * Checks the dates that TPolishHolidays works out for a year against known ones. Easter Sunday is
 * tried by itself first, because the movable feasts hang on it. The list for a year is then turned
 * into texts, so that one comparison covers its dates, their order and its length, and so that the
 * years in which a holiday was added can be looked up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "uPolishHolidays.h"

using namespace std::chrono;

namespace {

std::vector<std::string> Dates(int y)
{
    std::vector<std::string> out;
    for (const auto& d : TPolishHolidays::Of(y)) {
        char text[32];
        // Month and day are padded to two figures, so expected dates read 2026-01-06. The
        // remainder by 100 keeps each at two figures at most.
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                      static_cast<unsigned>(d.month()) % 100, static_cast<unsigned>(d.day()) % 100);
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(PolishHolidays, EasterSundayOnKnownYears)
{
    // Includes 22 March (2285) and 25 April (2038), the earliest and latest dates Easter can have.
    const struct {
        int year;
        unsigned month, day;
    } cases[] = {{2000, 4, 23}, {2008, 3, 23}, {2011, 4, 24}, {2019, 4, 21}, {2024, 3, 31},
                 {2025, 4, 20}, {2026, 4, 5},  {2027, 3, 28}, {2038, 4, 25}, {2285, 3, 22}};
    for (const auto& c : cases)
        EXPECT_EQ(TPolishHolidays::EasterSunday(c.year), (year_month_day{year{c.year}, month{c.month}, day{c.day}}))
            << c.year;
}

TEST(PolishHolidays, TheWholeYear2026)
{
    EXPECT_EQ(Dates(2026), (std::vector<std::string>{"2026-01-01", "2026-01-06", "2026-04-05", "2026-04-06",
                                                     "2026-05-01", "2026-05-03", "2026-05-24", "2026-06-04",
                                                     "2026-08-15", "2026-11-01", "2026-11-11", "2026-12-24",
                                                     "2026-12-25", "2026-12-26"}));
}

TEST(PolishHolidays, SixthOfJanuaryFrom2011AndChristmasEveFrom2025)
{
    const auto has = [](int y, const std::string& date) {
        const auto dates = Dates(y);
        return std::find(dates.begin(), dates.end(), date) != dates.end();
    };
    // Each added holiday is tried in the last year without it and the first year with it.
    EXPECT_FALSE(has(2010, "2010-01-06"));
    EXPECT_TRUE(has(2011, "2011-01-06"));
    EXPECT_FALSE(has(2024, "2024-12-24"));
    EXPECT_TRUE(has(2025, "2025-12-24"));
}
