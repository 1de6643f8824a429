/*
 * Reads and writes CSV text. On the way in, ReadFile fetches a bounded number of bytes, Decode
 * turns them into UTF-8 and names the encoding found, and Read guesses the separator and hands
 * over the records one at a time. On the way out, Row builds a line and passes each field through
 * Cell, which defuses text a spreadsheet would take for a formula. Failures are thrown as
 * TToolError, with a line or byte position where the content is at fault.
 */
#include "Csv.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ToolError.h"
#include "ToolFiles.h"
#include "Translate.h"
#include "uCp1250.h"

namespace {

// Counts the candidates outside quotes in the first line only. A tab must outnumber both others
// and a semicolon must outnumber the commas, so a tie between those two, or a line with no
// candidate, gives a comma.
char GuessSeparator(const std::string& text, std::size_t start)
{
    std::size_t semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == ';') ++semicolons;
        else if (!quoted && c == ',') ++commas;
        else if (!quoted && c == '\t') ++tabs;
    }
    if (tabs > semicolons && tabs > commas) return '\t';
    return semicolons > commas ? ';' : ',';
}

// A line of separators alone, such as ";;", is blank as well.
bool IsBlankRecord(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

// Has to be strict: Decode takes the text for code page 1250 when this returns false.
bool IsUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, so they are left out here, and the check
        // after the loop needs no case for two bytes.
        if (c >= 0xC2 && c <= 0xDF) more = 1, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) more = 2, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) more = 3, code = c & 0x07;
        else return false;
        // i + more is the index of the last byte of the sequence, which must still lie inside the
        // text.
        if (i + more >= text.size()) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// Expects a code point up to 0x10FFFF that is no surrogate, as Utf16ToUtf8 ensures. For example,
// 0x104 becomes C4 84.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0) throw TToolError::Failure(_("the UTF-16 text ends in half a character"));
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    out.reserve(bytes.size());
    // Starts past the two-byte order mark, which the caller leaves in place.
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // What is still a surrogate here had no partner: a high half without a low one after it,
        // or a low half on its own.
        if (code >= 0xD800 && code <= 0xDFFF)
            throw TToolError::Failure(Format(_("the UTF-16 text holds a broken character at byte {1}"),
                                             {std::to_string(i)}));
        AppendUtf8(out, code);
    }
    return out;
}

// Digits with at most a leading minus: "-5" passes, while "-", "+5" and "1.5" do not.
bool IsPlainNumber(const std::string& field)
{
    const std::size_t start = !field.empty() && field.front() == '-' ? 1 : 0;
    return field.size() > start &&
           std::all_of(field.begin() + std::ptrdiff_t(start), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string TCsv::ReadFile(const std::string& path)
{
    const auto fail = [&](int error) {
        return TToolError::Failure(Format(_("cannot read {1}: {2}"), {path, std::strerror(error)}));
    };
    const auto tooLarge = [&] {
        return TToolError::Failure(Format(_("{1} is larger than {2} MiB; a staff list is far smaller"),
                                          {path, std::to_string(MaxBytes >> 20)}));
    };
    const TFileDescriptor fd = ToolFiles::OpenToRead(path);
    ToolFiles::TKind kind;
    // errno is read right after the failed call, before another call can overwrite it.
    if (!fd || !ToolFiles::Describe(fd.Get(), kind)) throw fail(errno);
    if (kind.Folder) throw fail(EISDIR);
    // A regular file that is too large is refused before any of it is read.
    if (kind.Regular && static_cast<std::uint64_t>(kind.Size) > MaxBytes) throw tooLarge();
    // A pipe tells no size: read no more than one byte past the limit.
    std::string bytes;
    if (!ToolFiles::ReadUpTo(fd.Get(), MaxBytes, bytes)) throw fail(errno);
    // Catches a pipe, and also a regular file that grew after its size was taken.
    if (bytes.size() > MaxBytes) throw tooLarge();
    return bytes;
}

TCsvText TCsv::Decode(const std::string& bytes)
{
    // The UTF-16 marks come first: FF and FE are defined in code page 1250, so such a file could
    // otherwise pass for that.
    if (bytes.rfind("\xFF\xFE", 0) == 0) return {Utf16ToUtf8(bytes, false), TCsvEncoding::Utf16};
    if (bytes.rfind("\xFE\xFF", 0) == 0) return {Utf16ToUtf8(bytes, true), TCsvEncoding::Utf16};
    const std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    // UTF-8 is tried before code page 1250 because nearly any bytes are valid in the latter: C4 84
    // is one letter in UTF-8 but two characters there. Plain ASCII is therefore reported as UTF-8.
    if (IsUtf8(bytes)) return {bytes.substr(start), TCsvEncoding::Utf8};
    TCsvText text{"", TCsvEncoding::CodePage1250};
    std::size_t badAt = 0;
    if (!Cp1250ToUtf8(bytes, text.Utf8, badAt)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<unsigned char>(bytes[badAt])));
        throw TToolError::Failure(Format(_("the file is neither UTF-8 nor code page 1250: byte {1} is 0x{2}"),
                                         {std::to_string(badAt + 1), hex}));
    }
    return text;
}

