/*
 * Converts UTF-8 test texts to code page 1250 by way of UTF-16, asking for the size before each
 * conversion.
 */
#include <windows.h>

#include <stdexcept>

#include "KnownAnswers.h"

namespace KnownAnswers {

// Windows' own conversion, apart from the program's table that it checks.
std::string Cp1250(const std::string& utf8)
{
    // Both conversion calls fail on a length of zero, which would look like bad input.
    if (utf8.empty()) return {};
    const int wideSize = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (wideSize <= 0) throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring wide(std::size_t(wideSize), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), wideSize);
    BOOL lossy = FALSE;
    // Without the flag a similar letter could be put in unnoticed; lossy tells that the default
    // character was used.
    const int size = ::WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, nullptr, 0, nullptr, &lossy);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, out.data(), size, nullptr, &lossy);
    if (size <= 0 || lossy) throw std::runtime_error("not in code page 1250: " + utf8);
    return out;
}

}  // namespace KnownAnswers
