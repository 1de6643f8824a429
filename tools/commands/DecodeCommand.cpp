/*
 * Writes the document held in a loaded plan file to io.Out, as UTF-8 or, with --raw, without
 * conversion. Opening asks for any document to be let in, so ExecuteOn can also meet one that is
 * not a plan; it warns about that on io.Err and still writes the text. The password of a sealed
 * plan is cut out before any conversion, unless --with-password is given.
 */
#include "DecodeCommand.h"

#include <ostream>

#include "CodePage1250.h"
#include "PlanFile.h"
#include "Translate.h"

namespace {

// The document with its password's value left out: a sealed plan's password
// protects more than this plan where it is used elsewhere too.
std::string WithoutPassword(const std::string& document)
{
    const std::string open = "<PWD>", close = "</PWD>";
    const auto start = document.find(open);
    if (start == std::string::npos) return document;
    // The search starts behind the opening tag, so a closing tag before it is not matched. Both
    // tags stay: "<PWD>abc</PWD>" has start 0 and end 8, and gives "<PWD></PWD>". Without a
    // complete pair the document comes back unchanged.
    const auto end = document.find(close, start + open.size());
    if (end == std::string::npos) return document;
    return document.substr(0, start + open.size()) + document.substr(end);
}

}  // namespace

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

TPlanOpening TDecodeCommand::Opening() const
{
    // Any document, and judged by nobody: decode shows what the file holds.
    return {.Use = TPlanUse::ReadAnyDocument, .JudgedByKey = false, .SecretsInHelp = false};
}

std::vector<TOptionSpec> TDecodeCommand::PlanOptions() const
{
    // N_ only marks the text for the catalogue; TCommand::Help translates it when it is shown.
    return {{"raw", false, false, "", N_("write the bytes as stored (code page 1250) instead of UTF-8")}};
}

std::vector<TOptionSpec> TDecodeCommand::PlanQuietOptions() const
{
    return {{"with-password", false, false, "", N_("keep a sealed plan's password in the document")}};
}

int TDecodeCommand::ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = loaded.Path;
    const TPlanLoad& load = loaded.Load;
    const std::string document =
        load.Sealed && !args.Has("with-password") ? WithoutPassword(load.Document) : load.Document;
    // With --raw nothing is converted, but the password of a sealed plan is still left out.
    const std::string text =
        args.Has("raw") ? document : TCodePage1250::ToUtf8(document, Format(_("{1} (give --raw for the bytes)"), {path}));
    // Goes to io.Err so that io.Out carries the document alone, and leaves the status at 0.
    if (!load.IsPlan()) io.Err << "wakanto-plan: " << Format(_("warning: {1}"), {TPlanFile::NotAPlanMessage(path)}) << '\n';
    io.Out << text << '\n';
    return 0;
}
