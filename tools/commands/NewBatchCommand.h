#pragma once

#include "Command.h"

class TNewBatchCommand : public TCommand {
public:
    std::string Name() const override { return "new-batch"; }
    std::string Summary() const override;

    // The file in the output folder that holds every plan's password.
    static constexpr const char* PasswordFileName = "passwords.csv";
    // A larger staff is given in parts.
    static constexpr std::size_t MaxRows = 10000;
    // Bad rows named in one run; past them they are only counted.
    static constexpr std::size_t MaxBadRowsNamed = 100;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
