// The staff-list CSV reader on arbitrary bytes: decoded as a file is, then
// read record by record. Either a TToolError or records within the reader's
// promises; every record written again by TCsv::Row reads back as Row wrote it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Csv.h"
#include "ToolError.h"
#include "uFuzzPlan.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0, least = 0;
        if (c < 0x80) more = 0, code = c;
        else if ((c & 0xE0) == 0xC0) more = 1, code = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) more = 2, code = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) more = 3, code = c & 0x07, least = 0x10000;
        else return false;
        if (text.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = code << 6 | (d & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

std::size_t LineBreaks(const std::string& text)
{
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++breaks;
    return breaks;
}

void RequireReadsBack(const TCsvRecord& record, char separator)
{
    std::vector<std::string> cells;
    for (const std::string& field : record.Fields) cells.push_back(TCsv::Cell(field));
    const std::string row = TCsv::Row(record.Fields, separator);
    char guessed = 0;
    std::vector<TCsvRecord> back;
    try {
        back = TCsv::Read(row, guessed);
    } catch (const TToolError&) {
        Require(guessed != separator, "a written row reads back");
    }
    // A row that holds another separator as often as its own outside quotes
    // is read with that one: the guess is the reader's, not the row's.
    if (guessed != separator) return;
    // A byte order mark at the start of a file is no field's.
    if (cells.front().starts_with("\xEF\xBB\xBF")) return;
    Require(back.size() == 1 && back.front().Line == 1, "a written row reads back as one record on line 1");
    Require(back.front().Fields == cells, "a written row reads back field by field");
}

void ReadText(const std::string& text)
{
    char separator = 0;
    std::size_t records = 0, lastLine = 0;
    const std::size_t lines = LineBreaks(text) + 1;
    try {
        TCsv::Read(text, separator, [&](TCsvRecord&& record) {
            Require(separator == ',' || separator == ';' || separator == '\t', "the separator is one of , ; tab");
            Require(!record.Fields.empty() && record.Fields.size() <= TCsv::MaxFields, "at most MaxFields fields");
            Require(record.Line > lastLine && record.Line <= lines, "lines ascend within the text");
            bool blank = true;
            for (const std::string& field : record.Fields) blank = blank && field.empty();
            Require(!blank, "a record of empty fields is left out");
            lastLine = record.Line;
            ++records;
            RequireReadsBack(record, separator);
        });
    } catch (const TToolError& error) {
        Require(error.Status == TToolError::FailureStatus, "a broken CSV is a failure, not a usage error");
        return;
    }
    Require(records <= lines, "no more records than lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TCsvText text;
    try {
        text = TCsv::Decode(bytes);
    } catch (const TToolError& error) {
        Require(error.Status == TToolError::FailureStatus, "an undecodable file is a failure");
        ReadText(bytes);  // the reader on bytes no decoder would give it
        return 0;
    }
    Require(IsUtf8(text.Utf8), "decoded text is UTF-8");
    if (text.Encoding == TCsvEncoding::Utf8)
        Require(text.Utf8 == bytes || "\xEF\xBB\xBF" + text.Utf8 == bytes, "UTF-8 is kept as it is, less its mark");
    if (text.Encoding == TCsvEncoding::Utf16)
        Require(bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"), "UTF-16 only with its mark");
    if (text.Encoding == TCsvEncoding::CodePage1250)
        Require(!IsUtf8(bytes) && text.Utf8.size() >= bytes.size(), "code page 1250 only for what is not UTF-8");
    ReadText(text.Utf8);
    return 0;
}
