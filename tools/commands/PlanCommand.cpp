#include "PlanCommand.h"

#include "PlanFile.h"

std::vector<TOptionSpec> TPlanCommand::Options() const
{
    std::vector<TOptionSpec> options = PlanOptions();
    for (TOptionSpec& option : TPlanSecrets::Options()) options.push_back(std::move(option));
    return options;
}

int TPlanCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    TPlanSecrets secrets(args, io);
    TWorkingWithSingleXML plan;
    const TPlanLoad load = TPlanFile::Load(path, plan, io.Err, false, &secrets);
    TLoadedPlan loaded{path, plan, load, secrets};
    if (secrets.ByKey()) loaded.Vouched = secrets.Vouch(path, plan);
    return ExecuteOn(loaded, args, io);
}
