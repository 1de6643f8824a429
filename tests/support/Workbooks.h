#pragma once
// Workbooks for the staff-list tests, zipped by Python's own zipfile (so the
// archive is not made by the library that reads it), and the hostile ones
// with what the reader and the tool say of each.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"

// A workbook of the parts given, written as the items of a Python dict
// ("'name': text, ..."; a text may be any Python expression of str or
// bytes); nothing when python3 cannot run.
inline std::optional<std::string> ZipWorkbook(const TempDir& dir, const std::string& parts)
{
    const std::string path = dir.File("book.xlsx");
    const std::string script = dir.File("zip.py");
    std::ofstream(script) << "import sys, zipfile\n"
                             "parts = {" + parts + "}\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                             "    for name, text in parts.items(): z.writestr(name, text)\n";
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str()) != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The workbook and its relations, whose first sheet is
// xl/worksheets/lista.xml, though another comes first in the archive.
inline const std::string WorkbookParts =
    "'xl/workbook.xml': '<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Lista\" sheetId=\"2\" r:id=\"rId7\"/><sheet name=\"Inne\" sheetId=\"1\" r:id=\"rId1\"/>"
    "</sheets></workbook>',"
    "'xl/_rels/workbook.xml.rels': '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships\"><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/lista.xml\"/></Relationships>',"
    "'xl/worksheets/sheet1.xml': '<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>nie ten</t></is>"
    "</c></row></sheetData></worksheet>',";

struct THostileWorkbook {
    const char* Tag;
    std::string Parts;          // beside WorkbookParts
    std::string ReaderMessage;  // the reader's failure; empty where it reads the sheet whole
    std::string ToolMessage;    // in what new-batch says, ending with status 1
};

// Each made to crash the reader or exhaust its memory, as a few kilobytes
// unpack to.
inline std::vector<THostileWorkbook> HostileWorkbooks()
{
    const std::string sheet = "'xl/worksheets/lista.xml': ";
    // A header of the five columns new-batch needs and `rows` rows below it,
    // each with a cell in column ALL besides.
    const auto staffSheet = [&](int rows) {
        return sheet + "'<worksheet><sheetData><row r=\"1\">' + ''.join("
                       "'<c t=\"inlineStr\"><is><t>%s</t></is></c>' % n for n in "
                       "['id', 'name', 'surname', 'days-due', 'days-carried']) + '<c r=\"ALL1\"><v>1</v></c></row>' + "
                       "''.join('<row r=\"%d\"><c><v>%d</v></c><c t=\"inlineStr\"><is><t>A</t></is></c>"
                       "<c t=\"inlineStr\"><is><t>B</t></is></c><c><v>20</v></c><c><v>0</v></c>"
                       "<c r=\"ALL%d\"><v>1</v></c></row>' % (r, r, r) for r in range(2, " +
               std::to_string(rows + 2) + ")) + '</sheetData></worksheet>'";
    };
    const std::string doctype = "'<!DOCTYPE worksheet [<!ENTITY b \"x\"><!ENTITY a \"&b;&b;\">]><worksheet><sheetData>"
                                "<row r=\"1\"><c t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData></worksheet>'";
    const std::string refused = " declares a document type, which no workbook does";
    return {
        {"an entity that refers to another", sheet + doctype, "xl/worksheets/lista.xml" + refused,
         "xl/worksheets/lista.xml" + refused},
        {"a billion laughs",
         sheet + "'<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">' + ''.join("
                 "'<!ENTITY %s \"%s\">' % (chr(98 + i), ('&%s;' % chr(97 + i)) * 10) for i in range(8)) + ']>"
                 "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>&i;</t></is></c></row></sheetData>"
                 "</worksheet>'",
         "xl/worksheets/lista.xml" + refused, "xl/worksheets/lista.xml" + refused},
        {"a document type in the shared texts", "'xl/sharedStrings.xml': '<!DOCTYPE sst><sst/>'," + sheet + "'<worksheet/>'",
         "xl/sharedStrings.xml" + refused, "xl/sharedStrings.xml" + refused},
        {"a document type in UTF-16", sheet + "('<?xml version=\"1.0\" encoding=\"UTF-16\"?>' + " + doctype + ").encode('utf-16')",
         "xl/worksheets/lista.xml is not XML", "xl/worksheets/lista.xml is not XML"},
        {"an entity never declared",
         sheet + "'<worksheet><sheetData><row r=\"1\"><c><v>&a;</v></c></row></sheetData></worksheet>'",
         "xl/worksheets/lista.xml is not XML", "xl/worksheets/lista.xml is not XML"},
        {"10,000 rows to column ALL",
         sheet + "'<worksheet><sheetData>' + ''.join('<row r=\"%d\"><c r=\"ALL%d\"><v>1</v></c></row>' % (r, r) "
                 "for r in range(1, 10001)) + '</sheetData></worksheet>'",
         "", "line 1: no column for"},
        {"10,001 staff rows to column ALL", staffSheet(10001),
         "line 10002: more than 10000 rows below the first", "line 10002: more than 10000 rows below the first"},
        {"3 million empty shared texts",
         "'xl/sharedStrings.xml': '<sst>' + '<si/>' * 3000000 + '</sst>'," + sheet + "'<worksheet/>'",
         "it holds more than 1000000 shared texts", "it holds more than 1000000 shared texts"},
        {"shared texts of 9 MiB",
         "'xl/sharedStrings.xml': '<sst>' + ('<si><t>' + 'x' * (1 << 20) + '</t></si>') * 9 + '</sst>'," + sheet +
             "'<worksheet/>'",
         "its shared texts take more than 8 MiB", "its shared texts take more than 8 MiB"},
        {"a shared text of 1 MiB in 9 cells",
         "'xl/sharedStrings.xml': '<sst><si><t>' + 'x' * (1 << 20) + '</t></si></sst>'," + sheet +
             "'<worksheet><sheetData><row r=\"1\">' + '<c t=\"s\"><v>0</v></c>' * 9 + '</row></sheetData></worksheet>'",
         "line 1: the cells up to here hold more than 8 MiB of text",
         "line 1: the cells up to here hold more than 8 MiB of text"},
        {"5,000 parts", "**{'p%d' % i: '' for i in range(5000)},", "it holds more than 1000 parts",
         "it holds more than 1000 parts"},
        {"a shared text past the end",
         "'xl/sharedStrings.xml': '<sst><si><t>id</t></si></sst>'," + sheet +
             "'<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>4294967296</v></c></row></sheetData></worksheet>'",
         "a cell names a text that the workbook lacks", "a cell names a text that the workbook lacks"},
    };
}
