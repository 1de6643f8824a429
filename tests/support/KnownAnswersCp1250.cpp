/*
 * Converts UTF-8 test texts to code page 1250 in a single iconv call, and throws rather than hand
 * back a partly converted text.
 */
#include <iconv.h>

#include <stdexcept>

#include "KnownAnswers.h"

namespace KnownAnswers {

std::string Cp1250(const std::string& utf8)
{
    const iconv_t cd = ::iconv_open("CP1250", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no code page 1250");
    std::string in = utf8;
    std::string out(utf8.size(), '\0');  // never longer than its UTF-8
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("not in code page 1250: " + utf8);
    // outLeft counts the bytes iconv did not fill: "Łucja" is 6 bytes in and 5 out, so 1 is cut.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace KnownAnswers
