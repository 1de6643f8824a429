// The tag reader on arbitrary text and names, step by step against a plain
// model of its reading rules (the reader itself caches its searches). Also
// checks that escaping and unescaping give any value back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "uFuzzPlan.h"
#include "uSimpleXMLParser.h"

namespace {

// The reading rules as stated, searching the rest afresh on every read.
struct TModelReader {
    std::string Text;
    std::int64_t Cursor = 1;

    std::int64_t Length() const { return static_cast<std::int64_t>(Text.size()); }
    bool AtEnd() const { return Cursor >= Length() - 5; }

    bool ReadValue(const std::string& name, std::string& value)
    {
        value.clear();
        if (AtEnd()) return false;
        const std::string openTag = "<" + name + ">";
        const std::string closeTag = "</" + name + ">";
        const std::string rest = Text.substr(static_cast<std::size_t>(Cursor - 1));
        const std::size_t open = rest.find(openTag);
        const std::size_t close = rest.find(closeTag);
        if (open == std::string::npos || close == std::string::npos) {
            Cursor = Length();
            return false;
        }
        const std::size_t valueStart = open + openTag.size();
        if (close > valueStart) {
            value = TSimpleXMLParser::ReplaceFirst(rest.substr(valueStart, close - valueStart), "<<", "<");
        }
        Cursor += static_cast<std::int64_t>(close + closeTag.size());
        return true;
    }
};

const std::vector<std::string> PlanNames = {
    "RIZURAREDUDAZU", "IDYEAR",   "SETTINGS", "EMPLOYEE",   "IDEMPLOYEE",   "NAME",
    "SURNAME",        "PWD",      "LASTYEARDAYS", "THISYEARDAYS", "CHECKSUM", "FREEDAYS",
    "DAY",            "COMMENT",  "CHECKRANGE",   "SELECTEDDAYS", "UNCHANGEABLEDAYS", "",
};

void RequireSame(const TSimpleXMLParser& reader, const TModelReader& model, const std::string& what)
{
    Require(reader.Cursor == model.Cursor, what + ": cursor");
    Require(reader.TextLength == model.Length(), what + ": length");
    Require(reader.AtEnd() == model.AtEnd(), what + ": at end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);

    // The steps come from the end of the input, names either from the plan's
    // own names or from the front; what is left is the text.
    struct Step {
        bool Section;
        std::string Name;
    };
    std::vector<Step> steps(in.ConsumeIntegralInRange<std::size_t>(1, 24));
    for (Step& step : steps) {
        const auto choice = in.ConsumeIntegral<std::uint8_t>();
        step.Section = (choice & 1) != 0;
        step.Name = (choice & 2) != 0 ? in.ConsumeRandomLengthString(6)
                                      : PlanNames[(choice >> 2) % PlanNames.size()];
    }
    const std::string text = in.ConsumeRemainingBytesAsString();

    Require(TSimpleXMLParser::UnescapeValue(TSimpleXMLParser::EscapeValue(text)) == text,
            "unescaping an escaped value gives it back");

    TSimpleXMLParser reader;
    reader.SetText(text);
    TModelReader model{text, 1};
    for (const Step& step : steps) {
        std::string expected;
        const bool found = model.ReadValue(step.Name, expected);
        if (step.Section) {
            std::unique_ptr<TSimpleXMLParser> sub;
            Require(reader.ReadSection(step.Name, sub) == found, "section found");
            Require((sub != nullptr) == found, "section reader handed out");
            if (sub) {
                Require(sub->Text == expected && sub->Cursor == 1, "section content");
            }
        } else {
            std::string value = "stale";
            Require(reader.ReadValue(step.Name, value) == found, "value found");
            Require(value == expected, "value");
        }
        RequireSame(reader, model, step.Section ? "section" : "value");
    }
    return 0;
}
