/*
 * Declares the command named "check", which reports on a loaded plan and sums up the result in its
 * exit status.
 */
#pragma once

#include "PlanCommand.h"

class TCheckCommand : public TPlanCommand {
public:
    std::string Name() const override { return "check"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    int ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const override;
};
