#pragma once

#include "Command.h"

class TCheckCommand : public TCommand {
public:
    std::string Name() const override { return "check"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
