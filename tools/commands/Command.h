#pragma once
// One command of wakanto-plan: its help and options, and what it does.

#include <string>
#include <vector>

#include "OptionParser.h"
#include "ToolIO.h"
#include "uKWTools.h"

class TCommand {
public:
    virtual ~TCommand() = default;

    virtual std::string Name() const = 0;
    virtual std::string Summary() const = 0;  // one line for the tool's help

    // The command's --help: the usage line, the description, then every
    // option of Options() with its value and description, then the notes.
    std::string Help() const;

    // Parses `args` (what follows the command's name) and runs the command.
    // Returns the exit status; throws TToolError.
    int Run(const std::vector<std::string>& args, TToolIO& io) const;

protected:
    virtual std::string Synopsis() const = 0;     // what follows "wakanto-plan NAME" in the usage line
    virtual std::string Description() const = 0;  // translated paragraphs
    virtual std::string Notes() const { return {}; }  // after the options, translated
    virtual std::vector<TOptionSpec> Options() const = 0;
    // Options taken but left out of --help, where the help is kept as it was
    // (decode's sealed-plan options; its manual page lists them).
    virtual std::vector<TOptionSpec> QuietOptions() const { return {}; }
    virtual int Execute(const TParsedArgs& args, TToolIO& io) const = 0;

    // Whether --force lets the command write over a file there.
    static TExisting Existing(const TParsedArgs& args);
    // The one FILE operand; a usage error otherwise.
    static const std::string& OnlyFile(const TParsedArgs& args);
};
