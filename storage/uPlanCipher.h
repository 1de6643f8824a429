#pragma once
// The plan cipher: a byte-wise stream cipher with a 16-bit running key. The
// key update is fed with the enciphered byte in both directions, so both sides
// run the register through the same values.

#include <cstdint>
#include <string>

#include "uPlanKeys.h"

std::string EncryptText(const std::string& source, std::uint16_t key);
std::string DecryptText(const std::string& source, std::uint16_t key);
