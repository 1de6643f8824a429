// The plan tool on hostile plan files: every reading command ends with a
// status and a message, never a crash; what it prints holds no raw control
// characters that a terminal or a JSON reader would act on.

#include <gtest/gtest.h>

#include "HostilePlans.h"
#include "TempDir.h"
#include "TestPlan.h"
#include "ToolRun.h"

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
        TTestPlan::WriteDocument(path, hostile.Document);
        const int showStatus = hostile.Outcome == THostileOutcome::NotAPlan ? 1 : 0;

        const struct {
            std::vector<std::string> args;
            int status;
        } commands[] = {
            {{"show", path}, showStatus},
            {{"show", "--json", path}, showStatus | hostile.Utf8Status},
            {{"check", path}, hostile.CheckStatus},
            {{"decode", path}, hostile.Utf8Status},
        };
        for (const auto& c : commands) {
            SCOPED_TRACE(c.args[c.args.size() - 2]);
            const TToolRun r = RunTool(c.args);
            EXPECT_EQ(r.Status, c.status) << r.Err;
            if (c.status != 0) {
                EXPECT_FALSE(r.Out.empty() && r.Err.empty()) << "a failure says why";
            }
            if (c.args[0] == "show") {
                EXPECT_FALSE(HoldsControlCharacters(r.Out));
            }
        }
    }
}
