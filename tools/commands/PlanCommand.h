#pragma once
// A command on one plan: the plan is opened once, with its secrets (its
// password or --key), and with --key judged by the key before the command
// sees it, so that every such command opens and refuses plans alike.

#include <string>

#include "Command.h"
#include "PlanSecrets.h"
#include "UWorkingWithSimpleXml.h"

// The plan a command is handed.
struct TLoadedPlan {
    const std::string& Path;
    TWorkingWithSingleXML& Plan;
    const TPlanLoad& Load;
    TPlanSecrets& Secrets;
    // With --key: whether the key vouches for the plan; a plan it must not
    // take as its employee's was refused before the command.
    bool Vouched = false;
};

class TPlanCommand : public TCommand {
protected:
    // The command's own options; the secrets' are added to them.
    virtual std::vector<TOptionSpec> PlanOptions() const { return {}; }
    virtual int ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const = 0;

    std::vector<TOptionSpec> Options() const final;
    int Execute(const TParsedArgs& args, TToolIO& io) const final;
};
