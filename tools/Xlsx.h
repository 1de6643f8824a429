#pragma once
// Excel workbooks (.xlsx, a zip of XML), read as far as a staff list needs:
// the first sheet's cells as text.

#include <string>
#include <vector>

#include "Csv.h"

class TXlsx {
public:
    // A part of the workbook larger than this, unpacked, is refused.
    // Its XML is held as a tree of some twenty times its size.
    static constexpr std::size_t MaxPartBytes = 16u << 20;

    // True when `bytes` are a zip archive, as every .xlsx file is.
    static bool IsWorkbook(const std::string& bytes);

    // The rows of the first sheet, as TCsv::Read gives a CSV's records: Line
    // is the sheet's row number, rows whose cells are all empty are left out,
    // and every row is as wide as the first one (empty cells filled in).
    // Numbers come as the workbook stores them ("26"), shared and inline texts
    // as their text. Throws a failure TToolError.
    static std::vector<TCsvRecord> ReadFirstSheet(const std::string& bytes);
};
