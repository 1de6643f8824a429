#pragma once
// wakanto-plan run in-process, as a test drives it: the command line, what
// standard input holds, and a terminal that answers the password prompts.
//
//   const TToolRun r = RunTool({"new", file, "--days-due=26", "--password-stdin"}, "tajne\n");
//   EXPECT_EQ(r.Status, 0) << r.Err;

#include <string>
#include <vector>

class TPageDrawer;

struct TToolRun {
    int Status;
    std::string Out;
    std::string Err;
};

// Answers the password prompts from a list and keeps the prompts it was
// shown; no answers left means no terminal.
struct TFakeTerminal {
    std::vector<std::string> Answers;
    std::vector<std::string> Prompts;
};

// `args` without the program's name. Without a terminal there is none to ask
// a password on; without a `drawer` the report command makes no pages.
TToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "",
                 TFakeTerminal* terminal = nullptr, const TPageDrawer* drawer = nullptr);
