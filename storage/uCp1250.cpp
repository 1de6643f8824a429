#include "uCp1250.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

const auto NoConversion = reinterpret_cast<iconv_t>(-1);

class TIconv {
public:
    TIconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~TIconv()
    {
        if (cd_ != NoConversion) ::iconv_close(cd_);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts all of `in`; false at a sequence it cannot convert, whose
    // offset goes to `badAt`. Without an iconv for the pair nothing converts.
    bool Convert(std::string_view in, std::string& out, std::size_t& badAt)
    {
        out.clear();
        if (cd_ == NoConversion) {
            badAt = 0;
            return in.empty();
        }
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            // glibc counts a lossy conversion in r; without //TRANSLIT there
            // must be none, but one must never pass silently.
            if ((r == static_cast<std::size_t>(-1) && error != E2BIG) ||
                (r != static_cast<std::size_t>(-1) && r > 0)) {
                badAt = in.size() - srcLeft;
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

using TTable = std::array<std::string, 256>;

TTable MakeTable()
{
    TTable table;
    TIconv conv("UTF-8", "CP1250");
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        std::string utf8;
        std::size_t badAt = 0;
        if (conv.Convert(std::string_view(&c, 1), utf8, badAt)) table[std::size_t(byte)] = utf8;
        else if (byte < 0x80) table[std::size_t(byte)] = std::string(1, c);  // even without iconv
    }
    return table;
}

}  // namespace

std::string_view Cp1250CharToUtf8(unsigned char byte)
{
    static const TTable table = MakeTable();
    return table[byte];
}

bool Cp1250ToUtf8(std::string_view cp1250, std::string& utf8, std::size_t& badAt)
{
    utf8.clear();
    utf8.reserve(cp1250.size());
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const std::string_view one = Cp1250CharToUtf8(static_cast<unsigned char>(cp1250[i]));
        if (one.empty()) {
            badAt = i;
            return false;
        }
        utf8 += one;
    }
    return true;
}

std::string Cp1250ToUtf8Lossy(std::string_view cp1250)
{
    std::string utf8;
    utf8.reserve(cp1250.size());
    for (const char c : cp1250) {
        const std::string_view one = Cp1250CharToUtf8(static_cast<unsigned char>(c));
        utf8 += one.empty() ? std::string_view("\xEF\xBF\xBD") : one;
    }
    return utf8;
}

bool Utf8ToCp1250(std::string_view utf8, std::string& cp1250, std::size_t& badAt)
{
    TIconv conv("CP1250", "UTF-8");
    return conv.Convert(utf8, cp1250, badAt);
}
