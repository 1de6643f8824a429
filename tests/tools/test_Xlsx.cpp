// The first sheet of a workbook, read as a staff list: what spreadsheets put
// in the XML (shared and inline texts, skipped cells, a second sheet first
// in the archive) and what a broken or hostile workbook holds.

#include <gtest/gtest.h>

#include "ToolError.h"
#include "Workbooks.h"
#include "Xlsx.h"

namespace {

using Fields = std::vector<std::string>;

}  // namespace

// Cells are matched to columns by their reference and to source lines by the row's own number, so
// gaps in either must not shift what follows. The fixture mixes shared, formula and inline texts
// with a plain number to cover each way a value is stored.
TEST(Xlsx, ReadsTheFirstSheetAsSpreadsheetsWriteIt)
{
    TempDir dir;
    // Shared texts are indexed from 0: 0 is "Nr", 1 joins its two runs "Im" and "ię" while the
    // phonetic "x" in rPh is left out, and 2 keeps the spaces around "Anna".
    const auto book = ZipWorkbook(dir, WorkbookParts +
        "'xl/sharedStrings.xml': '<sst><si><t>Nr</t></si><si><r><t>Im</t></r><r><t>ię</t></r>"
        "<rPh><t>x</t></rPh></si><si><t xml:space=\"preserve\"> Anna </t></si></sst>',"
        "'xl/worksheets/lista.xml': '<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"str\"><v>Nazwisko</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>42</v></c><c r=\"C3\" t=\"inlineStr\"><is><t>Żak</t></is></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"/><c r=\"B4\"/></row>"
        "<row r=\"5\"><c r=\"B5\" t=\"s\"><v>2</v></c></row>"
        "</sheetData></worksheet>'");
    if (!book) GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(TXlsx::IsWorkbook(*book));
    const auto records = TXlsx::ReadFirstSheet(*book);
    // Four rows give three records: row 4 has cells but no value in them, so it is dropped. Line
    // comes from the r attribute, hence 1, 3 and 5 rather than a running count.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Line, 1u);
    EXPECT_EQ(records[0].Fields, (Fields{"Nr", "Imię", "Nazwisko"}));
    // A skipped cell is an empty field; the row is as wide as the header.
    EXPECT_EQ(records[1].Line, 3u);
    EXPECT_EQ(records[1].Fields, (Fields{"42", "", "Żak"}));
    EXPECT_EQ(records[2].Line, 5u);
    // The row starts at column B, so the field before it and the one after it are both filled in
    // as empty.
    EXPECT_EQ(records[2].Fields, (Fields{"", " Anna ", ""}));
}

// A number in a date format is the spreadsheet's day number of a date: it
// comes as the date. Other numbers, and texts in a date style, stay as they are.
TEST(Xlsx, ReadsNumbersInADateFormatAsDates)
{
    TempDir dir;
    // A cell's s attribute is a zero-based index into cellXfs: 1 leads to format 14, 2 to 164, 5
    // to 166. The entry in cellStyleXfs is a trap: counting it too would shift each index by one
    // and turn s="0" into a date. The doubled backslashes pass through both C++ and Python
    // quoting, leaving one before each dot.
    const std::string styles =
        "'xl/styles.xml': '<styleSheet><numFmts count=\"3\">"
        "<numFmt numFmtId=\"164\" formatCode=\"dd\\\\.mm\\\\.yyyy\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; dni&quot;\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[Red]0;&quot;d&quot;\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"20\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>',";
    // Day 59 is 28 February 1900 and day 61 is 1 March, because the numbering gives 60 to a day
    // that never existed. A time is cut off a date, so 46573.75 gives the same day as 46573.
    const struct {
        const char* what;
        std::string cell;  // in row 2
        std::string field;
    } cases[] = {
        {"a built-in date format", "<c r=\"A2\" s=\"1\"><v>46573</v></c>", "2027-07-05"},
        {"the workbook's own date format", "<c r=\"A2\" s=\"2\"><v>46745</v></c>", "2027-12-24"},
        {"a date with a time of day", "<c r=\"A2\" s=\"1\"><v>46573.75</v></c>", "2027-07-05"},
        {"the days before Lotus's 29 February 1900", "<c r=\"A2\" s=\"1\"><v>59</v></c>", "1900-02-28"},
        {"the day after it", "<c r=\"A2\" s=\"1\"><v>61</v></c>", "1900-03-01"},
        {"a general number", "<c r=\"A2\" s=\"0\"><v>46573</v></c>", "46573"},
        {"no style", "<c r=\"A2\"><v>26</v></c>", "26"},
        {"a format with a d in quotes", "<c r=\"A2\" s=\"3\"><v>26</v></c>", "26"},
        {"a format with a d only in quotes and colour", "<c r=\"A2\" s=\"5\"><v>26</v></c>", "26"},
        {"a time of day", "<c r=\"A2\" s=\"4\"><v>0.5</v></c>", "0.5"},
        {"a style past the list", "<c r=\"A2\" s=\"99\"><v>46573</v></c>", "46573"},
        {"a text in a date style", "<c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>05.07</t></is></c>", "05.07"},
        {"not a number", "<c r=\"A2\" s=\"1\"><v>4,5</v></c>", "4,5"},
    };
    for (const auto& c : cases) {
        const auto book = ZipWorkbook(dir, WorkbookParts + styles +
            "'xl/worksheets/lista.xml': '<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
            "Wybrane</t></is></c></row><row r=\"2\">" + c.cell + "</row></sheetData></worksheet>'");
        if (!book) GTEST_SKIP() << "python3 is not available";
        const auto records = TXlsx::ReadFirstSheet(*book);
        // This has to stop the test on a mismatch, since the next line indexes the second record.
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(records[1].Fields, Fields{c.field}) << c.what;
    }
    // Old Mac workbooks count from 1904.
    std::string from1904 = WorkbookParts;
    // The 8 is the length of "<sheets>", which the replacement puts back after the new element. If
    // the tag were absent, replace would throw on the npos position.
    from1904.replace(from1904.find("<sheets>"), 8, "<workbookPr date1904=\"1\"/><sheets>");
    const auto book = ZipWorkbook(dir, from1904 + styles +
        "'xl/worksheets/lista.xml': '<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45111</v></c>"
        "</row></sheetData></worksheet>'");
    // Missing python3 has already skipped the test inside the loop, so here a failure to build the
    // workbook is an error.
    ASSERT_TRUE(book);
    // The two day counts lie 1462 days apart: 45111 + 1462 = 46573, the same day as in the first
    // case above.
    EXPECT_EQ(TXlsx::ReadFirstSheet(*book).at(0).Fields, Fields{"2027-07-05"});
}

