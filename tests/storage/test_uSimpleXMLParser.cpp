/*
 * Pins down how tag texts are written and read back, using short literal texts. Written() gives a
 * finished text and Reader() a parser placed on one; the cases compare values, success flags and,
 * where position matters, Cursor. While reading, Cursor counts from 1 and moves behind the closing
 * tag just used, so the order of reads within a case is part of what it checks.
 */
#include <gtest/gtest.h>

#include "uSimpleXMLParser.h"

namespace {

std::string Written(const std::string& name, const std::string& value)
{
    TSimpleXMLParser w;
    w.Clear();
    w.WriteValue(name, value);
    return w.GetText();
}

TSimpleXMLParser Reader(const std::string& text)
{
    TSimpleXMLParser r;
    r.SetText(text);
    return r;
}

}  // namespace

TEST(SimpleXMLParser, EscapingDoublesOnlyTheFirstLessThanSign)
{
    // The last value holds a zero byte, so both of its strings carry an explicit length, written
    // as 3 + 1 + 2 + 1 + 4 = 11 bytes; without it they would end at the zero.
    const struct {
        std::string value, written;
    } cases[] = {
        {"", "<V></V>"},
        {"abc", "<V>abc</V>"},
        {"a<b<c", "<V>a<<b<c</V>"},
        {"a<<b", "<V>a<<<b</V>"},
        {"x>y", "<V>x>y</V>"},
        {std::string("\0<\xFF", 3), std::string("<V>\0<<\xFF</V>", 11)},
    };
    // Reading turns the first "<<" back into "<", the exact inverse of doubling the first "<":
    // "a<<b" is stored as "a<<<b" and comes back as "a<<b".
    for (const auto& c : cases) {
        EXPECT_EQ(Written("V", c.value), c.written);
        auto r = Reader(c.written);
        std::string value = "stale";
        EXPECT_TRUE(r.ReadValue("V", value));
        EXPECT_EQ(value, c.value);
    }
}

TEST(SimpleXMLParser, ReplaceFirstReplacesAtMostOnce)
{
    EXPECT_EQ(TSimpleXMLParser::ReplaceFirst("aXbXc", "X", "YY"), "aYYbXc");
    EXPECT_EQ(TSimpleXMLParser::ReplaceFirst("abc", "X", "Y"), "abc");
    EXPECT_EQ(TSimpleXMLParser::ReplaceFirst("", "X", "Y"), "");
}

TEST(SimpleXMLParser, WriterAppendsTagsInOrderAndLeavesCursor)
{
    TSimpleXMLParser w;
    w.Clear();
    w.OpenTag("A");
    w.WriteValue("B", "1");
    w.CloseTag("A");
    EXPECT_EQ(w.GetText(), "<A><B>1</B></A>");
    EXPECT_EQ(w.TextLength, 15);
    EXPECT_EQ(w.Cursor, 0);
}

TEST(SimpleXMLParser, ValueHoldingItsOwnClosingTagIsCutThere)
{
    auto r = Reader("<V>a</V>b</V><W>x</W>");
    std::string v;
    ASSERT_TRUE(r.ReadValue("V", v));
    EXPECT_EQ(v, "a");
    EXPECT_EQ(r.Cursor, 9);  // behind the first closing tag
}

TEST(SimpleXMLParser, ReadingPassesOverEarlierElementsForGood)
{
    auto r = Reader("<A>1</A><B>2</B><C>3</C>");
    std::string v;
    ASSERT_TRUE(r.ReadValue("B", v));
    EXPECT_EQ(v, "2");
    // A lies behind the cursor, so this search runs to the end, empties v and gives up C as well.
    EXPECT_FALSE(r.ReadValue("A", v));
    EXPECT_EQ(v, "");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.ReadValue("C", v));  // a failed read ends the reader
}

TEST(SimpleXMLParser, MissingClosingTagFails)
{
    // At 19 characters the text is too long for the reader to count as at its end from the start,
    // so the failure comes from the missing "</A>".
    auto r = Reader("<A>1<B>2</B>xxxxxxx");
    std::string v = "stale";
    EXPECT_FALSE(r.ReadValue("A", v));
    EXPECT_EQ(v, "");
    EXPECT_EQ(r.Cursor, r.TextLength);
}

