#pragma once
// The seam between the trusted keys and each system's folders.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "uTrustedKeys.h"

inline constexpr std::size_t MostKeyFileBytes = 4096;  // far more than a key file holds

// Every key in `folder` (none where it is missing), or the first thing refused.
std::optional<TTrustedKeyFault> ReadTrustedFolder(const std::string& folder, bool system, std::vector<TSignKey>& keys);
