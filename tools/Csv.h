#pragma once
// Comma-separated values as spreadsheets write and read them: fields quoted
// where needed, quotes doubled, separators and line breaks inside quotes, a
// byte order mark, comma, semicolon or tab, CRLF or LF; UTF-8, code page 1250
// (Polish Excel's "CSV") or UTF-16 (Excel's "Unicode text").

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TCsvRecord {
    std::size_t Line;  // where the record starts, counted from 1
    std::vector<std::string> Fields;
};

enum class TCsvEncoding { Utf8, CodePage1250, Utf16 };

struct TCsvText {
    std::string Utf8;
    TCsvEncoding Encoding = TCsvEncoding::Utf8;
};

class TCsv {
public:
    // A staff list is far smaller; a larger file is refused before it is read.
    static constexpr std::size_t MaxBytes = 8u << 20;
    // A record with more fields is refused as it is read.
    static constexpr std::size_t MaxFields = 1000;

    // The bytes of `path`, at most MaxBytes; throws a failure TToolError.
    static std::string ReadFile(const std::string& path);

    // The text of a file as UTF-8, without its byte order mark. UTF-16 needs
    // its byte order mark; otherwise valid UTF-8 is UTF-8 and anything else is
    // code page 1250. Throws a failure TToolError for broken UTF-16 or a byte
    // that code page 1250 leaves undefined.
    static TCsvText Decode(const std::string& bytes);

    // "UTF-8", "code page 1250", "UTF-16", in the user's language.
    static std::string EncodingName(TCsvEncoding encoding);

    // The records of `text` (UTF-8, a byte order mark left out), one by one,
    // leaving out those whose fields are all empty. The separator is the one
    // of ';', ',' and tab that the first line holds most of outside quotes
    // (',' when it holds none). Throws a failure TToolError naming the line of
    // a quote that is never closed, of text after a closing quote, or of a
    // record of more than MaxFields fields.
    static void Read(const std::string& text, char& separator, const std::function<void(TCsvRecord&&)>& onRecord);
    static std::vector<TCsvRecord> Read(const std::string& text, char& separator);

    // One record ending in CRLF; a field is quoted when it holds the
    // separator, a quote, a line break or leading or trailing blanks, and
    // guarded as Cell() says.
    static std::string Row(const std::vector<std::string>& fields, char separator);

    // A field as it may stand in a spreadsheet's cell: one that starts with
    // =, +, -, @, a tab or a carriage return gets an apostrophe before it, so
    // that no spreadsheet takes it for a formula; a plain whole number
    // ("-3") is left as it is.
    static std::string Cell(const std::string& field);
    // Whether a spreadsheet would take `field` for a formula: it starts with
    // =, +, -, @, a tab or a carriage return.
    static bool StartsAFormula(const std::string& field);

    // A text that a spreadsheet must keep as text, though it looks like a
    // number or a date ("0042", "12.11"): an apostrophe before it, as a
    // spreadsheet shows a typed text; guarded as Cell() otherwise.
    static std::string TextCell(const std::string& field);
};
