#pragma once
// Where a command reads and writes: replaceable streams, so that commands run
// in-process under test, and the terminal through which a password is asked.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

struct TToolIO {
    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;

    // Shows `prompt` on the terminal and reads one line without echo; nothing
    // when there is no terminal.
    std::function<std::optional<std::string>(const std::string& prompt)> AskSecret;
    // Whether Err is a terminal, where progress is shown.
    bool ErrIsTerminal = false;
};
