#pragma once
// The tool's face of the code page conversion in storage (uCp1250.h): UTF-8
// (the terminal, the command line, JSON) to and from code page 1250 (the bytes
// of plan texts), failing with a message that names the text.

#include <string>

class TCodePage1250 {
public:
    // Throws TToolError (status 1) naming the first character that code page
    // 1250 cannot hold, or the first byte that is not UTF-8; `what` says which
    // text it was (e.g. "the comment").
    static std::string FromUtf8(const std::string& utf8, const std::string& what);

    // Throws TToolError for a byte that code page 1250 leaves undefined.
    static std::string ToUtf8(const std::string& cp1250, const std::string& what);

    // For showing: never fails. Undefined bytes and control characters are
    // written as \xNN so that a plan cannot drive the terminal.
    static std::string ToUtf8ForDisplay(const std::string& cp1250);
    // The same in double quotes.
    static std::string QuotedForDisplay(const std::string& cp1250);
};
