/*
 * Declares the "encode" command, which makes a plan file from a document on standard input.
 */
#pragma once

#include "Command.h"

class TEncodeCommand : public TCommand {
public:
    std::string Name() const override { return "encode"; }
    std::string Summary() const override;
    std::string Help() const override;

protected:
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
