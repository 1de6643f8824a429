#pragma once
// seal and unseal: plans turned from the classic envelope into a sealed one,
// each with a new password, and back, in place through the plan road; unseal
// (and seal --keep-password) keeps the document byte for byte.

#include "PlanCommand.h"

class TSealCommand : public TCommand {
public:
    std::string Name() const override { return "seal"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};

class TUnsealCommand : public TPlanCommand {
public:
    std::string Name() const override { return "unseal"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    TPlanOpening Opening() const override;
    int ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const override;
};
