/*
 * Declares the "decode" command, a plan command that supplies its own texts, options and opening
 * mode and does its work in ExecuteOn, on a plan handed over already loaded.
 */
#pragma once

#include "PlanCommand.h"

class TDecodeCommand : public TPlanCommand {
public:
    std::string Name() const override { return "decode"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    TPlanOpening Opening() const override;
    std::vector<TOptionSpec> PlanOptions() const override;
    std::vector<TOptionSpec> PlanQuietOptions() const override;
    int ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const override;
};
