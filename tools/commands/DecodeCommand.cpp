#include "DecodeCommand.h"

#include <ostream>

#include "CodePage1250.h"
#include "PlanFile.h"

std::string TDecodeCommand::Summary() const
{
    return "write the deciphered tag document to standard output";
}

std::string TDecodeCommand::Help() const
{
    return R"(Usage: wakanto-plan decode FILE [--raw]

Writes the plan's deciphered tag document, password included, to standard
output as one line. "wakanto-plan encode" takes it back. A file that does not
parse as a plan is decoded all the same, with a warning.

Options:
  --raw    write the bytes as stored (code page 1250) instead of UTF-8
)";
}

std::vector<TOptionSpec> TDecodeCommand::Options() const
{
    return {{"raw", false, false}};
}

int TDecodeCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    const std::string document = TPlanFile::Decipher(path);
    const std::string text =
        args.Has("raw") ? document : TCodePage1250::ToUtf8(document, path + " (give --raw for the bytes)");
    TWorkingWithSingleXML plan;
    if (!plan.ParsePlan(document)) io.Err << "wakanto-plan: warning: " << TPlanFile::NotAPlanMessage(path) << '\n';
    io.Out << text << '\n';
    return 0;
}
