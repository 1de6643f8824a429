/*
 * Sorts a command's arguments into positionals and option values, then answers questions about
 * them. Parse() walks the list once, looks each option up in the command's specs and stores its
 * values under the name without dashes; a flag is stored as a name with no values. Commands then
 * ask by that same name through Has(), Value(), Values() or Number(). The first argument that
 * breaks a rule ends the parse with a usage error.
 */
#include "OptionParser.h"

#include <algorithm>

#include "ToolError.h"
#include "Translate.h"

// The last value wins when a repeatable option was given several times. A flag has no values and
// looks absent here; only Has() tells the two apart.
std::optional<std::string> TParsedArgs::Value(const std::string& name) const
{
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> TParsedArgs::Values(const std::string& name) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<std::int32_t> TParsedArgs::Number(const std::string& name, std::int32_t min, std::int32_t max) const
{
    const auto text = Value(name);
    if (!text) return std::nullopt;
    const auto bad = [&] {
        return TToolError::Usage(Format(_("--{1} must be a whole number from {2} to {3}, not \"{4}\""),
                                        {name, std::to_string(min), std::to_string(max), *text}));
    };
    std::size_t i = 0;
    const bool negative = !text->empty() && (*text)[0] == '-';
    if (negative) i = 1;
    // Refuses "", a lone "-" and more than ten digits, leading zeros included. Ten digits stay
    // below 10,000,000,000, so the 64-bit sum in the loop cannot overflow.
    if (i == text->size() || text->size() - i > 10) throw bad();
    std::int64_t value = 0;
    for (; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (c < '0' || c > '9') throw bad();
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    // Compared while still 64 bits wide: 3000000000 is refused here, before the cast could change
    // it.
    if (value < min || value > max) throw bad();
    return static_cast<std::int32_t>(value);
}

TParsedArgs TOptionParser::Parse(const std::vector<std::string>& args, std::vector<TOptionSpec> specs)
{
    // `specs` is a copy, so adding to it leaves the command's own list alone.
    specs.push_back({"help", false, false});
    TParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are positionals. "-5" is not: as a positional it has to
        // come after "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.Positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            // Naming the key is enough to create it with no values, which is what Has() looks for.
            parsed.values_["help"];
            continue;
        }
        // Only the dash and one letter are shown, so "-pabc" is reported as "-p" without what
        // follows.
        if (arg.rfind("--", 0) != 0) throw TToolError::Usage(Format(_("unknown option {1}"), {arg.substr(0, 2)}));

        const std::size_t eq = arg.find('=');
        // For "--year=2026" the sign is at 6, so four characters from 2 give "year". Only the
        // first "=" splits: "--a=b=c" has the value "b=c".
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const auto option = std::find_if(specs.begin(), specs.end(), [&](const TOptionSpec& s) { return s.Name == name; });
        if (option == specs.end()) throw TToolError::Usage(Format(_("unknown option {1}"), {"--" + name}));
        // Has to come before the lookup below, which creates the key and would make a first use
        // look like a second.
        if (!option->Repeatable && parsed.Has(name)) throw TToolError::Usage(Format(_("option --{1} given twice"), {name}));

        auto& values = parsed.values_[name];
        if (!option->TakesValue) {
            if (eq != std::string::npos) throw TToolError::Usage(Format(_("option --{1} takes no value"), {name}));
            continue;
        }
        // "--name=" stores an empty string, which Value() returns as a value and not as absent.
        if (eq != std::string::npos) {
            values.push_back(arg.substr(eq + 1));
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, even one with dashes, and steps past
            // it so that the loop does not read it again.
            values.push_back(args[++i]);
        } else {
            throw TToolError::Usage(Format(_("option --{1} needs a value"), {name}));
        }
    }
    return parsed;
}
