#pragma once
// Passwords for plans handed out in bulk: from the system's random source, in
// an alphabet without characters that are easily misread (0 O o, 1 l I i).

#include <string>

class TPasswordMaker {
public:
    static const std::string Alphabet;

    // Three groups of four characters joined by '-': about 69 bits. Throws a
    // failure TToolError when the random source cannot be read.
    static std::string Make();
};
