/*
 * Turns a tag document from standard input into a plan file. Execute refuses an unwanted target
 * first, then reads the whole input, drops one final line break, brings the text to code page 1250
 * and passes it to TPlanMaker, whose result is written to the path.
 */
#include "EncodeCommand.h"

#include <istream>
#include <iterator>

#include "CodePage1250.h"
#include "PlanFile.h"
#include "PlanMaker.h"
#include "ToolError.h"
#include "Translate.h"

std::string TEncodeCommand::Summary() const
{
    return _("encipher a tag document from standard input into a plan file");
}

std::string TEncodeCommand::Synopsis() const
{
    return _("FILE [--raw] [--unchecked] [--force]");
}

std::string TEncodeCommand::Description() const
{
    return _("Reads a tag document, as \"wakanto-plan decode\" writes it, from standard input\n"
             "and enciphers it into FILE. One line break at the end is dropped.\n"
             "\n");
}

std::vector<TOptionSpec> TEncodeCommand::Options() const
{
    return {
        {"raw", false, false, "", N_("the input is code page 1250 bytes, not UTF-8")},
        {"unchecked", false, false, "", N_("write it even when it does not parse as a plan or \"check\" would fault it")},
        {"force", false, false, "", N_("replace FILE if it exists")},
    };
}

int TEncodeCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    const TExisting existing = Existing(args);
    // Tested before standard input is consumed, so that a refusal does not wait for the document;
    // the same setting goes to Write again at the end.
    TPlanFile::RefuseExisting(path, existing);
    std::string input{std::istreambuf_iterator<char>(io.In), std::istreambuf_iterator<char>()};
    if (io.In.bad()) throw TToolError::Failure(_("cannot read standard input"));
    // One break goes and no more: "abc\r\n" becomes "abc", "abc\n\n" keeps one "\n", and a final
    // "\r" without "\n" stays.
    if (!input.empty() && input.back() == '\n') {
        input.pop_back();
        if (!input.empty() && input.back() == '\r') input.pop_back();
    }
    // With --raw the bytes are moved through unconverted, which leaves input unusable from here
    // on.
    std::string document = args.Has("raw") ? std::move(input) : TCodePage1250::FromUtf8(input, _("standard input"));
    const auto check = args.Has("unchecked") ? TPlanMaker::TCheck::Unchecked : TPlanMaker::TCheck::Checked;
    TPlanMaker::FromDocument(std::move(document), check).Write(path, existing);
    return 0;
}
