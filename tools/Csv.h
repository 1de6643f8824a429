#pragma once
// Comma-separated values as spreadsheets write and read them: fields quoted
// where needed, quotes doubled, separators and line breaks inside quotes, a
// UTF-8 byte order mark, comma or semicolon, CRLF or LF.

#include <cstddef>
#include <string>
#include <vector>

struct TCsvRecord {
    std::size_t Line;  // where the record starts, counted from 1
    std::vector<std::string> Fields;
};

class TCsv {
public:
    // The records of `bytes`, blank lines left out. The separator is the one
    // of ';' and ',' that the first line holds more of outside quotes (',' when
    // it holds neither). Throws a failure TToolError naming the line of a
    // quote that is never closed or of text after a closing quote.
    static std::vector<TCsvRecord> Read(const std::string& bytes, char& separator);

    // One record ending in CRLF; a field is quoted when it holds the
    // separator, a quote, a line break or leading or trailing blanks.
    static std::string Row(const std::vector<std::string>& fields, char separator);
};
