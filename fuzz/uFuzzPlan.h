#pragma once
// Shared pieces of the plan fuzz targets: what the plan file format can carry,
// and the round-trip check.

#include <string>

#include "UWorkingWithSimpleXml.h"

// Stops the run (a crash for libFuzzer) with a note when `ok` is false.
void Require(bool ok, const std::string& what);

// True when every member of `plan` can be written and read back unchanged.
// The format's known limits: a value that holds its own closing tag is cut
// there; a day value that holds "</DAY>" or its list's closing tag is cut
// there too; and a day list's content is unescaped once as a whole before each
// value is, so the first day value with a "<" must not also hold "<<".
bool IsCarriable(const TWorkingWithSingleXML& plan);

// Writes `plan`, enciphered, reads it back into a new document and requires
// every member to come back, the counter one higher.
void RequireRoundTrip(const TWorkingWithSingleXML& plan);
