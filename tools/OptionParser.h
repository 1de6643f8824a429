#pragma once
// Command-line options in the GNU long form: --name VALUE, --name=VALUE,
// flags as --name, "--" ending the options; -h stands for --help.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One option of a command: what the parser takes and what the help says of
// it, in one place.
struct TOptionSpec {
    TOptionSpec(std::string name, bool takesValue, bool repeatable, std::string valueName = {},
                const char* description = "")
        : Name(std::move(name)), TakesValue(takesValue), Repeatable(repeatable), ValueName(std::move(valueName)),
          Description(description)
    {
    }

    std::string Name;  // without the leading "--"
    bool TakesValue;
    bool Repeatable;
    std::string ValueName;    // in the help: --year YEAR ("VALUE" when not given)
    const char* Description;  // English, marked N_() for the catalogue
};

class TParsedArgs {
public:
    std::vector<std::string> Positionals;

    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    std::optional<std::string> Value(const std::string& name) const;
    std::vector<std::string> Values(const std::string& name) const;

    // A decimal whole number within [min, max]; throws a usage TToolError.
    std::optional<std::int32_t> Number(const std::string& name, std::int32_t min, std::int32_t max) const;

private:
    friend class TOptionParser;
    std::map<std::string, std::vector<std::string>> values_;
};

class TOptionParser {
public:
    // Throws a usage TToolError for an unknown option, a missing value, a
    // value given to a flag, or a single option given twice. "help" is always
    // known. An unknown option is named without its value: the value might be
    // something secret that was typed in the wrong place.
    static TParsedArgs Parse(const std::vector<std::string>& args, std::vector<TOptionSpec> specs);
};
