#pragma once
// Day codes (YYYYMMDD as one integer) and the date texts made from them.

#include <cstdint>
#include <string>

// year * 10000 + month * 100 + day, unchecked (wrapping at 32 bits).
std::int32_t MakeDayCode(std::int32_t day, std::int32_t month, std::int32_t year);

// "DD.MM.YYYY" with the given separator, or "" when the code's decimal text
// does not have exactly eight characters.
std::string DayCodeToText(std::int32_t code, char separator);
std::string DayCodeToText(std::int32_t code);  // with the user's date separator

// Ten characters: two digits of a day 1..31, any character, two digits of a
// month 1..12, any character, four digits of a year >= 1000.
bool IsValidDateText(const std::string& text);

// The day and the month of a valid code; 1 for any other code.
std::int32_t DayOfDayCode(std::int32_t code);
std::int32_t MonthOfDayCode(std::int32_t code);

// True when something other than blanks and control characters (0..32) remains.
bool IsNotBlank(const std::string& text);

// The date separator of the user's locale (LC_TIME), one character.
char DateSeparator();
