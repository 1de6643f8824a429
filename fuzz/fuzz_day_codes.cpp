// The day-code functions on arbitrary integers and texts against a plain
// model of their rules.

#include <cstddef>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "uDayCodes.h"
#include "uFuzzPlan.h"

namespace {

// Digits are required at positions 0-1, 3-4 and 6-9. The characters at 2 and 5 are not looked at,
// so any separator passes, and month lengths are not checked: "31.02.2024" counts as valid.
bool ModelIsValidDateText(const std::string& t)
{
    if (t.size() != 10) return false;
    int fields[3] = {0, 0, 0};  // day, month, year
    const std::size_t starts[3] = {0, 3, 6};
    const std::size_t lengths[3] = {2, 2, 4};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            fields[f] = fields[f] * 10 + (t[i] - '0');
        }
    }
    return fields[2] >= 1000 && fields[1] >= 1 && fields[1] <= 12 && fields[0] >= 1 && fields[0] <= 31;
}

// 20240315 splits into day 15 and month 3. A negative code fails the lower bound.
bool IsDayCodeOfADate(std::int32_t code)
{
    const std::int32_t day = code % 100;
    const std::int32_t month = code / 100 % 100;
    return code >= 10000000 && code <= 99999999 && day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

void CheckCode(std::int32_t code, char separator)
{
    // The minus sign counts as a character: -1234567 has eight, so with '.' the expected text is
    // "67.45.-123".
    const std::string digits = std::to_string(code);
    const std::string text = DayCodeToText(code, separator);
    if (digits.size() == 8) {
        Require(text == digits.substr(6, 2) + separator + digits.substr(4, 2) + separator + digits.substr(0, 4),
                "date text of an eight-character code");
    } else {
        Require(text.empty(), "no date text for a code of another length");
    }
    // For a code that is no date, both functions must return 1.
    const bool date = IsDayCodeOfADate(code);
    Require(DayOfDayCode(code) == (date ? code % 100 : 1), "day of a code");
    Require(MonthOfDayCode(code) == (date ? code / 100 % 100 : 1), "month of a code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto day = in.ConsumeIntegral<std::int32_t>();
    const auto month = in.ConsumeIntegral<std::int32_t>();
    const auto year = in.ConsumeIntegral<std::int32_t>();
    const char separator = in.ConsumeIntegral<char>();

    // Computed in 64 bits, where no three 32-bit inputs can overflow.
    const std::int64_t wide = std::int64_t{year} * 10000 + std::int64_t{month} * 100 + day;
    const std::int32_t code = MakeDayCode(day, month, year);
    // Only the low 32 bits are kept: year 429497 with month and day 0 gives 4294970000, which
    // wraps to 2704.
    Require(code == static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)), "day code wraps at 32 bits");
    CheckCode(code, separator);
    CheckCode(day, separator);  // a raw integer as a code

    // Only within these ranges do the parts stay in their own digits; a month of 100 would carry
    // into the year.
    if (year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        Require(DayOfDayCode(code) == day && MonthOfDayCode(code) == month, "a date's code gives it back");
        Require(IsValidDateText(DayCodeToText(code, separator)), "a date's text is valid");
    }

    const std::string text = in.ConsumeRemainingBytesAsString();
    Require(IsValidDateText(text) == ModelIsValidDateText(text), "date text check");
    bool content = false;
    // Read as unsigned, so bytes from 128 up count as content, while the space and the control
    // characters below it do not.
    for (unsigned char c : text) content = content || c > 32;
    Require(IsNotBlank(text) == content, "blank test");
    return 0;
}
