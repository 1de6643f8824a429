#pragma once
// Windows tests: files named in UTF-16, as the system takes them, and paths
// given to the code under test in UTF-8 (a narrow std::filesystem path would
// go through the ANSI code page and lose Polish letters).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline void Put(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string Get(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
