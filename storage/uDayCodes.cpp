/*
 * Packs dates into YYYYMMDD integers and takes them apart again by way of text. The day and month
 * getters format with a fixed '.', so the locale's separator plays no part in them. A day is not
 * checked against its month: 31.02.2024 passes.
 */
#include "uDayCodes.h"


namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int TwoDigits(const std::string& t, std::size_t at)
{
    return (t[at] - '0') * 10 + (t[at + 1] - '0');
}

}  // namespace

std::int32_t MakeDayCode(std::int32_t day, std::int32_t month, std::int32_t year)
{
    // Widened before multiplying, since a large year times 10000 overflows 32 bits.
    const std::int64_t code = std::int64_t{year} * 10000 + std::int64_t{month} * 100 + day;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(code));
}

std::string DayCodeToText(std::int32_t code, char separator)
{
    const std::string digits = std::to_string(code);
    // A minus sign counts too: -1234567 gets through as "67.45.-123", which IsValidDateText then
    // rejects.
    if (digits.size() != 8) return {};
    return digits.substr(6, 2) + separator + digits.substr(4, 2) + separator + digits.substr(0, 4);
}

std::string DayCodeToText(std::int32_t code)
{
    return DayCodeToText(code, DateSeparator());
}

bool IsValidDateText(const std::string& t)
{
    if (t.size() != 10) return false;
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!IsDigit(t[i])) return false;
    const int year = TwoDigits(t, 6) * 100 + TwoDigits(t, 8);
    const int month = TwoDigits(t, 3);
    const int day = TwoDigits(t, 0);
    return year >= 1000 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::int32_t DayOfDayCode(std::int32_t code)
{
    const std::string t = DayCodeToText(code, '.');
    return IsValidDateText(t) ? TwoDigits(t, 0) : 1;
}

std::int32_t MonthOfDayCode(std::int32_t code)
{
    const std::string t = DayCodeToText(code, '.');
    return IsValidDateText(t) ? TwoDigits(t, 3) : 1;
}

bool IsNotBlank(const std::string& text)
{
    // Unsigned, so that bytes above 127 (UTF-8) count as text instead of going negative.
    for (unsigned char c : text)
        if (c > 32) return true;
    return false;
}
