/*
 * A plan command named "show" that supplies its help texts, options and work on a loaded plan by
 * overriding virtuals inherited through TPlanCommand.
 */
#pragma once

#include "PlanCommand.h"

class TShowCommand : public TPlanCommand {
public:
    std::string Name() const override { return "show"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> PlanOptions() const override;
    int ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const override;
};
