#pragma once
// Plan texts are code page 1250 bytes; the windows show and take Unicode.

#include <QString>

#include <string>

// Every byte gives a character, zero included; an undefined byte shows as U+FFFD.
QString FromCp1250(const std::string& bytes);

// False (and `bytes` unspecified) when a character has no code page 1250 byte.
bool ToCp1250(const QString& text, std::string& bytes);
