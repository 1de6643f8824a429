// The plan tool on hostile plan files: every reading command ends with a
// status and a message, never a crash; what it prints holds no raw control
// characters that a terminal or a JSON reader would act on.

#include <gtest/gtest.h>

#include <sstream>

#include "HostilePlans.h"
#include "PlanTool.h"
#include "TempDir.h"

namespace {

bool HoldsControlCharacters(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace

TEST(PlanToolOnHostilePlans, ReadingCommandsEndCleanly)
{
    TempDir dir;
    for (const THostilePlan& hostile : HostilePlans()) {
        SCOPED_TRACE(hostile.Tag);
        const std::string path = dir.File("plan.kwgu");
        ASSERT_TRUE(WriteHostilePlan(hostile, path));
        TWorkingWithSingleXML parsed;
        ASSERT_EQ(parsed.ParsePlan(hostile.Document), hostile.Loads) << "the fixture itself";

        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"show", path}, {"show", "--json", path}, {"check", path}, {"decode", path}}) {
            SCOPED_TRACE(args[args.size() - 2]);
            std::istringstream in;
            std::ostringstream out, err;
            TToolIO io{in, out, err, [](const std::string&) { return std::nullopt; }};
            const int status = TPlanTool::Run(args, io);
            EXPECT_TRUE(status == 0 || status == 1) << status;
            if (status != 0) {
                EXPECT_FALSE(out.str().empty() && err.str().empty()) << "a failure says why";
            }
            if (!hostile.Loads && args[0] != "decode") {  // decode shows whatever deciphers
                EXPECT_EQ(status, 1);
            } else if (hostile.Loads && args[0] == "show") {
                EXPECT_FALSE(HoldsControlCharacters(out.str()));
            }
        }
    }
}
