/*
 * Pins the conversion between UTF-8 and code page 1250 as strict: text or bytes with no
 * counterpart raise TToolError, and FromUtf8 puts the label passed to it at the head of the
 * message. Only the display variant goes on, writing such bytes as escapes.
 */
#include <gtest/gtest.h>

#include "CodePage1250.h"
#include "ToolError.h"

TEST(CodePage1250, PolishLettersMapToTheirCodePageBytes)
{
    const std::string utf8 = "ĄĆĘŁŃÓŚŹŻąćęłńóśźż€";
    const std::string cp1250 = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\x80";
    EXPECT_EQ(TCodePage1250::FromUtf8(utf8, "t"), cp1250);
    EXPECT_EQ(TCodePage1250::ToUtf8(cp1250, "t"), utf8);
    // The explicit length 3 carries the zero byte into the string; a plain literal would stop
    // after "a".
    EXPECT_EQ(TCodePage1250::ToUtf8(std::string("a\0b", 3), "t"), std::string("a\0b", 3));
}

TEST(CodePage1250, RefusesWhatItCannotHoldInsteadOfWritingAQuestionMark)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"Niño", "--name holds \"ñ\", which code page 1250 cannot hold"},
        {"ok 漢", "--name holds \"漢\", which code page 1250 cannot hold"},
        {"bad \xC5", "--name is not valid UTF-8 (byte \\xC5 at offset 4)"},
        {"bad \xFF tail", "--name is not valid UTF-8 (byte \\xFF at offset 4)"},
    };
    for (const auto& c : cases) {
        try {
            TCodePage1250::FromUtf8(c.text, "--name");
            ADD_FAILURE() << c.text;
        } catch (const TToolError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.Status, TToolError::FailureStatus);
        }
    }
}

TEST(CodePage1250, UndefinedBytesFailStrictlyAndShowEscaped)
{
    const std::string stored = "a\x81z\x1B[2J";
    EXPECT_THROW(TCodePage1250::ToUtf8(stored, "t"), TToolError);
    EXPECT_EQ(TCodePage1250::ToUtf8ForDisplay(stored), "a\\x81z\\x1B[2J");
    // The d is spelt \x64 because a hex escape swallows each hex digit that follows: \xF3d would
    // be one escape.
    EXPECT_EQ(TCodePage1250::ToUtf8ForDisplay("\xB3\xF3\x64\x9F"), "łódź");
}
