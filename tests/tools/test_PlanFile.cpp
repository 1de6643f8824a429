// Every command that reads a plan reads it as the program does: a plan whose
// save was cut short is read from the safety copy that save left behind.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "FailingTools.h"
#include "TestPlan.h"
#include "ToolRun.h"
#include "UWorkingWithSimpleXml.h"

namespace {

// The safety copies go to this test's own folder.
class ScopedStateFolder {
public:
    explicit ScopedStateFolder(const std::string& folder)
    {
        if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~ScopedStateFolder()
    {
        if (old_.empty()) ::unsetenv("XDG_STATE_HOME");
        else ::setenv("XDG_STATE_HOME", old_.c_str(), 1);
    }

private:
    std::string old_;
};

}  // namespace

TEST(PlanFile, APlanWhoseSaveWasCutShortIsReadFromItsSafetyCopy)
{
    TempDir dir;
    const ScopedStateFolder state(dir.File("state"));
    const std::string plan = dir.File("plan.kwgu");
    TTestPlan before;
    before.SelectedDays = {"20270705"};
    before.WriteTo(plan);
    // A second name makes the save write into the plan itself, after a safety copy.
    ASSERT_EQ(::link(plan.c_str(), dir.File("second-name.kwgu").c_str()), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TWorkingWithSingleXML document;
        document.Inform = [](const std::string&, const std::string&) {};
        if (!document.LoadPlan(plan)) ::_exit(1);
        document.PlanData.IdYear = 2028;  // the first bytes differ, so half a plan does not read
        document.Tools = std::make_unique<TToolsKilledInPlace>();
        document.SavePlan();
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_NE(ReadBytes(plan), before.FileBytes()) << "half of the new plan over the old one";

    const std::string warning =
        "wakanto-plan: warning: the last save of " + plan +
        " was cut short; read the plan as it was before that save, from its safety copy\n";
    const struct {
        std::vector<std::string> args;
        std::string output;  // what standard output or the report holds
    } cases[] = {
        {{"show", "--json", plan}, "\"chosenDays\": [\"2027-07-05\"]"},
        {{"check", plan}, plan + ": no problems found\n"},
        {{"decode", plan}, before.Document() + "\n"},
        {{"report", plan, "--out", dir.File("team.csv")}, "0042;Anna;Kowalska;26;0;1;25;nie;05.07–05.07;nie;tak;nie oddany\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const TToolRun r = RunTool(c.args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, warning);
        const std::string output = c.args[0] == "report" ? ReadBytes(dir.File("team.csv")) : r.Out;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
}
