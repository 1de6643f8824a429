// CSV as spreadsheets write it, read and written.

#include <gtest/gtest.h>

#include "Csv.h"
#include "ToolError.h"

using Fields = std::vector<std::string>;

TEST(Csv, ReadsWhatSpreadsheetsWrite)
{
    const struct {
        const char* what;
        std::string bytes;
        char separator;
        std::vector<TCsvRecord> records;
    } cases[] = {
        {"plain, LF", "a,b\n1,2\n", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"semicolons, CRLF, byte order mark", "\xEF\xBB\xBFid;imię\r\n7;Łucja\r\n", ';',
         {{1, {"id", "imię"}}, {2, {"7", "Łucja"}}}},
        {"quotes, doubled quotes, separators and line breaks inside",
         "a;b;c\r\n\"x;y\";\"say \"\"hi\"\"\";\"two\r\nlines\"\r\nlast;;\r\n", ';',
         {{1, {"a", "b", "c"}}, {2, {"x;y", "say \"hi\"", "two\r\nlines"}}, {4, {"last", "", ""}}}},
        {"commas inside quotes do not make the separator", "\"a,b,c\";d\n", ';', {{1, {"a,b,c", "d"}}}},
        {"blank lines left out, no line break at the end", "a\n\n\r\nb", ',', {{1, {"a"}}, {4, {"b"}}}},
        {"empty", "", ',', {}},
    };
    for (const auto& c : cases) {
        char separator = 0;
        const auto records = TCsv::Read(c.bytes, separator);
        EXPECT_EQ(separator, c.separator) << c.what;
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Line, c.records[i].Line) << c.what << " record " << i;
            EXPECT_EQ(records[i].Fields, c.records[i].Fields) << c.what << " record " << i;
        }
    }
}

TEST(Csv, NamesTheLineOfABrokenQuote)
{
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a;b\n1;\"open\nstill open\n", "line 2: a quote is never closed"},
        {"a;b\n\"two\nlines\"x;2\n", "line 3: text after a closing quote"},
    };
    for (const auto& c : cases) {
        char separator = 0;
        try {
            TCsv::Read(c.bytes, separator);
            ADD_FAILURE() << c.message;
        } catch (const TToolError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(Csv, WritesRowsQuotedWhereNeeded)
{
    EXPECT_EQ(TCsv::Row({"0042", "Anna", "26"}, ';'), "0042;Anna;26\r\n");
    EXPECT_EQ(TCsv::Row({"a;b", "a,b", "say \"hi\"", "two\nlines", " pad", ""}, ';'),
              "\"a;b\";a,b;\"say \"\"hi\"\"\";\"two\nlines\";\" pad\";\r\n");
    EXPECT_EQ(TCsv::Row({"a,b", "a;b"}, ','), "\"a,b\",a;b\r\n");
}
