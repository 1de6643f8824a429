#pragma once
// Plan texts are code page 1250 bytes; the terminal, the command line and the
// windows speak Unicode. The one conversion between them, for the program and
// the tool alike, on every system, on the program's own table.

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-8 form of one code page 1250 byte; empty for the five bytes that
// the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98).
std::string_view Cp1250CharToUtf8(unsigned char byte);

// False at the first undefined byte, whose offset goes to `badAt`.
bool Cp1250ToUtf8(std::string_view cp1250, std::string& utf8, std::size_t& badAt);

// For showing: never fails; an undefined byte gives U+FFFD.
std::string Cp1250ToUtf8Lossy(std::string_view cp1250);

// False at the first character that code page 1250 cannot hold, or the first
// byte that is not UTF-8; its offset in `utf8` goes to `badAt`. Nothing is
// ever replaced by a look-alike or a question mark.
bool Utf8ToCp1250(std::string_view utf8, std::string& cp1250, std::size_t& badAt);
