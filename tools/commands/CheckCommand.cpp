/*
 * Reports on a plan that has already been loaded, writing to io.Out. The lines come in a fixed
 * order: the vouching line when a key is in use, then the problems or a line saying there are
 * none, then notes on the labour code and on the team's load. The vouching verdict and the list of
 * problems decide the exit status between them, while the notes are printed without being counted.
 * The help texts above ExecuteOn are put together by TCommand::Help.
 */
#include "CheckCommand.h"

#include <ostream>

#include "LabourCodeText.h"
#include "PlanChecker.h"
#include "PlanFile.h"
#include "PlanSecrets.h"
#include "TeamLoadText.h"
#include "ToolError.h"
#include "Translate.h"
#include "uPlanLimits.h"

std::string TCheckCommand::Summary() const
{
    return _("report what the program would stumble over in a plan");
}

std::string TCheckCommand::Synopsis() const
{
    return _("FILE");
}

std::string TCheckCommand::Description() const
{
    // Each piece is a catalogue entry of its own, so rewording one leaves the translations of the
    // others in force. Format fills {1} and {2} in the first piece alone; a placeholder added to a
    // later piece would be printed as it stands.
    return Format(_("Loads the plan and reports, one line each: day list entries that are not day\n"
             "codes, days of another year, days that do not exist (31 April), chosen days\n"
             "that are free days, repeated entries, more chosen days than are due while the\n"
             "limit check is on, a year outside {1}..{2}, and numbers that the program would\n"
             "read as 0. Exits with status 1 when it found anything.\n"
             "\n"
             "Then, as notes that leave the exit status alone, what the Polish labour code\n"
             "asks and the plan does not yet give: no part of the leave 14 days in a row\n"
             "(Art. 162), fewer days chosen by 30 September than were carried over\n"
             "(Art. 168), fewer than 4 days left for leave on demand (Art. 167²).\n"),
                  {std::to_string(MinPlanYear), std::to_string(MaxPlanYear)}) +
           _("And where a team's load file lies beside the plan (see show), the chosen days\n"
             "on which it counts as many colleagues away as its limit allows, or more, or\n"
             "why the file is not used.\n") +
           std::string("\n") +
           _("With --key, first a line with the plan's employee, year and counter, and\n"
             "whether the key vouches for it; a classic plan, a plan vouched for by another\n"
             "key or for another employee or year, and one made without a key that vouches\n"
             "(keygen) are faults.\n");
}

int TCheckCommand::ExecuteOn(TLoadedPlan& loaded, const TParsedArgs&, TToolIO& io) const
{
    const std::string& path = loaded.Path;
    const TWorkingWithSingleXML& plan = loaded.Plan;
    // With a key that vouches for plans, one made without it is not taken
    // for its employee's: anyone with the public key can make such a plan.
    bool unvouched = false;
    // Without such a key the block is skipped and unvouched stays false, so the problems alone set
    // the status.
    if (loaded.Secrets.ByKey()) {
        io.Out << TPlanSecrets::VouchLine(path, plan, loaded.Vouched) << '\n';
        unvouched = loaded.Secrets.Refuses(loaded.Vouched);
    }
    const auto problems = TPlanChecker::Check(plan, loaded.Load.Document);
    for (const std::string& problem : problems) io.Out << path << ": " << problem << '\n';
    // Speaks for the checker's list alone: a plan refused by the key can get this line and still
    // end with the failure status.
    if (problems.empty()) io.Out << path << ": " << _("no problems found") << '\n';
    // Hints for the employee, not faults of the file: the status ignores them.
    if (const auto findings = TLabourCodeText::Of(plan))
        for (const std::string& note : TLabourCodeText::Notes(*findings, plan.EmployeeData.LastYearDays))
            io.Out << path << ": " << Format(_("note: {1}"), {note}) << '\n';
    for (const std::string& note : TTeamLoadText(plan, loaded.Secrets).Notes())
        io.Out << path << ": " << Format(_("note: {1}"), {note}) << '\n';
    // && binds tighter than ?:, so 0 needs both an empty list and no refusal. No problems but
    // unvouched true gives FailureStatus.
    return problems.empty() && !unvouched ? 0 : TToolError::FailureStatus;
}
