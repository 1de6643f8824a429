/*
 * Converts between code page 1250 bytes and UTF-8 in both directions from the single table Upper.
 * Towards UTF-8, MakeTable expands it once into 256 ready strings, and Cp1250CharToUtf8 hands out
 * views of them to the strict and the lossy conversion. Back again, Utf8ToCp1250 decodes one
 * character at a time with NextCode and searches Upper for its position. The strict conversions
 * stop at the first failure and leave what was converted before it in the output.
 */
#include "uCp1250.h"

#include <array>

namespace {

// Code page 1250 above ASCII, as Unicode; 0 for the five undefined bytes. The
// program's own table: the systems' conversions differ on those five (Windows
// maps them to control characters), and plans must read the same everywhere.
constexpr std::array<char16_t, 128> Upper = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Three bytes are enough because the codes come from a table of char16_t without surrogates.
// 0x20AC takes the last branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

using TTable = std::array<std::string, 256>;

// An undefined byte keeps its empty string, which is how the conversions recognise it; byte 0 gets
// a string of length one and so counts as defined.
TTable MakeTable()
{
    TTable table;
    for (std::size_t byte = 0; byte < 0x80; ++byte) table[byte] = std::string(1, static_cast<char>(byte));
    for (std::size_t byte = 0x80; byte < 0x100; ++byte)
        if (const char16_t code = Upper[byte - 0x80]; code != 0) AppendUtf8(table[byte], code);
    return table;
}

// The next character of `utf8` at `at`, strictly: no overlong form, no
// surrogate, nothing above U+10FFFF, nothing cut short. False otherwise.
bool NextCode(std::string_view utf8, std::size_t& at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    else if (lead >= 0x80) return false;
    // Checked before the loop reads the following bytes, so a character cut short at the end never
    // leads to a read past utf8.
    if (lead > 0xF4 || at + length > utf8.size()) return false;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C4
    // 85 gives 4, then 4 * 64 + 5 = 0x105.
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: C0 80 decodes to 0, which is below 0x80, and is refused as overlong.
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
    return true;
}

}  // namespace

std::string_view Cp1250CharToUtf8(unsigned char byte)
{
    // Built on the first call and kept, so the returned views stay valid after the call.
    static const TTable table = MakeTable();
    return table[byte];
}

bool Cp1250ToUtf8(std::string_view cp1250, std::string& utf8, std::size_t& badAt)
{
    utf8.clear();
    utf8.reserve(cp1250.size());
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const std::string_view one = Cp1250CharToUtf8(static_cast<unsigned char>(cp1250[i]));
        if (one.empty()) {
            badAt = i;
            return false;
        }
        utf8 += one;
    }
    return true;
}

std::string Cp1250ToUtf8Lossy(std::string_view cp1250)
{
    std::string utf8;
    utf8.reserve(cp1250.size());
    for (const char c : cp1250) {
        const std::string_view one = Cp1250CharToUtf8(static_cast<unsigned char>(c));
        utf8 += one.empty() ? std::string_view("\xEF\xBF\xBD") : one;
    }
    return utf8;
}

bool Utf8ToCp1250(std::string_view utf8, std::string& cp1250, std::size_t& badAt)
{
    cp1250.clear();
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        char32_t code = 0;
        if (!NextCode(utf8, at, code)) {
            badAt = start;
            return false;
        }
        if (code < 0x80) {
            cp1250 += static_cast<char>(code);
            continue;
        }
        std::size_t found = 0;
        while (found < Upper.size() && (Upper[found] == 0 || Upper[found] != code)) ++found;
        if (found == Upper.size()) {
            // Here at already stands after the character, so the offset comes from start.
            badAt = start;
            return false;
        }
        // The position in Upper is the byte less 0x80: 0x105 is found at 0x39 and gives 0xB9.
        cp1250 += static_cast<char>(0x80 + found);
    }
    return true;
}
