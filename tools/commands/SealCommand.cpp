#include "SealCommand.h"

#include "PlanFile.h"
#include "PlanSecrets.h"
#include "ToolError.h"
#include "Translate.h"

std::string TSealCommand::Summary() const
{
    return _("seal a classic plan: only its password (or the recipient's key) reads it");
}

std::string TSealCommand::Synopsis() const
{
    return _("PLAN [--recipient FILE.pub | --key FILE]");
}

std::string TSealCommand::Description() const
{
    return _("Turns a classic plan into a sealed one, in place, its document unchanged. The\n"
             "plan's own password seals it: nobody without it can read the plan, and no\n"
             "byte of it can be changed unnoticed. With --recipient, the holder of the\n"
             "matching private key (wakanto-plan keygen) can read it too.\n");
}

std::vector<TOptionSpec> TSealCommand::Options() const
{
    return {{"recipient", true, false, N_("FILE"), N_("let this public key (wakanto-plan keygen) open the plan too")},
            {"key", true, false, N_("FILE"),
             N_("vouch for the plan with this private key (wakanto-plan keygen), which opens it too")}};
}

int TSealCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    const TSealing sealing(args, true, &io);
    TWorkingWithSingleXML plan;
    const TPlanLoad load = TPlanFile::LoadToSave(path, plan, io.Err, nullptr);
    if (plan.EmployeeData.Pwd.empty())
        throw TToolError::Failure(Format(_("{1} has no password to seal it with"), {path}));
    plan.File.Envelope = sealing.For(plan.EmployeeData.Pwd, plan.EmployeeData.IdEmployee, plan.PlanData.IdYear);
    TPlanFile::Save(path, plan, load.Document);
    return 0;
}

std::string TUnsealCommand::Summary() const
{
    return _("turn a sealed plan back into a classic one");
}

std::string TUnsealCommand::Synopsis() const
{
    return _("PLAN [--password-stdin | --key FILE]");
}

std::string TUnsealCommand::Description() const
{
    return _("Turns a sealed plan back into a classic one, in place, its document unchanged,\n"
             "for an office whose other programs read classic plans only. A classic plan is\n"
             "read by anyone who has the file, password included.\n");
}

std::vector<TOptionSpec> TUnsealCommand::Options() const
{
    return TPlanSecrets::Options();
}

int TUnsealCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    TWorkingWithSingleXML plan;
    TPlanSecrets secrets(args, io);
    const TPlanLoad load = TPlanFile::LoadToSave(path, plan, io.Err, &secrets);
    if (!load.Sealed) throw TToolError::Failure(Format(_("{1} is not sealed"), {path}));
    plan.File.Envelope = MakeClassicEnvelope();
    TPlanFile::Save(path, plan, load.Document);
    return 0;
}
