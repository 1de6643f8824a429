#pragma once
// keygen: the key pair of the people who hand plans out.

#include "Command.h"

class TKeygenCommand : public TCommand {
public:
    std::string Name() const override { return "keygen"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
