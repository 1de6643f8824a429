/*
 * Converts between UTF-8 and code page 1250 and turns a failed conversion into an error the user
 * can act on. The conversions themselves come from uCp1250.h, which reports the offset of the
 * first bad byte; the helpers here use that offset to tell a character the code page lacks from
 * bytes that are not UTF-8. The display functions do not fail but spell out what cannot be shown.
 */
#include "CodePage1250.h"

#include <cstdio>

#include "ToolError.h"
#include "uCp1250.h"
#include "Translate.h"

namespace {

std::string Hex(unsigned char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    return text;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a bad lead).
std::size_t Utf8Length(unsigned char lead)
{
    // Judges by the lead byte alone; IsOneUtf8Character refuses the leads that are not valid.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// True when `text` is one whole, valid UTF-8 character (no overlong form, no
// surrogate, nothing above U+10FFFF).
bool IsOneUtf8Character(const std::string& text)
{
    // The text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8Length(lead);
    if (text.size() != length || (lead >= 0x80 && lead < 0xC0) || lead > 0xF4) return false;
    // Keeps the payload bits of the lead: the mask is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length. The bytes C0 80 decode to 0, below the 0x80 that two bytes need, and so
    // are refused as overlong.
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= Smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace

std::string TCodePage1250::FromUtf8(const std::string& utf8, const std::string& what)
{
    std::string out;
    std::size_t badAt = 0;
    if (Utf8ToCp1250(utf8, out, badAt)) return out;
    // substr stops at the end of the text, so a sequence cut off there comes out too short and is
    // reported as invalid UTF-8.
    const std::string character = utf8.substr(badAt, Utf8Length(static_cast<unsigned char>(utf8[badAt])));
    if (IsOneUtf8Character(character))
        throw TToolError::Failure(Format(_("{1} holds \"{2}\", which code page 1250 cannot hold"), {what, character}));
    throw TToolError::Failure(Format(_("{1} is not valid UTF-8 (byte {2} at offset {3})"),
                                     {what, Hex(static_cast<unsigned char>(utf8[badAt])), std::to_string(badAt)}));
}

std::string TCodePage1250::ToUtf8(const std::string& cp1250, const std::string& what)
{
    std::string out;
    std::size_t badAt = 0;
    if (Cp1250ToUtf8(cp1250, out, badAt)) return out;
    throw TToolError::Failure(Format(_("{1} holds byte {2} at offset {3}, which code page 1250 does not define"),
                                     {what, Hex(static_cast<unsigned char>(cp1250[badAt])), std::to_string(badAt)}));
}

std::string TCodePage1250::ToUtf8ForDisplay(const std::string& cp1250)
{
    std::string out;
    for (const char c : cp1250) {
        const auto byte = static_cast<unsigned char>(c);
        const std::string_view one = Cp1250CharToUtf8(byte);
        // Tabs and line breaks count as control characters too: a line feed is shown as \x0A.
        if (byte < 0x20 || byte == 0x7F || one.empty()) out += Hex(byte);
        else out += one;
    }
    return out;
}

std::string TCodePage1250::QuotedForDisplay(const std::string& cp1250)
{
    // In steps: gcc 12 at -O3 wrongly warns (-Wrestrict) on "\"" + std::string.
    std::string quoted = "\"";
    quoted += ToUtf8ForDisplay(cp1250);
    quoted += '"';
    return quoted;
}
