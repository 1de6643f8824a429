#pragma once
// One command of wakanto-plan: its help and options, and what it does.

#include <string>
#include <vector>

#include "OptionParser.h"
#include "ToolIO.h"

class TCommand {
public:
    virtual ~TCommand() = default;

    virtual std::string Name() const = 0;
    virtual std::string Summary() const = 0;  // one line for the tool's help
    virtual std::string Help() const = 0;     // the command's --help

    // Parses `args` (what follows the command's name) and runs the command.
    // Returns the exit status; throws TToolError.
    int Run(const std::vector<std::string>& args, TToolIO& io) const;

protected:
    virtual std::vector<TOptionSpec> Options() const = 0;
    virtual int Execute(const TParsedArgs& args, TToolIO& io) const = 0;

    // The one FILE operand; a usage error otherwise.
    static const std::string& OnlyFile(const TParsedArgs& args);
};
