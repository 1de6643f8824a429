#include "PasswordMaker.h"

#include <cerrno>
#include <sys/random.h>

#include "ToolError.h"
#include "Translate.h"

const std::string TPasswordMaker::Alphabet = "23456789abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";

namespace {

unsigned char RandomByte()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::getrandom(&byte, 1, 0);
        if (n == 1) return byte;
        if (n < 0 && errno != EINTR) throw TToolError::Failure(_("cannot read the system's random source"));
    }
}

}  // namespace

std::string TPasswordMaker::Make()
{
    // Bytes at or above the largest multiple of the alphabet's size are
    // drawn again, so that every character is equally likely.
    const unsigned size = static_cast<unsigned>(Alphabet.size());
    const unsigned limit = 256 / size * size;
    std::string password;
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 4 == 0) password += '-';
        unsigned byte = RandomByte();
        while (byte >= limit) byte = RandomByte();
        password += Alphabet[byte % size];
    }
    return password;
}
