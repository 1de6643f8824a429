#pragma once
// The names of the temporary files a write makes beside what it writes, the
// same on every system. Not for use outside storage/.

#include <string>

namespace TempName {

// The start of every temporary name a write of `name` makes.
std::string Prefix(const std::string& name);
// Eight random letters and digits.
std::string RandomSuffix();

}  // namespace TempName
