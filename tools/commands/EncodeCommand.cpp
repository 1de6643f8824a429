#include "EncodeCommand.h"

#include <istream>
#include <iterator>

#include "CodePage1250.h"
#include "PlanChecker.h"
#include "PlanFile.h"
#include "ToolError.h"

std::string TEncodeCommand::Summary() const
{
    return "encipher a tag document from standard input into a plan file";
}

std::string TEncodeCommand::Help() const
{
    return R"(Usage: wakanto-plan encode FILE [--raw] [--unchecked] [--force]

Reads a tag document, as "wakanto-plan decode" writes it, from standard input
and enciphers it into FILE. One line break at the end is dropped.

Options:
  --raw        the input is code page 1250 bytes, not UTF-8
  --unchecked  write it even when it does not parse as a plan
  --force      replace FILE if it exists
)";
}

std::vector<TOptionSpec> TEncodeCommand::Options() const
{
    return {{"raw", false, false}, {"unchecked", false, false}, {"force", false, false}};
}

int TEncodeCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    TPlanFile::RefuseExisting(path, args.Has("force"));
    std::string input{std::istreambuf_iterator<char>(io.In), std::istreambuf_iterator<char>()};
    if (io.In.bad()) throw TToolError::Failure("cannot read standard input");
    if (!input.empty() && input.back() == '\n') {
        input.pop_back();
        if (!input.empty() && input.back() == '\r') input.pop_back();
    }
    const std::string document = args.Has("raw") ? input : TCodePage1250::FromUtf8(input, "standard input");
    TWorkingWithSingleXML plan;
    if (!args.Has("unchecked") && !plan.ParsePlan(document))
        throw TToolError::Failure("standard input is not a plan document (give --unchecked to write it anyway)");
    if (!args.Has("unchecked")) {
        const auto uncarried = TPlanChecker::CheckTags(document);
        if (!uncarried.empty()) throw TToolError::Failure(uncarried.front() + " (give --unchecked to write it anyway)");
    }
    TPlanFile::Write(path, document, args.Has("force"));
    return 0;
}
