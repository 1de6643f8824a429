#pragma once
// Numbers in the seal's file layouts (the sealed plan, the team's load):
// little-endian, of the size the layout gives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline std::uint64_t ReadLittleEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline void AddLittleEndian(std::string& bytes, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// libsodium takes bytes; the layouts are held in strings.
inline const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}
