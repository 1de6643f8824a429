/*
 * Feeds command lines to TOptionParser::Parse with a small option table and checks the operands,
 * values and flags that come back. Misuse must end in a TToolError whose text and status are both
 * fixed.
 */
#include <gtest/gtest.h>

#include "OptionParser.h"
#include "ToolError.h"

namespace {

// The first flag means the option takes a value, the second that it may be given more than once.
const std::vector<TOptionSpec> Specs = {{"year", true, false}, {"free", true, true}, {"force", false, false}};

}  // namespace

TEST(OptionParser, ReadsBothValueFormsRepeatsAndOperands)
{
    // The word after a value option is its value even if it starts with dashes, so --weird belongs
    // to --free. After a bare -- words are operands.
    const auto args = TOptionParser::Parse(
        {"plan.kwgu", "--year", "2027", "--free=01-01", "--free", "--weird", "--force", "--", "--not-an-option"},
        Specs);
    EXPECT_EQ(args.Positionals, (std::vector<std::string>{"plan.kwgu", "--not-an-option"}));
    EXPECT_EQ(args.Value("year"), "2027");
    EXPECT_EQ(args.Values("free"), (std::vector<std::string>{"01-01", "--weird"}));
    EXPECT_TRUE(args.Has("force"));
    EXPECT_FALSE(args.Has("help"));
    // Specs has no help entry: the parser knows -h itself.
    EXPECT_TRUE(TOptionParser::Parse({"-h"}, Specs).Has("help"));
    EXPECT_EQ(TOptionParser::Parse({"--year="}, Specs).Value("year"), "");
}

TEST(OptionParser, UsageErrorsNeverRepeatAValue)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--password=hunter2"}, "unknown option --password"},
        {{"-phunter2"}, "unknown option -p"},
        {{"--year"}, "option --year needs a value"},
        {{"--year", "1", "--year=2"}, "option --year given twice"},
        {{"--force=hunter2"}, "option --force takes no value"},
    };
    for (const auto& c : cases) {
        try {
            TOptionParser::Parse(c.args, Specs);
            ADD_FAILURE() << c.message;
        } catch (const TToolError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.Status, TToolError::UsageStatus);
        }
    }
}

TEST(OptionParser, NumbersAreStrictDecimalWithinTheirRange)
{
    const auto number = [](const std::string& text) {
        return TOptionParser::Parse({"--year=" + text}, Specs).Number("year", 1, 9999);
    };
    EXPECT_EQ(number("1"), 1);
    EXPECT_EQ(number("9999"), 9999);
    // "$10" is refused here, though a stored plan may hold "$" numbers.
    for (const char* bad : {"0", "10000", "-1", "", " 5", "5 ", "+5", "0x10", "$10", "99999999999999999999", "1e3"})
        EXPECT_THROW(number(bad), TToolError) << bad;
    EXPECT_EQ(TOptionParser::Parse({}, Specs).Number("year", 1, 9999), std::nullopt);
}