TEST(SimpleXMLParser, ClosingTagBeforeOpeningTagGivesEmptyValueFirst)
{
    auto r = Reader("xx</A><A>val</A>yyyyyy");
    std::string v;
    ASSERT_TRUE(r.ReadValue("A", v));
    EXPECT_EQ(v, "");
    // The stray tag takes characters 3 to 6, so reading goes on at 7, where the real element
    // starts.
    EXPECT_EQ(r.Cursor, 7);
    ASSERT_TRUE(r.ReadValue("A", v));
    EXPECT_EQ(v, "val");
}

TEST(SimpleXMLParser, ShortTextsAndTheEndRule)
{
    // Six characters or fewer: at the end from the start.
    auto six = Reader("<A></A");
    std::string v;
    EXPECT_TRUE(six.AtEnd());
    EXPECT_FALSE(six.ReadValue("A", v));

    // One element with one-character name and value: read once, then at the end.
    auto eight = Reader("<A>x</A>");
    EXPECT_FALSE(eight.AtEnd());
    ASSERT_TRUE(eight.ReadValue("A", v));
    EXPECT_EQ(v, "x");
    EXPECT_TRUE(eight.AtEnd());
    EXPECT_FALSE(eight.ReadValue("A", v));
}

TEST(SimpleXMLParser, NamesAreCaseSensitive)
{
    auto r = Reader("<NAME>Jan</NAME>");
    std::string v;
    EXPECT_FALSE(r.ReadValue("name", v));
}

TEST(SimpleXMLParser, SectionsGiveAReaderOfTheirOwn)
{
    auto r = Reader("<S><DAY>1</DAY><DAY>2</DAY></S><E></E>tail");
    std::unique_ptr<TSimpleXMLParser> sub;
    ASSERT_TRUE(r.ReadSection("S", sub));
    ASSERT_TRUE(sub);
    std::string v;
    EXPECT_TRUE(sub->ReadValue("DAY", v));
    EXPECT_EQ(v, "1");
    EXPECT_TRUE(sub->ReadValue("DAY", v));
    EXPECT_EQ(v, "2");
    EXPECT_FALSE(sub->ReadValue("DAY", v));

    ASSERT_TRUE(r.ReadSection("E", sub));
    EXPECT_TRUE(sub->AtEnd());

    // sub still holds the reader for E here, so the null check shows that a failed read drops the
    // old one.
    EXPECT_FALSE(r.ReadSection("S", sub));
    EXPECT_FALSE(sub);
}

TEST(SimpleXMLParser, SectionContentIsUnescapedOnceAsAWhole)
{
    // The first "<<" of the content becomes "<" before the inner reads.
    auto r = Reader("<S><V>a<<<b</V></S>");
    std::unique_ptr<TSimpleXMLParser> sub;
    ASSERT_TRUE(r.ReadSection("S", sub));
    EXPECT_EQ(sub->GetText(), "<V>a<<b</V>");
    std::string v;
    // The inner read unescapes a second time: "a<<b" loses one more "<".
    ASSERT_TRUE(sub->ReadValue("V", v));
    EXPECT_EQ(v, "a<b");
}

TEST(SimpleXMLParser, EachStrayClosingTagBeforeTheElementReadsAsAnEmptyValue)
{
    // The reader remembers where it last found the opening tag (so that this
    // stays linear: bench_storage's BM_StrayClosingTags); what each read
    // gives must not change with it.
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "</DAY>";
    text += "<DAY>1</DAY><DAY>2</DAY>";
    auto r = Reader(text);
    std::string v;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(r.ReadValue("DAY", v)) << i;
        ASSERT_EQ(v, "") << i;
        // "</DAY>" is 6 characters long and positions count from 1: 7 after the first read, 6001
        // after the thousandth.
        ASSERT_EQ(r.Cursor, 6 * (i + 1) + 1) << i;
    }
    ASSERT_TRUE(r.ReadValue("DAY", v));
    EXPECT_EQ(v, "1");
    ASSERT_TRUE(r.ReadValue("DAY", v));
    EXPECT_EQ(v, "2");
    EXPECT_FALSE(r.ReadValue("DAY", v));
}
