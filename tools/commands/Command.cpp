/*
 * Carries out what the commands share: parsing the arguments, answering --help and laying out the
 * help text. Run parses first and then either prints Help or hands the parsed arguments to the
 * command's own Execute. Help is built from the texts and options that the derived class supplies
 * through its virtual methods. Two small helpers read the FILE operand and --force from the parsed
 * arguments.
 */
#include "Command.h"

#include <algorithm>
#include <ostream>

#include "ToolError.h"
#include "Translate.h"
#include "uPlanLimits.h"

int TCommand::Run(const std::vector<std::string>& args, TToolIO& io) const
{
    std::vector<TOptionSpec> options = Options();
    // Quiet options join the list for parsing, so they are accepted like the others; Help asks
    // Options() alone and so leaves them out.
    for (TOptionSpec& option : QuietOptions()) options.push_back(std::move(option));
    const TParsedArgs parsed = TOptionParser::Parse(args, std::move(options));
    // Help is answered before Execute, so it does none of the command's own work and ends with
    // status 0.
    if (parsed.Has("help")) {
        io.Out << Help();
        return 0;
    }
    return Execute(parsed, io);
}

std::string TCommand::Help() const
{
    // Texts are built with += throughout: gcc 12 at -O3 wrongly warns
    // (-Wrestrict) on "..." + std::string.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TOptionSpec& option : Options()) {
        std::string left = "--";
        left += option.Name;
        // An empty value name or description is caught before the lookup, because gettext answers
        // an empty string with the catalogue's header.
        if (option.TakesValue) {
            left += ' ';
            // Value names are in the catalogue too: FILE is PLIK in Polish.
            left += option.ValueName.empty() ? _("VALUE") : ::gettext(option.ValueName.c_str());
        }
        // A description may give the plans' years as {1}..{2}, the usual ones as {3}..{4}.
        std::string right = *option.Description != '\0'
                                ? Format(_(option.Description),
                                         {std::to_string(MinPlanYear), std::to_string(MaxPlanYear),
                                          std::to_string(MinUsualPlanYear), std::to_string(MaxUsualPlanYear)})
                                : "";
        if (option.Repeatable) {
            right += ' ';
            right += _("(repeatable)");
        }
        rows.emplace_back(left, right);
    }
    rows.emplace_back("-h, --help", _("show this help"));
    std::size_t width = 0;
    // Runs after the help row is added, so width covers every row and the subtraction in the
    // padding below cannot wrap below zero.
    for (const auto& row : rows) width = std::max(width, row.first.size());

    std::string usage = "wakanto-plan ";
    usage += Name();
    usage += ' ';
    usage += Synopsis();
    std::string description = Description();
    while (!description.empty() && description.back() == '\n') description.pop_back();
    std::string text = Format(_("Usage: {1}"), {usage});
    text += "\n\n";
    text += description;
    text += "\n\n";
    text += _("Options:");
    text += '\n';
    for (const auto& [left, right] : rows) {
        text += "  ";
        text += left;
        // Pads to the widest left part plus two spaces: with "-h, --help" (10) the widest, "--raw"
        // (5) gets 10 - 5 + 2 = 7 spaces.
        text.append(width - left.size() + 2, ' ');
        text += right;
        text += '\n';
    }
    const std::string notes = Notes();
    if (!notes.empty()) {
        text += '\n';
        text += notes;
    }
    return text;
}

// The reference points into args, so it must not be used after args is gone.
const std::string& TCommand::OnlyFile(const TParsedArgs& args)
{
    if (args.Positionals.empty()) throw TToolError::Usage(_("missing FILE"));
    if (args.Positionals.size() > 1) throw TToolError::Usage(_("more than one FILE given"));
    return args.Positionals.front();
}

TExisting TCommand::Existing(const TParsedArgs& args)
{
    return args.Has("force") ? TExisting::Replace : TExisting::Refuse;
}
