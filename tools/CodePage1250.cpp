#include "CodePage1250.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

#include "ToolError.h"

namespace {

class TIconv {
public:
    TIconv(const char* to, const char* from) : cd_(::iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw TToolError::Failure(std::string("the C library cannot convert from ") + from + " to " + to);
    }
    ~TIconv() { ::iconv_close(cd_); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts all of `in`; on a byte sequence it cannot convert returns false
    // and sets `badAt` to its offset in `in`.
    bool Convert(const std::string& in, std::string& out, std::size_t& badAt)
    {
        out.clear();
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                badAt = in.size() - srcLeft;
                return false;
            }
            // glibc's iconv counts a lossy conversion in r; it must not happen
            // without //TRANSLIT, but never let it pass silently.
            if (r != static_cast<std::size_t>(-1) && r > 0) {
                badAt = in.size() - srcLeft;
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

std::string Hex(unsigned char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    return text;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a bad lead).
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string TCodePage1250::FromUtf8(const std::string& utf8, const std::string& what)
{
    TIconv conv("CP1250", "UTF-8");
    std::string out;
    std::size_t badAt = 0;
    if (conv.Convert(utf8, out, badAt)) return out;
    const std::string character = utf8.substr(badAt, Utf8Length(static_cast<unsigned char>(utf8[badAt])));
    std::string shown;
    std::size_t ignored = 0;
    TIconv check("UTF-8", "UTF-8");
    if (check.Convert(character, shown, ignored))
        throw TToolError::Failure(what + " holds \"" + character + "\", which code page 1250 cannot hold");
    throw TToolError::Failure(what + " is not valid UTF-8 (byte " + Hex(static_cast<unsigned char>(utf8[badAt])) +
                              " at offset " + std::to_string(badAt) + ")");
}

std::string TCodePage1250::ToUtf8(const std::string& cp1250, const std::string& what)
{
    TIconv conv("UTF-8", "CP1250");
    std::string out;
    std::size_t badAt = 0;
    if (conv.Convert(cp1250, out, badAt)) return out;
    throw TToolError::Failure(what + " holds byte " + Hex(static_cast<unsigned char>(cp1250[badAt])) + " at offset " +
                              std::to_string(badAt) + ", which code page 1250 does not define");
}

std::string TCodePage1250::ToUtf8ForDisplay(const std::string& cp1250)
{
    TIconv conv("UTF-8", "CP1250");
    std::string out;
    for (const char c : cp1250) {
        const auto byte = static_cast<unsigned char>(c);
        std::string one;
        std::size_t badAt = 0;
        if (byte < 0x20 || byte == 0x7F || !conv.Convert(std::string(1, c), one, badAt)) out += Hex(byte);
        else out += one;
    }
    return out;
}
