#pragma once
// Excel workbooks (.xlsx, a zip of XML), read as far as a staff list needs:
// the first sheet's cells as text.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Csv.h"

class TXlsx {
public:
    // A part of the workbook larger than this, unpacked, is refused.
    static constexpr std::size_t MaxPartBytes = 16u << 20;
    // Parts of the archive: a workbook has a few dozen; the zip library
    // keeps some hundreds of bytes for each.
    static constexpr std::size_t MaxParts = 1000;
    // Rows with a cell below the first one (the header); a staff list in
    // one workbook is at most a batch.
    static constexpr std::size_t MaxRows = 10000;
    // Shared texts: Excel keeps each distinct text of the workbook once, so
    // a staff list of a batch holds some ten per employee.
    static constexpr std::size_t MaxSharedTexts = 1'000'000;
    static constexpr std::size_t MaxSharedBytes = 8u << 20;
    // The text of the cells read, all told: as much as a CSV list may hold,
    // though one shared text may fill many cells.
    static constexpr std::size_t MaxCellBytes = TCsv::MaxBytes;

    // True when `bytes` are a zip archive, as every .xlsx file is.
    static bool IsWorkbook(const std::string& bytes);

    // The rows of the first sheet, one by one as they are read, as TCsv::Read
    // gives a CSV's records: Line is the sheet's row number, rows whose cells
    // are all empty are left out, and a row narrower than the first one is
    // filled in with empty cells to its width. Numbers come as the workbook
    // stores them ("26"), but a number in a date format as its date
    // ("2027-12-24"); shared and inline texts as their text. Every part
    // is read as a stream, in UTF-8, and one that declares a document type
    // (and with it entities) is refused. Throws a failure TToolError, also
    // for more than MaxParts parts, MaxFields cells in a row, MaxRows rows, MaxSharedTexts or
    // MaxSharedBytes of shared texts or MaxCellBytes of cells.
    static void ReadFirstSheet(const std::string& bytes, const std::function<void(TCsvRecord&&)>& onRow);
    static std::vector<TCsvRecord> ReadFirstSheet(const std::string& bytes);
};