TEST(Xlsx, NamesWhatIsWrongWithABrokenWorkbook)
{
    TempDir dir;
    // Messages are compared as prefixes. Column XFD is number 16384, far over the 1000 fields
    // allowed, and its error names the row's number, 9. The oversized part is a Python expression
    // making 17 MiB of spaces, just above the 16 MiB limit.
    const struct {
        const char* what;
        std::string parts;  // empty: the bytes below, not a zip
        std::string message;
    } cases[] = {
        {"not a zip inside", "", "cannot read the workbook: "},
        {"no workbook part", "'a.txt': 'x'", "cannot read the workbook: it has no xl/workbook.xml"},
        {"a sheet that is not XML", WorkbookParts + "'xl/worksheets/lista.xml': '<worksheet><sheetData>'",
         "cannot read the workbook: xl/worksheets/lista.xml is not XML"},
        {"a shared text that is not there",
         WorkbookParts + "'xl/worksheets/lista.xml': '<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>3</v></c>"
                          "</row></sheetData></worksheet>'",
         "cannot read the workbook: a cell names a text that the workbook lacks"},
        {"a column far out", WorkbookParts + "'xl/worksheets/lista.xml': '<worksheet><sheetData><row r=\"9\">"
                                              "<c r=\"XFD9\"><v>1</v></c></row></sheetData></worksheet>'",
         "line 9: more than 1000 fields"},
        // Unpacks to more than the limit from a few kilobytes.
        {"a part that unpacks too large", WorkbookParts + "'xl/worksheets/lista.xml': ' ' * (17 << 20)",
         "cannot read the workbook: xl/worksheets/lista.xml is larger than 16 MiB unpacked"},
    };
    for (const auto& c : cases) {
        // These bytes open with a zip entry's signature but no archive follows, so a check of the
        // first four bytes alone would not catch them.
        std::string bytes = "PK\x03\x04 not really a zip";
        if (!c.parts.empty()) {
            const auto book = ZipWorkbook(dir, c.parts);
            if (!book) GTEST_SKIP() << "python3 is not available";
            bytes = *book;
        }
        try {
            TXlsx::ReadFirstSheet(bytes);
            ADD_FAILURE() << c.what;
        } catch (const TToolError& error) {
            // With a start position of 0, rfind can match only at the very beginning, which makes
            // this a prefix test.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.what << ": " << error.what();
        }
    }
}

// Each hostile workbook is refused, or read whole, one row at a time.
TEST(Xlsx, RefusesAHostileWorkbookAsItReads)
{
    TempDir dir;
    for (const THostileWorkbook& hostile : HostileWorkbooks()) {
        SCOPED_TRACE(hostile.Tag);
        const auto book = ZipWorkbook(dir, WorkbookParts + hostile.Parts);
        if (!book) GTEST_SKIP() << "python3 is not available";
        std::size_t rows = 0;
        try {
            // This overload hands over each record through the callback instead of returning them
            // all; the count serves only the failure text.
            TXlsx::ReadFirstSheet(*book, [&](TCsvRecord&&) { ++rows; });
            // An empty ReaderMessage marks a workbook that must be read to its end; any other one
            // must have thrown before this line.
            EXPECT_EQ(hostile.ReaderMessage, "") << "read " << rows << " rows";
        } catch (const TToolError& error) {
            // Searching for an empty string always succeeds, so without this check an unexpected
            // refusal would pass the next one.
            EXPECT_NE(hostile.ReaderMessage, "");
            EXPECT_NE(std::string(error.what()).find(hostile.ReaderMessage), std::string::npos) << error.what();
        }
    }
}
