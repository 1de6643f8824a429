#include "Csv.h"

#include "ToolError.h"
#include "Translate.h"

namespace {

char GuessSeparator(const std::string& text, std::size_t start)
{
    std::size_t semicolons = 0, commas = 0;
    bool quoted = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == ';') ++semicolons;
        else if (!quoted && c == ',') ++commas;
    }
    return semicolons > commas ? ';' : ',';
}

bool IsBlankRecord(const std::vector<std::string>& fields)
{
    return fields.size() == 1 && fields.front().empty();
}

}  // namespace

std::vector<TCsvRecord> TCsv::Read(const std::string& bytes, char& separator)
{
    const std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    separator = GuessSeparator(bytes, start);

    std::vector<TCsvRecord> records;
    std::size_t line = 1;
    std::size_t i = start;
    while (i < bytes.size()) {
        TCsvRecord record{line, {std::string()}};
        bool recordEnded = false;
        while (i < bytes.size() && !recordEnded) {
            std::string& field = record.Fields.back();
            const char c = bytes[i];
            if (c == '"' && field.empty()) {
                // A quoted field: up to the quote that is not doubled.
                const std::size_t quoteLine = line;
                ++i;
                for (;;) {
                    if (i >= bytes.size())
                        throw TToolError::Failure(Format(_("line {1}: a quote is never closed"), {std::to_string(quoteLine)}));
                    if (bytes[i] == '"') {
                        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (bytes[i] == '\n') ++line;
                    field += bytes[i++];
                }
                if (i < bytes.size() && bytes[i] != separator && bytes[i] != '\r' && bytes[i] != '\n')
                    throw TToolError::Failure(Format(_("line {1}: text after a closing quote"), {std::to_string(line)}));
                continue;
            }
            if (c == separator) {
                record.Fields.emplace_back();
                ++i;
            } else if (c == '\r' || c == '\n') {
                i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
                ++line;
                recordEnded = true;
            } else {
                field += c;
                ++i;
            }
        }
        if (!IsBlankRecord(record.Fields)) records.push_back(std::move(record));
    }
    return records;
}

std::string TCsv::Row(const std::vector<std::string>& fields, char separator)
{
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += separator;
        const std::string& field = fields[i];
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
    return row + "\r\n";
}
