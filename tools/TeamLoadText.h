#pragma once
// The team's load file beside a plan in the tool's words, for show and check:
// for each chosen day how many colleagues the file counts away, or why the
// file is not used. Never a fault: it informs.

#include <cstdint>
#include <string>
#include <vector>

#include "uTeamLoad.h"

class TPlanSecrets;

class TTeamLoadText {
public:
    // The file beside `plan`, judged by the public half of --key where the
    // command has one, else by the trusted-keys folders as the program does.
    TTeamLoadText(const TWorkingWithSingleXML& plan, TPlanSecrets& secrets);

    // show: the file's line, then the chosen days with their counts; nothing
    // where there is no file. A line without a label continues the one above.
    struct TLine {
        std::string Label;
        std::string Text;
    };
    std::vector<TLine> Lines() const;
    // show --json: the value of "teamLoad".
    std::string Json() const;
    // check: the chosen days at or over the limit, and a file not used.
    std::vector<std::string> Notes() const;

private:
    struct TDay {
        std::string Date;  // YYYY-MM-DD
        std::uint32_t OthersAway = 0;
        bool AtLimit = false;  // one more away than the limit allows
    };
    std::string Why() const;
    std::string MadeOn() const;

    std::string name_;
    std::int32_t year_ = 0;
    TTeamLoadView view_;
    std::vector<TDay> days_;  // the plan's chosen days, as counted
};
