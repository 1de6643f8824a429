#pragma once
// The plan format's known-answer data (a folder worked out apart from this
// code, for the build's default cipher constants): cipher vectors and one plan
// file whose plain document and fields are given. The folder is a build
// setting (WAKANTO_TEST_VECTORS), by default the project's own copy in
// tests/data/vectors; tests skip where it is missing.

#include <string>
#include <vector>

#include "TestPlan.h"

namespace KnownAnswers {

// Why the data cannot be used by this build (the folder is missing, or the
// build's cipher constants are not the defaults the data is for); empty when
// it can.
std::string Unusable();

// A file of the folder, by name.
std::string File(const std::string& name);

struct TCipherVector {
    std::string Name;
    std::string Plain;
    std::string Enciphered;
};

// cipher-vectors.tsv; throws when it cannot be read.
std::vector<TCipherVector> CipherVectors();

// plan-2027.fields.json as plan members, texts in code page 1250 (the file
// gives them in UTF-8); throws when it cannot be read.
TTestPlan PlanFields();

// Bytes from hexadecimal digits, two per byte.
std::string FromHex(const std::string& hex);

// UTF-8 text in code page 1250, through the C library's iconv; throws on a
// character the code page cannot hold.
std::string Cp1250(const std::string& utf8);

}  // namespace KnownAnswers
