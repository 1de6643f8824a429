#pragma once

#include "Command.h"

class TShowCommand : public TCommand {
public:
    std::string Name() const override { return "show"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
