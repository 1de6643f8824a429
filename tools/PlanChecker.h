#pragma once
// What the program would stumble over in a plan, or silently read otherwise
// than meant. Each problem is one line of UTF-8 text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"

class TPlanChecker {
public:
    // `document` is the plain tag document the plan was parsed from, when
    // there is one: numbers that do not convert show only there.
    static std::vector<std::string> Check(const TWorkingWithSingleXML& plan,
                                          const std::optional<std::string>& document = std::nullopt);

    // Values the format cannot carry: a value that holds its own closing tag
    // is read back only up to it.
    static std::vector<std::string> CheckTags(const std::string& document);

    // "the plan's year Y is outside 1..9999", as check and report say it.
    static std::string YearOutOfRange(std::int64_t year);
};
