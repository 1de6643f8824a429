#include "Command.h"

#include <ostream>

#include "ToolError.h"

int TCommand::Run(const std::vector<std::string>& args, TToolIO& io) const
{
    const TParsedArgs parsed = TOptionParser::Parse(args, Options());
    if (parsed.Has("help")) {
        io.Out << Help();
        return 0;
    }
    return Execute(parsed, io);
}

const std::string& TCommand::OnlyFile(const TParsedArgs& args)
{
    if (args.Positionals.empty()) throw TToolError::Usage("missing FILE");
    if (args.Positionals.size() > 1) throw TToolError::Usage("more than one FILE given");
    return args.Positionals.front();
}
