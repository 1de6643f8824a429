/*
 * Checks dates kept as one decimal number, year, month and day in the form YYYYMMDD, and their
 * text form. Codes are built and split by digits, with no calendar behind them, so 30 February
 * passes. What does not fit gives an empty text or the number 1 rather than an error.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "uDayCodes.h"

TEST(DayCodes, MakeDayCode)
{
    // The sum is year * 10000 + month * 100 + day: 20090000 + 300 + 15. Nothing is checked, so a
    // day of -1 simply gives -1.
    EXPECT_EQ(MakeDayCode(15, 3, 2009), 20090315);
    EXPECT_EQ(MakeDayCode(31, 12, 9999), 99991231);
    EXPECT_EQ(MakeDayCode(0, 0, 0), 0);
    EXPECT_EQ(MakeDayCode(-1, 0, 0), -1);
}

TEST(DayCodes, DayCodeToText)
{
    // What counts is that the number has eight characters, the sign included. -1234567 has eight
    // and is cut into "-123", "45" and "67", while 9990101 has seven and gives "".
    const struct {
        std::int32_t code;
        char separator;
        std::string text;
    } cases[] = {
        {20090315, '.', "15.03.2009"}, {20090315, '-', "15-03-2009"}, {20090315, '/', "15/03/2009"},
        {9990101, '.', ""},            {123456789, '.', ""},          {0, '.', ""},
        {-1234567, '.', "67.45.-123"},
    };
    for (const auto& c : cases) EXPECT_EQ(DayCodeToText(c.code, c.separator), c.text) << c.code;
}

TEST(DayCodes, IsValidDateText)
{
    // The day may go up to 31 in any month, and the separators may be any character, as the 'x'
    // shows.
    for (const char* valid : {"31.02.2009", "15/03/2009", "15x03x2009", "01.01.1000", "31.12.9999"})
        EXPECT_TRUE(IsValidDateText(valid)) << valid;
    for (const char* invalid : {"5.03.2009", "15.03.0999", "15.13.2009", "00.03.2009", "32.03.2009",
                                "15.03.20a9", "15.00.2009", "", "15.03.20091", "67.45.-123", " 5.03.2009"})
        EXPECT_FALSE(IsValidDateText(invalid)) << invalid;
}

TEST(DayCodes, DayAndMonthOfDayCode)
{
    // One bad part resets both: 20090532 has a valid month 5, but its day 32 makes day and month
    // 1.
    const struct {
        std::int32_t code, day, month;
    } cases[] = {
        {20090315, 15, 3}, {20090230, 30, 2}, {20091231, 31, 12}, {10000101, 1, 1},
        {20091301, 1, 1},  {20090500, 1, 1},  {20090532, 1, 1},  {-1234567, 1, 1},
        {9990101, 1, 1},   {123456789, 1, 1}, {0, 1, 1},         {2147483647, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayOfDayCode(c.code), c.day) << c.code;
        EXPECT_EQ(MonthOfDayCode(c.code), c.month) << c.code;
    }
}

TEST(DayCodes, IsNotBlank)
{
    EXPECT_FALSE(IsNotBlank(""));
    EXPECT_FALSE(IsNotBlank("    "));
    EXPECT_FALSE(IsNotBlank("\t\r\n \x01"));
    EXPECT_FALSE(IsNotBlank(std::string("\0 \0", 3)));
    EXPECT_TRUE(IsNotBlank("  a  "));
    EXPECT_TRUE(IsNotBlank(std::string(256, 'x')));
    EXPECT_TRUE(IsNotBlank("\xA5"));  // a letter of code page 1250
}

TEST(DayCodes, DateTextTakesTheSeparatorOfTheLocale)
{
    // The C locale's date format is "%m/%d/%y". (No other locale is
    // installed on the build machines, so this is the one that can be relied on.)
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    EXPECT_EQ(DateSeparator(), '/');
    EXPECT_EQ(DayCodeToText(20090315), "15/03/2009");
    EXPECT_EQ(DayCodeToText(9990101), "");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_TIME, saved.c_str());
}
