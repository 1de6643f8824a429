#pragma once

#include "Command.h"

class TDecodeCommand : public TCommand {
public:
    std::string Name() const override { return "decode"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    std::vector<TOptionSpec> QuietOptions() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
