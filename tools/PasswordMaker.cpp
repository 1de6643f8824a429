#include "PasswordMaker.h"

#include <sodium.h>

#include "ToolError.h"
#include "Translate.h"
#include "uSecret.h"

const std::string TPasswordMaker::Alphabet = "23456789abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";

std::string TPasswordMaker::Make()
{
    // The system's random source on every system (getrandom, or Windows'
    // own generator), each character equally likely (randombytes_uniform
    // draws again past the largest multiple of the alphabet's size).
    if (!StartSodium()) throw TToolError::Failure(_("cannot read the system's random source"));
    const auto size = static_cast<std::uint32_t>(Alphabet.size());
    std::string password;
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 4 == 0) password += '-';
        password += Alphabet[randombytes_uniform(size)];
    }
    return password;
}
