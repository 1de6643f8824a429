#pragma once
// Reads a line from the controlling terminal with echo switched off.

#include <optional>
#include <string>

class TTerminalPassword {
public:
    // Nothing when the process has no controlling terminal. The terminal's
    // settings are restored before returning.
    static std::optional<std::string> Ask(const std::string& prompt);
};
