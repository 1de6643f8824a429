#pragma once
// wakanto-plan: dispatches to its commands, prints the tool's help and
// version, and turns every failure into one line on the error stream.

#include <string>
#include <vector>

#include "ToolIO.h"

class TPageDrawer;

class TPlanTool {
public:
    // `args` without the program's name. Returns the exit status: 0, 1 for a
    // failure, 2 for a usage error. Without a `drawer` the report command
    // makes no pages.
    static int Run(const std::vector<std::string>& args, TToolIO& io, const TPageDrawer* drawer = nullptr);
};
