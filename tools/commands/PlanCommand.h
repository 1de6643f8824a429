#pragma once
// A command on one plan: the plan is opened once, with its secrets (its
// password or --key), and with --key judged by the key before the command
// sees it, so that every such command opens and refuses plans alike.

#include <iosfwd>
#include <string>

#include "Command.h"
#include "PlanFile.h"
#include "PlanSecrets.h"
#include "UWorkingWithSimpleXml.h"

// How a command opens its plan.
struct TPlanOpening {
    TPlanUse Use = TPlanUse::Read;
    // With --key, the key judges the plan (CheckTrust) before the command
    // sees it; a plan it must not take as its employee's is refused.
    bool JudgedByKey = true;
    // Whether --help lists the secrets' options (decode's manual page alone
    // lists them).
    bool SecretsInHelp = true;
};

// The plan a command is handed.
struct TLoadedPlan {
    const std::string& Path;
    TWorkingWithSingleXML& Plan;
    TPlanLoad Load;
    TPlanSecrets& Secrets;
    // With --key and JudgedByKey: whether the key vouches for the plan.
    bool Vouched = false;
};

// Opens the plan at `path` into `plan` as every command on plans does: the
// report, which reads many, too. Throws TToolError.
TLoadedPlan OpenPlanFor(const std::string& path, TWorkingWithSingleXML& plan, TPlanSecrets& secrets,
                        std::ostream& err, const TPlanOpening& opening = {});

class TPlanCommand : public TCommand {
protected:
    virtual TPlanOpening Opening() const { return {}; }
    // The command's own options; the secrets' are added to them.
    virtual std::vector<TOptionSpec> PlanOptions() const { return {}; }
    virtual std::vector<TOptionSpec> PlanQuietOptions() const { return {}; }
    virtual int ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const = 0;

    std::vector<TOptionSpec> Options() const final;
    std::vector<TOptionSpec> QuietOptions() const final;
    int Execute(const TParsedArgs& args, TToolIO& io) const final;
};