std::string TCsv::EncodingName(TCsvEncoding encoding)
{
    switch (encoding) {
    case TCsvEncoding::CodePage1250: return _("code page 1250");
    case TCsvEncoding::Utf16: return "UTF-16";
    case TCsvEncoding::Utf8: break;
    }
    return "UTF-8";
}

// Sets `separator` before the first record is delivered. Records delivered before an error is
// found have already reached the caller when the exception is thrown.
void TCsv::Read(const std::string& text, char& separator, const std::function<void(TCsvRecord&&)>& onRecord)
{
    const std::string& bytes = text;
    const std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    separator = GuessSeparator(bytes, start);

    std::size_t line = 1;
    std::size_t i = start;
    while (i < bytes.size()) {
        // Begins with one empty field, so Fields.back() is valid from the first character on. The
        // line kept is the one where the record starts, even if a quoted field runs over several.
        TCsvRecord record{line, {std::string()}};
        bool recordEnded = false;
        while (i < bytes.size() && !recordEnded) {
            std::string& field = record.Fields.back();
            const char c = bytes[i];
            // A quote opens a quoted field only at its start; in ab"c it is an ordinary character.
            if (c == '"' && field.empty()) {
                // A quoted field: up to the quote that is not doubled.
                const std::size_t quoteLine = line;
                ++i;
                for (;;) {
                    if (i >= bytes.size())
                        throw TToolError::Failure(Format(_("line {1}: a quote is never closed"), {std::to_string(quoteLine)}));
                    if (bytes[i] == '"') {
                        // Inside quotes a doubled quote stands for one: "a""b" yields a"b.
                        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Only the line feed is counted, so a CR LF inside quotes is one line.
                    if (bytes[i] == '\n') ++line;
                    field += bytes[i++];
                }
                // Only a separator, a line end or the end of the text may follow. This also keeps
                // a closed empty field from being opened again by another quote.
                if (i < bytes.size() && bytes[i] != separator && bytes[i] != '\r' && bytes[i] != '\n')
                    throw TToolError::Failure(Format(_("line {1}: text after a closing quote"), {std::to_string(line)}));
                continue;
            }
            if (c == separator) {
                // Tested before a field is added, so a record of exactly MaxFields fields passes
                // and one more separator fails.
                if (record.Fields.size() == MaxFields)
                    throw TToolError::Failure(Format(_("line {1}: more than {2} fields"),
                                                     {std::to_string(record.Line), std::to_string(MaxFields)}));
                // May move the vector's storage, so `field` must not be used after this; the loop
                // takes it anew on each pass.
                record.Fields.emplace_back();
                ++i;
            } else if (c == '\r' || c == '\n') {
                // CR LF is one line end; a lone CR or LF is one too.
                i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
                ++line;
                recordEnded = true;
            } else {
                field += c;
                ++i;
            }
        }
        // Also reached at the end of the text, so a last record without a line end is delivered.
        // Skipped blank lines still count in the line numbers.
        if (!IsBlankRecord(record.Fields)) onRecord(std::move(record));
    }
}

std::vector<TCsvRecord> TCsv::Read(const std::string& text, char& separator)
{
    std::vector<TCsvRecord> records;
    Read(text, separator, [&](TCsvRecord&& record) { records.push_back(std::move(record)); });
    return records;
}

std::string TCsv::Cell(const std::string& field)
{
    // Plain numbers go first, because "-5" would otherwise be marked as a formula for its minus.
    if (field.empty() || IsPlainNumber(field)) return field;
    return StartsAFormula(field) ? "'" + field : field;
}

bool TCsv::StartsAFormula(const std::string& field)
{
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

// For fields that must stay text: "12:30" becomes "'12:30", and even "-5" gets the apostrophe that
// Cell would not give it. The result may go through Row, since a leading apostrophe is no formula
// start and Cell adds no second one.
std::string TCsv::TextCell(const std::string& field)
{
    // Digits with the marks of numbers, dates and times: a spreadsheet would
    // read such a text as a number or a date.
    const bool looksLikeNumber =
        std::any_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::all_of(field.begin(), field.end(), [](char c) {
            // strchr also finds the terminating zero of the list, so a zero byte has to be ruled
            // out first.
            return (c >= '0' && c <= '9') || (c != '\0' && std::strchr(".,-/: ", c) != nullptr);
        });
    return looksLikeNumber ? "'" + field : Cell(field);
}

std::string TCsv::Row(const std::vector<std::string>& fields, char separator)
{
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += separator;
        const std::string field = Cell(fields[i]);
        // Judged after Cell, on the text actually written. Blanks at either end are quoted so that
        // a reader does not trim them.
        const bool quote = field.find_first_of(std::string("\"\r\n") + separator) != std::string::npos ||
                           (!field.empty() && (field.front() == ' ' || field.back() == ' '));
        if (!quote) {
            row += field;
            continue;
        }
        row += '"';
        for (const char c : field) {
            if (c == '"') row += '"';
            row += c;
        }
        row += '"';
    }
    // No separator follows the last field, and an empty list gives a bare line end.
    return row + "\r\n";
}
