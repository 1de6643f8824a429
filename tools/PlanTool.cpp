/*
 * Routes the first argument to the command whose Name() equals it and hands that command the
 * remaining arguments. Run first prepares sealed-plan support, then calls Dispatch, which builds
 * the command list and either answers help and version itself or returns the chosen command's
 * status. Failures travel as exceptions through Dispatch up to Run, where they become an exit
 * status and a message.
 */
#include "PlanTool.h"

#include <memory>
#include <ostream>

#include "ToolError.h"
#include "commands/CheckCommand.h"
#include "commands/DecodeCommand.h"
#include "commands/EncodeCommand.h"
#include "commands/NewBatchCommand.h"
#include "commands/NewCommand.h"
#include "commands/ReportCommand.h"
#include "commands/KeygenCommand.h"
#include "commands/SealCommand.h"
#include "commands/ShowCommand.h"
#include "uSealedPlan.h"
#include "Translate.h"

#ifndef WAKANTO_VERSION
#define WAKANTO_VERSION "unknown"
#endif

namespace {

// The order here is the order of the help listing. Dispatch takes the first command whose name
// matches, so names must differ. The drawer is passed on as a plain pointer and may be null.
std::vector<std::unique_ptr<TCommand>> Commands(const TPageDrawer* drawer)
{
    std::vector<std::unique_ptr<TCommand>> commands;
    commands.push_back(std::make_unique<TNewCommand>());
    commands.push_back(std::make_unique<TNewBatchCommand>());
    commands.push_back(std::make_unique<TReportCommand>(drawer));
    commands.push_back(std::make_unique<TShowCommand>());
    commands.push_back(std::make_unique<TCheckCommand>());
    commands.push_back(std::make_unique<TDecodeCommand>());
    commands.push_back(std::make_unique<TEncodeCommand>());
    commands.push_back(std::make_unique<TSealCommand>());
    commands.push_back(std::make_unique<TUnsealCommand>());
    commands.push_back(std::make_unique<TKeygenCommand>());
    return commands;
}

void PrintHelp(std::ostream& out, const std::vector<std::unique_ptr<TCommand>>& commands)
{
    std::string usage = "wakanto-plan ";
    usage += _("COMMAND [options] FILE");
    out << Format(_("Usage: {1}"), {usage}) << "\n\n"
        << _("Makes and inspects Wakanto vacation plan files (.kwgu).") << "\n\n"
        << _("Commands:") << '\n';
    for (const auto& command : commands) {
        std::string name = command->Name();
        // Pads the name to a column of ten, so "show" gets six spaces. resize also cuts: a name
        // must stay under ten characters to keep its end and a gap before the summary.
        name.resize(10, ' ');
        out << "  " << name << command->Summary() << '\n';
    }
    out << '\n' << _("Options:") << '\n'
        << "  -h, --help   " << _("show this help; \"wakanto-plan COMMAND --help\" for a command") << '\n'
        << "  --version    " << _("show the version") << "\n\n"
        << _("Exit status: 0 on success, 1 on failure, 2 for a usage error.") << '\n';
}

int Dispatch(const std::vector<std::string>& args, TToolIO& io, const TPageDrawer* drawer)
{
    const auto commands = Commands(drawer);
    if (args.empty()) throw TToolError::Usage(_("missing COMMAND; see wakanto-plan --help"));
    const std::string& first = args.front();
    if (first == "--help" || first == "-h") {
        PrintHelp(io.Out, commands);
        return 0;
    }
    if (first == "--version") {
        io.Out << "wakanto-plan " << WAKANTO_VERSION << '\n';
        return 0;
    }
    for (const auto& command : commands)
        if (command->Name() == first) return command->Run({args.begin() + 1, args.end()}, io);
    // Only the part before '=' is shown, so "--password=abc" is reported as "--password" and the
    // value stays out of the message. Without '=', find returns npos and the whole argument is
    // shown. An empty argument falls through to the unknown command error.
    if (!first.empty() && first[0] == '-') throw TToolError::Usage(Format(_("unknown option {1}"), {first.substr(0, first.find('='))}));
    throw TToolError::Usage(Format(_("unknown command \"{1}\"; see wakanto-plan --help"), {first}));
}

}  // namespace

int TPlanTool::Run(const std::vector<std::string>& args, TToolIO& io, const TPageDrawer* drawer)
{
    try {
        // Comes before Dispatch, so a failure here stops even --help and --version.
        if (!InstallSealedPlans()) throw TToolError::Failure(_("cannot start libsodium"));
        const int status = Dispatch(args, io, drawer);
        io.Out.flush();
        return status;
    } catch (const TToolError& error) {
        io.Err << "wakanto-plan: " << error.what() << '\n';
        return error.Status;
    } catch (const std::exception& error) {
        // Other standard exceptions, such as std::bad_alloc, carry no exit status, so they count
        // as a plain failure.
        io.Err << "wakanto-plan: " << error.what() << '\n';
        return TToolError::FailureStatus;
    }
}
