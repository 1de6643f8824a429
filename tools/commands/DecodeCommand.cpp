#include "DecodeCommand.h"

#include <ostream>

#include "CodePage1250.h"
#include "PlanFile.h"
#include "Translate.h"

std::string TDecodeCommand::Summary() const
{
    return _("write the deciphered tag document to standard output");
}

std::string TDecodeCommand::Synopsis() const
{
    return _("FILE [--raw]");
}

std::string TDecodeCommand::Description() const
{
    return _("Writes the plan's deciphered tag document, password included, to standard\n"
             "output as one line. \"wakanto-plan encode\" takes it back. A file that does not\n"
             "parse as a plan is decoded all the same, with a warning.\n"
             "\n");
}

std::vector<TOptionSpec> TDecodeCommand::Options() const
{
    return {{"raw", false, false, "", N_("write the bytes as stored (code page 1250) instead of UTF-8")}};
}

int TDecodeCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    TWorkingWithSingleXML plan;
    const TPlanLoad load = TPlanFile::Load(path, plan, io.Err, true);
    const std::string& document = load.Document;
    const std::string text =
        args.Has("raw") ? document : TCodePage1250::ToUtf8(document, Format(_("{1} (give --raw for the bytes)"), {path}));
    if (!load.IsPlan) io.Err << "wakanto-plan: " << Format(_("warning: {1}"), {TPlanFile::NotAPlanMessage(path)}) << '\n';
    io.Out << text << '\n';
    return 0;
}
