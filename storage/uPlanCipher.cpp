/*
 * XORs each byte with the high half of a 16-bit running key, which NextKey then advances; the
 * result has the input's length.
 */
#include "uPlanCipher.h"

namespace {

inline std::uint16_t NextKey(std::uint16_t k, unsigned char cipherByte)
{
    // Unsigned 32-bit arithmetic: the 16-bit operands would otherwise be
    // promoted to int, whose product can overflow.
    return static_cast<std::uint16_t>((std::uint32_t{k} + cipherByte) * KeyMultiplier + KeyAddend);
}

}  // namespace

std::string EncryptText(const std::string& source, std::uint16_t key)
{
    std::string result(source.size(), '\0');
    std::uint16_t k = key;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // With k = 0x1234, 'A' (0x41) becomes 0x41 ^ 0x12 = 0x53, and 0x53 feeds the next key.
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(source[i]) ^ (k >> 8));
        result[i] = static_cast<char>(c);
        k = NextKey(k, c);
    }
    return result;
}

std::string DecryptText(const std::string& source, std::uint16_t key)
{
    std::string result(source.size(), '\0');
    std::uint16_t k = key;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const auto c = static_cast<unsigned char>(source[i]);
        result[i] = static_cast<char>(c ^ (k >> 8));
        // Feeding the deciphered byte instead would garble what follows.
        k = NextKey(k, c);
    }
    return result;
}
