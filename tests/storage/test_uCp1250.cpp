/*
 * Checks the conversion between code page 1250 and UTF-8 in both directions. The strict functions
 * return false and give the offset of the first byte they cannot convert, while the lossy one puts
 * U+FFFD in its place and goes on. The tests go from known pairs of texts to bytes without a
 * character, then to UTF-8 the code page cannot hold, and end with a round trip of every defined
 * byte.
 */
#include <gtest/gtest.h>

#include "uCp1250.h"

namespace {

const std::string Replacement = "\xEF\xBF\xBD";

}  // namespace

TEST(Cp1250, BytesAndTheirCharacters)
{
    const struct {
        std::string cp1250;
        std::string utf8;
    } cases[] = {
        {"\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF", "ĄĆĘŁŃÓŚŹŻ"},
        {"\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF", "ąćęłńóśźż"},
        {"\x80\x8A\x9A\xA0\xFF", "€Šš\u00A0˙"},
        {std::string("a\0b\x1B", 4), std::string("a\0b\x1B", 4)},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string utf8, back;
        // 99 lies beyond the end of these texts, so where a failure is expected the offset must
        // have been written by the call.
        std::size_t badAt = 99;
        EXPECT_TRUE(Cp1250ToUtf8(c.cp1250, utf8, badAt));
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_EQ(Cp1250ToUtf8Lossy(c.cp1250), c.utf8);
        EXPECT_TRUE(Utf8ToCp1250(c.utf8, back, badAt));
        EXPECT_EQ(back, c.cp1250);
    }
}

TEST(Cp1250, UndefinedBytesFailStrictlyAndShowAsTheReplacementCharacter)
{
    for (const unsigned char undefined : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        EXPECT_TRUE(Cp1250CharToUtf8(undefined).empty()) << int(undefined);
        const std::string text = std::string("ab") + char(undefined) + "c";
        std::string utf8;
        std::size_t badAt = 99;
        EXPECT_FALSE(Cp1250ToUtf8(text, utf8, badAt));
        EXPECT_EQ(badAt, 2u);
        EXPECT_EQ(Cp1250ToUtf8Lossy(text), "ab" + Replacement + "c");
    }
}

TEST(Cp1250, WhatTheCodePageCannotHoldIsRefusedNeverReplaced)
{
    const struct {
        std::string utf8;
        // Counted in bytes of the UTF-8 text, at the start of the character that fails: in "ok 漢"
        // that is 3, however many bytes the character has.
        std::size_t badAt;
    } cases[] = {
        {"Niño", 2},          // a letter of another code page
        {"ok 漢", 3},
        {"x" + Replacement, 1},
        {"bad \xC5", 4},      // cut short
        {"bad \xFF tail", 4}, // not UTF-8
        {"\xED\xA0\x80", 0},  // a surrogate
        {"a\xC1\x81", 1},      // an overlong A
    };
    for (const auto& c : cases) {
        std::string cp1250;
        std::size_t badAt = 99;
        EXPECT_FALSE(Utf8ToCp1250(c.utf8, cp1250, badAt)) << c.utf8;
        EXPECT_EQ(badAt, c.badAt) << c.utf8;
    }
}

// The table is the program's own: each of the 251 defined bytes comes back
// through UTF-8 as itself, and no two share a character.
TEST(Cp1250, EveryDefinedByteComesBackAsItself)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        // An empty result marks an undefined byte. Byte 0 is defined and gives a string holding
        // one zero byte, which is not empty.
        if (Cp1250CharToUtf8(static_cast<unsigned char>(byte)).empty()) continue;
        std::string utf8, back;
        std::size_t badAt = 99;
        ASSERT_TRUE(Cp1250ToUtf8(one, utf8, badAt)) << byte;
        ASSERT_TRUE(Utf8ToCp1250(utf8, back, badAt)) << byte;
        EXPECT_EQ(back, one) << byte;
    }
}
