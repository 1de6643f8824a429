/*
 * Opens a plan with its secrets and, where the opening asks for it, has the key judge the plan
 * before the command runs. Execute keeps the secrets and the plan on its own stack while ExecuteOn
 * works through the references in TLoadedPlan.
 */
#include "PlanCommand.h"

namespace {

std::vector<TOptionSpec> WithSecrets(std::vector<TOptionSpec> options, bool listed)
{
    if (listed)
        for (TOptionSpec& option : TPlanSecrets::Options()) options.push_back(std::move(option));
    return options;
}

}  // namespace

TLoadedPlan OpenPlanFor(const std::string& path, TWorkingWithSingleXML& plan, TPlanSecrets& secrets,
                        std::ostream& err, const TPlanOpening& opening)
{
    TLoadedPlan loaded{path, plan, TPlanFile::Load(path, plan, err, opening.Use, &secrets), secrets};
    if (opening.JudgedByKey && secrets.ByKey()) loaded.Vouched = secrets.Vouch(path, plan);
    return loaded;
}

std::vector<TOptionSpec> TPlanCommand::Options() const
{
    return WithSecrets(PlanOptions(), Opening().SecretsInHelp);
}

std::vector<TOptionSpec> TPlanCommand::QuietOptions() const
{
    // Negated against Options(), so the secrets' options are added to one of the two lists and not
    // to both.
    return WithSecrets(PlanQuietOptions(), !Opening().SecretsInHelp);
}

int TPlanCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    TPlanSecrets secrets(args, io);
    TWorkingWithSingleXML plan;
    TLoadedPlan loaded = OpenPlanFor(path, plan, secrets, io.Err, Opening());
    return ExecuteOn(loaded, args, io);
}
