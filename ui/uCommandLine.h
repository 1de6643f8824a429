#pragma once
// What the program answers before any window exists: --help and --version,
// and a plain refusal where there is no display to show a window on.

#include <optional>

// The exit status when the run ends here (help or version shown, no display);
// nothing when the windows may start.
std::optional<int> AnswerCommandLine(int argc, char** argv);
