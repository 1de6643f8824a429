/*
 * Loads the known-answer data from the folder the build names and turns it into values that tests
 * can compare. Unusable() is to be asked first: it returns a reason for skipping, whereas the
 * loaders throw on a file they cannot read or parse. CipherVectors() splits tab-separated lines
 * and decodes their hexadecimal columns; PlanFields() runs a small JSON reader, which walks its
 * text once from front to back, and fills a TTestPlan.
 */
#include "KnownAnswers.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "uPlanKeys.h"

namespace KnownAnswers {

namespace {

const std::string Folder = WAKANTO_TEST_VECTORS;

std::string ReadFile(const std::string& name)
{
    std::ifstream in(File(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + File(name));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Just enough JSON for the fields file: one object whose members are
// strings, whole numbers, Booleans or lists of strings.
class TFieldsReader {
public:
    using TValue = std::variant<std::string, long long, bool, std::vector<std::string>>;

    explicit TFieldsReader(std::string text) : text_(std::move(text)) {}

    // A comma must be followed by another name, so a trailing comma throws. A repeated name keeps
    // its last value, and text behind the closing brace is not looked at.
    std::map<std::string, TValue> Object()
    {
        std::map<std::string, TValue> members;
        Expect('{');
        if (Peek() == '}') return ++at_, members;
        for (;;) {
            std::string name = String();
            Expect(':');
            members[name] = Value();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect('}');
            return members;
        }
    }

private:
    TValue Value()
    {
        const char c = Peek();
        if (c == '"') return String();
        if (c == '[') {
            std::vector<std::string> list;
            ++at_;
            if (Peek() == ']') return ++at_, list;
            for (;;) {
                list.push_back(String());
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect(']');
                return list;
            }
        }
        if (text_.compare(at_, 4, "true") == 0) return at_ += 4, true;
        if (text_.compare(at_, 5, "false") == 0) return at_ += 5, false;
        std::size_t used = 0;
        // stoll stops at the first character that is no digit and reports how far it got: "2027,"
        // gives 2027 and used = 4. Text that does not start with a number makes it throw.
        const long long number = std::stoll(text_.substr(at_), &used);
        at_ += used;
        return number;
    }

    std::string String()
    {
        Expect('"');
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\') {
                const char e = text_.at(++at_);
                if (e == 'u') {
                    // at_ stands on the "u" here; += 4 moves it to the last digit, and the ++at_
                    // shared by all escapes steps past that.
                    const unsigned code = static_cast<unsigned>(std::stoul(text_.substr(at_ + 1, 4), nullptr, 16));
                    at_ += 4;
                    AppendUtf8(s, code);
                } else
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                ++at_;
            } else
                s += text_[at_++];
        }
        // The loop also stops at the end of the text; Peek() then throws, so an unclosed string is
        // not accepted.
        Expect('"');
        return s;
    }

    // Four hexadecimal digits reach 0xFFFF at most, so three bytes are enough. 0x142 takes the
    // middle branch: 0xC0 | 5 and 0x80 | 2 give C5 82.
    static void AppendUtf8(std::string& s, unsigned code)
    {
        if (code < 0x80) {
            s += static_cast<char>(code);
        } else if (code < 0x800) {
            s += static_cast<char>(0xC0 | (code >> 6));
            s += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (code >> 12));
            s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Skips white space but leaves the character found unread. Because it throws at the end,
    // callers may index text_ at at_ afterwards.
    char Peek()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
        if (at_ >= text_.size()) throw std::runtime_error("the fields file ends too soon");
        return text_[at_];
    }

    void Expect(char c)
    {
        if (Peek() != c) throw std::runtime_error(std::string("the fields file lacks '") + c + "'");
        ++at_;
    }

    std::string text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string Unusable()
{
    if (!std::filesystem::is_directory(Folder)) return "no known-answer data at " + Folder;
    // The stored answers hold for these constants alone, so a build with others skips instead of
    // failing.
    if (PlanKey != 23311 || KeyMultiplier != 52845 || KeyAddend != 22719)
        return "the known-answer data is for the default cipher constants";
    return {};
}

std::string File(const std::string& name)
{
    return Folder + "/" + name;
}

std::vector<TCipherVector> CipherVectors()
{
    std::vector<TCipherVector> vectors;
    std::istringstream lines(ReadFile("cipher-vectors.tsv"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab1 = line.find('\t');
        // Without a first tab, tab1 + 1 wraps to 0 and this search finds nothing either, so one
        // check covers both.
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos)
            throw std::runtime_error("a cipher vector without three columns: " + line);
        // With "a", a tab, "4142" and a tab, tab1 is 1 and tab2 is 6, so the middle column has 4
        // digits and decodes to "AB". The last column runs to the end of the line.
        vectors.push_back({line.substr(0, tab1), FromHex(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                           FromHex(line.substr(tab2 + 1))});
    }
    // An empty list would let a test that loops over it pass without comparing anything.
    if (vectors.empty()) throw std::runtime_error("no cipher vectors in " + File("cipher-vectors.tsv"));
    return vectors;
}

TTestPlan PlanFields()
{
    auto fields = TFieldsReader(ReadFile("plan-2027.fields.json")).Object();
    // These helpers throw when a member is absent or of another kind, so no default stays in the
    // plan unnoticed. Text goes through Cp1250; list entries do not.
    auto text = [&](const char* name) { return Cp1250(std::get<std::string>(fields.at(name))); };
    auto number = [&](const char* name) { return static_cast<std::int32_t>(std::get<long long>(fields.at(name))); };
    auto list = [&](const char* name) { return std::get<std::vector<std::string>>(fields.at(name)); };
    TTestPlan plan;
    plan.IdYear = number("IdYear");
    plan.CheckRange = std::get<bool>(fields.at("CheckRange"));
    plan.Comment = text("Comment");
    plan.FreeDays = list("FreeDays");
    plan.IdEmployee = text("IdEmployee");
    plan.Name = text("Name");
    plan.Surname = text("Surname");
    plan.Pwd = text("Pwd");
    plan.ThisYearDays = number("ThisYearDays");
    plan.LastYearDays = number("LastYearDays");
    plan.Checksum = number("Checksum");
    plan.SelectedDays = list("SelectedDays");
    plan.UnchangeableDays = list("UnchangeableDays");
    return plan;
}

std::string FromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0) throw std::runtime_error("an odd number of hexadecimal digits");
    std::string bytes;
    // Two digits make one byte, "EA" giving 234; an empty text gives an empty result.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace KnownAnswers
