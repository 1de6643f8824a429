// The real wakanto-plan binary, as a user or a script runs it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <grp.h>
#include <thread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "TempDir.h"

namespace {

// The path comes from the build through a macro. It goes to execv, which searches no PATH, so it
// has to name the binary itself.
const std::string Tool = WAKANTO_PLAN_BINARY;
// Holds letters outside ASCII, so a test that reads the password back also proves that its
// encoding survived the way through the tool.
const std::string Password = "Hasło-Żółw#42";

// What one run left behind. Status stays -1 when the pipes cannot be made or the child did not
// exit by itself, and no test expects that value, so such a run fails its first status check.
struct TResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The exit status of a child. One that the caller gave up waiting for (a
// hang) is killed first, so that a fault fails the test instead of stalling it.
int Reap(pid_t pid, bool gaveUp)
{
    // waitpid below has no time limit, so the kill has to come first or a hanging child would
    // block here for good.
    if (gaveUp) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code. The -1 keeps it apart from the tool's own 0, 1
    // and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Which user the child runs as. Permission tests need Unprivileged, because root passes the mode
// bits they rely on.
enum class TUser { Same, Unprivileged };

// Runs the tool in a session of its own, so that it has no terminal to ask a
// password on, feeding it `input`. Unprivileged: as nobody when the test runs
// as root, who may write any file. With `output`, standard output goes to
// that file instead of the result. `environment` entries are set
// ("NAME=value") or, without "=", removed.
TResult RunTool(const std::vector<std::string>& args, const std::string& input = "", TUser user = TUser::Same,
                const char* output = nullptr, const std::vector<std::string>& environment = {})
{
    // O_CLOEXEC closes the original pipe ends at exec, while the copies dup2 puts on 0, 1 and 2
    // stay open. Without it the tool would inherit the write end of its own input and never see
    // the end of it.
    int in[2], out[2], err[2];
    // The default result carries Status -1, so a caller that checks the status fails instead of
    // reading a run that never took place.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    // The child reports its own setup failures as 125 (output file not opened), 126 (user not
    // changed) and 127 (exec failed), numbers that the tests do not expect from the tool.
    if (pid == 0) {
        ::setsid();
        // Entries are applied in order, so a later one wins: "LC_ALL" followed by "LC_ALL=C" first
        // removes the variable and then sets it to C.
        for (const std::string& setting : environment) {
            // Splits at the first "=" only, so a value may itself contain one.
            const auto eq = setting.find('=');
            if (eq == std::string::npos) ::unsetenv(setting.c_str());
            else ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
        }
        // The group goes first, because a process that has given up root's user id may no longer
        // change its group.
        if (user == TUser::Unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::dup2(in[0], 0);
        // Opened without O_CREAT, so the file must already exist. It is opened after the change of
        // user, hence with that user's rights.
        const int outFd = output != nullptr ? ::open(output, O_WRONLY) : out[1];
        if (outFd < 0) ::_exit(125);
        ::dup2(outFd, 1);
        ::dup2(err[1], 2);
        // The array points into Tool and args without copying. That holds because both outlive the
        // execv call, which needs the closing null pointer to find the end of the list.
        std::vector<char*> argv{const_cast<char*>(Tool.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(Tool.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, writing to a tool that has already quit returns an error instead of
    // killing the test process. The input goes out in one write before any output is read, which
    // suits the short inputs used here. Closing the pipe afterwards gives the tool its end of
    // input, at once when the input is empty.
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) { /* the tool may not read it */ }
    ::close(in[1]);

    TResult result;
    // Both streams are watched together. Reading one to its end first could deadlock, with the
    // tool blocked on the other pipe once that is full.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    // The 10 seconds limit each silence, not the whole run. A timeout or a poll error leaves the
    // loop with open above 0, which Reap then takes as a hang.
    while (open > 0 && ::poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // Tests for any event, not just POLLIN: a closed pipe may report only POLLHUP, and it
            // takes the read below to notice the end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ::close(fds[i].fd);
            // poll skips negative descriptors, so the finished stream stays in the array while the
            // other one is still being read.
            fds[i].fd = -1;
            --open;
        }
    }
    // Both streams at their end means that the tool is finishing, and Reap simply waits for it.
    // Otherwise it is killed first.
    result.Status = Reap(pid, open > 0);
    return result;
}

// Takes args by value, so a shared base list such as newFresh stays unchanged from case to case.
// The additions go to the end.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Searches both streams for the password's UTF-8 bytes. `what` names the case in the failure
// message.
void ExpectNoPassword(const TResult& r, const std::string& what)
{
    EXPECT_EQ(r.Out.find(Password), std::string::npos) << what;
    EXPECT_EQ(r.Err.find(Password), std::string::npos) << what;
}

}  // namespace

// Sends one plan through `new` and `show --json` and compares the whole output, so a change in key
// order, spacing or escaping also fails here.
TEST(PlanToolBinary, NewThenShowJsonKeepsPolishText)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    // The dates mix the accepted notations: full ISO dates, an ISO range, and day.month without a
    // year, which takes the year from --year. "05.07..6.07" thus becomes 2027-07-05 and
    // 2027-07-06. The comment holds quotes and angle brackets to test the escaping in the plan and
    // in the JSON.
    const TResult made = RunTool({"new", file, "--year", "2027", "--employee-id", "ŁK/7", "--name", "Żaneta",
                                  "--surname", "Gęślicka-Źrebiec", "--days-due", "20", "--days-carried", "6",
                                  "--free", "2027-01-01,2027-12-24..2027-12-26", "--chosen", "05.07..6.07",
                                  "--unchangeable", "05.07.2027", "--comment", "Zaplanuj urlop do 31 stycznia. \"<ok>\"",
                                  "--work-weekends", "--no-polish-holidays", "--password-stdin"},
                                 Password + "\n");
    ASSERT_EQ(made.Status, 0) << made.Err;
    // Success is silent on both streams.
    EXPECT_EQ(made.Out + made.Err, "");

    const TResult shown = RunTool({"show", "--json", file});
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    // The derived values follow from the options: 20 due + 6 carried = 26 available, less 2 chosen
    // = 24 left. 5 July 2027 is a Monday, so the weekend of 3 and 4 July joins the two chosen days
    // to a rest of 4 days, short of 14. Weekends count as free here although the plan was made
    // with --work-weekends, which "weekendsAssumedFree" says.
    EXPECT_EQ(shown.Out, "{\n"
                         "  \"year\": 2027,\n"
                         "  \"employeeId\": \"ŁK/7\",\n"
                         "  \"name\": \"Żaneta\",\n"
                         "  \"surname\": \"Gęślicka-Źrebiec\",\n"
                         "  \"daysDue\": 20,\n"
                         "  \"daysCarried\": 6,\n"
                         "  \"daysAvailable\": 26,\n"
                         "  \"daysChosen\": 2,\n"
                         "  \"daysLeft\": 24,\n"
                         "  \"limitCheck\": true,\n"
                         "  \"counter\": 0,\n"
                         "  \"freeDays\": [\"2027-01-01\", \"2027-12-24\", \"2027-12-25\", \"2027-12-26\"],\n"
                         "  \"chosenDays\": [\"2027-07-05\", \"2027-07-06\"],\n"
                         "  \"unchangeableDays\": [\"2027-07-05\"],\n"
                         "  \"teamLoad\": {\"state\": \"missing\", \"file\": \"zespol-2027.kwgt\"},\n"
                         "  \"comment\": \"Zaplanuj urlop do 31 stycznia. \\\"<ok>\\\"\",\n"
                         "  \"labourCode\": {\n"
                         "    \"weekendsAssumedFree\": true,\n"
                         "    \"longestRestDays\": 4,\n"
                         "    \"longestRestFrom\": \"2027-07-03\",\n"
                         "    \"longestRestTo\": \"2027-07-06\",\n"
                         "    \"restOf14Days\": false,\n"
                         "    \"chosenByEndOfSeptember\": 2,\n"
                         "    \"carriedOverCovered\": false,\n"
                         "    \"daysOnDemandLeft\": 4,\n"
                         "    \"saturdayHolidays\": [\"2027-05-01\", \"2027-12-25\"],\n"
                         "    \"bridgeDays\": []\n"
                         "  }\n"
                         "}\n");
    ExpectNoPassword(shown, "show --json");
    const TResult text = RunTool({"show", file});
    // The padding after the label is part of the match, so this also pins the column in which the
    // values start.
    EXPECT_NE(text.Out.find("Surname:              Gęślicka-Źrebiec\n"), std::string::npos) << text.Out;
    ExpectNoPassword(text, "show");
}

// A decoded document encoded again must give the same bytes. This holds only while encoding is
// deterministic, so anything random or time-dependent in the file format would break it.
TEST(PlanToolBinary, NewDecodeEncodeAreByteForByte)
{
    TempDir dir;
    const std::string made = dir.File("made.kwgu");
    ASSERT_EQ(RunTool({"new", made, "--days-due=26", "--polish-holidays", "--name=Łucja", "--comment=<<ó>>",
                       "--password-stdin"},
                      Password + "\n")
                  .Status,
              0);
    // The first character of `raw` decides whether a flag is passed, so an empty entry adds no
    // argument instead of an empty one.
    for (const char* raw : {"", "--raw"}) {
        const std::vector<std::string> flags = *raw ? std::vector<std::string>{raw} : std::vector<std::string>{};
        const TResult decoded = RunTool(With({"decode", made}, flags));
        ASSERT_EQ(decoded.Status, 0) << decoded.Err;
        // With --raw the text stays in code page 1250, where Ł is the single byte A3; otherwise it
        // comes out as UTF-8. The escape "\xA3" ends before the u, which is not a hexadecimal
        // digit.
        EXPECT_NE(decoded.Out.find(*raw ? "\xA3ucja" : "Łucja"), std::string::npos) << raw;
        // Each pass writes a file of its own, because `encode` without --force refuses one that
        // exists.
        const std::string again = dir.File(std::string("again") + raw + ".kwgu");
        ASSERT_EQ(RunTool(With({"encode", again}, flags), decoded.Out).Status, 0) << raw;
        EXPECT_EQ(ReadBytes(again), ReadBytes(made)) << raw;
    }
}

// One fixture carries a problem of each kind, to pin both the wording and the order of the report.
TEST(PlanToolBinary, CheckReportsEveryProblemOfAFixture)
{
    TempDir dir;
    TTestPlan plan;
    plan.ThisYearDays = 2;
    plan.FreeDays = {"20271224"};
    // Two entries are the same day, and "x1" is no day code at all, yet the limit line counts all
    // 6 entries against the 2 days due.
    plan.SelectedDays = {"20271224", "20270431", "20260105", "x1", "20270301", "20270301"};
    const std::string file = dir.File("faulty.kwgu");
    plan.WriteTo(file);

    const TResult r = RunTool({"check", file});
    EXPECT_EQ(r.Status, 1);
    // The order is not simply that of the list: 20271224 stands first there but is reported after
    // the faults of the other entries, because clashes with free days follow them and the limit
    // comes last. The repeated day gives one line, not two.
    EXPECT_EQ(r.Out, file + ": chosen days: 2027-04-31 does not exist\n" +        //
                         file + ": chosen days: 2026-01-05 is not in the plan's year 2027\n" +
                         file + ": chosen days: \"x1\" is not a day code\n" +   //
                         file + ": chosen days: 2027-03-01 is listed more than once\n" +
                         file + ": chosen days: 2027-12-24 is a free day\n" +   //
                         file + ": 6 days chosen, but only 2 due (2 this year + 0 carried over) while the limit "
                                "check is on\n");
    // The problems are the result that was asked for, so they go to standard output, and standard
    // error stays empty despite the status 1.
    EXPECT_EQ(r.Err, "");

    // A fixture with its default values has no faults. It replaces the faulty file, so the second
    // run differs from the first only in the content.
    TTestPlan sound;
    sound.WriteTo(file);
    const TResult ok = RunTool({"check", file});
    EXPECT_EQ(ok.Status, 0);
    EXPECT_EQ(ok.Out, file + ": no problems found\n");
}

// Covers refusals before anything is written. A mistake in the command line gives status 2; a file
// that cannot be read, opened or replaced, or text that the code page cannot hold, gives 1.
TEST(PlanToolBinary, BadInputGivesOneLineAndTouchesNoFile)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    const std::string junk = dir.File("junk.kwgu");
    // Never created by the test itself, so its existence after a case means that the tool wrote
    // something before refusing.
    const std::string fresh = dir.File("fresh.kwgu");
    TTestPlan{}.WriteTo(plan);
    WriteBytes(junk, "not enciphered at all");
    const std::string planBytes = ReadBytes(plan);
    // Valid as it stands, so the option that a case adds is the only reason for its refusal.
    const std::vector<std::string> newFresh = {"new", fresh, "--days-due=26", "--password-stdin"};

    // For the limit case, 4 January to 28 February 2027 is 56 days or 8 full weeks, hence 40
    // weekdays. 6 January, a Polish holiday, falls on a Wednesday and leaves the 39 of the
    // message, against 26 due.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;  // the whole of stderr after "wakanto-plan: "
    } cases[] = {
        {"no command", {}, 2, "missing COMMAND; see wakanto-plan --help"},
        {"unknown command", {"shw", plan}, 2, "unknown command \"shw\"; see wakanto-plan --help"},
        {"unknown tool option", {"--verbose"}, 2, "unknown option --verbose"},
        {"unknown option", {"show", "--xml", plan}, 2, "unknown option --xml"},
        {"password on argv", With(newFresh, {"--password=" + Password}), 2, "unknown option --password"},
        {"no file", {"show"}, 2, "missing FILE"},
        {"two files", {"check", plan, plan}, 2, "more than one FILE given"},
        {"missing file", {"show", dir.File("none.kwgu")}, 1,
         "cannot read " + dir.File("none.kwgu") + ": No such file or directory"},
        {"a folder", {"check", dir.Path().string()}, 1, "cannot read " + dir.Path().string() + ": not a regular file"},
        {"not a plan", {"show", junk}, 1,
         junk + " is not a plan that can be opened: damaged or saved by another program"},
        {"bad date", With(newFresh, {"--free", "2027-02-30"}), 2, "bad date \"2027-02-30\": no such day"},
        {"backward range", With(newFresh, {"--chosen", "12-31..12-01"}), 2,
         "bad range \"12-31..12-01\": it ends before it starts"},
        {"year 27", With(newFresh, {"--year=27"}), 2,
         "the year 27 is outside 1900..2100; give --any-year if it is meant"},
        {"a batch's year 2101", {"new-batch", junk, "--out-dir", fresh, "--year=2101"}, 2,
         "the year 2101 is outside 1900..2100; give --any-year if it is meant"},
        {"year 0", With(newFresh, {"--year=0", "--any-year"}), 2, "--year must be a whole number from 1 to 9999, not \"0\""},
        {"year 10000", With(newFresh, {"--year=10000", "--any-year"}), 2,
         "--year must be a whole number from 1 to 9999, not \"10000\""},
        {"negative days", With(newFresh, {"--days-carried=-1"}), 2,
         "--days-carried must be a whole number from 0 to 1000000, not \"-1\""},
        {"days missing", {"new", fresh, "--password-stdin"}, 2, "missing --days-due"},
        {"not in code page", With(newFresh, {"--name=Niño"}), 1, "--name holds \"ñ\", which code page 1250 cannot hold"},
        // The range leaves out the weekends, free by default.
        {"over the limit", With(newFresh, {"--year=2027", "--chosen=04.01..28.02"}), 2,
         "39 days chosen, but only 26 due (26 this year + 0 carried over) while the limit check is on"},
        {"no terminal", {"new", fresh, "--days-due=26"}, 2, "no terminal to ask for the password on; give --password-stdin"},
        {"new over a plan", {"new", plan, "--days-due=1", "--password-stdin"}, 1,
         plan + " already exists; give --force to replace it"},
        {"encode over a plan", {"encode", plan}, 1, plan + " already exists; give --force to replace it"},
    };
    for (const auto& c : cases) {
        // Each case gets the password on standard input, even one that fails before reading it;
        // RunTool puts up with input that is not read. In the case without --password-stdin the
        // tool must refuse, since its session has no terminal.
        const TResult r = RunTool(c.args, Password + "\n");
        EXPECT_EQ(r.Status, c.status) << c.what;
        EXPECT_EQ(r.Err, "wakanto-plan: " + c.message + "\n") << c.what;
        EXPECT_EQ(r.Out, "") << c.what;
        ExpectNoPassword(r, c.what);
        EXPECT_EQ(ReadBytes(plan), planBytes) << c.what;
        EXPECT_EQ(ReadBytes(junk), "not enciphered at all") << c.what;
        EXPECT_FALSE(std::filesystem::exists(fresh)) << c.what;
        // Only plan and junk may be left. The count also catches a temporary file under a name
        // that the test does not know.
        EXPECT_EQ(dir.EntryCount(), 2u) << c.what;
    }
}

// --force is what separates this from the "already exists" refusals. The year 2030 differs from
// the fixture's 2027, so finding it proves that the content was replaced.
TEST(PlanToolBinary, ForceReplacesAnExistingPlan)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    TTestPlan{}.WriteTo(plan);
    ASSERT_EQ(RunTool({"new", plan, "--force", "--year=2030", "--days-due=1", "--password-stdin"}, "x\n").Status, 0);
    EXPECT_NE(RunTool({"show", plan}).Out.find("Year:                 2030\n"), std::string::npos);
    // A single entry means that no temporary or backup file stayed beside the plan.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// The folder is opened to others so that the unprivileged user can reach the plan, and the plan
// itself is made read-only once written. Commands that asked for write access would then fail.
TEST(PlanToolBinary, InspectingNeedsNoWriteAccess)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string plan = dir.File("plan.kwgu");
    TTestPlan{}.WriteTo(plan);
    ::chmod(plan.c_str(), 0444);
    for (const char* command : {"show", "check", "decode"}) {
        // Runs unprivileged because for root the 0444 mode would prove nothing.
        const TResult r = RunTool({command, plan}, "", TUser::Unprivileged);
        EXPECT_EQ(r.Status, 0) << command << ": " << r.Err;
    }
}

// The failures come from the file system, not from the command line, so the status is 1 and the
// message carries the system's reason.
TEST(PlanToolBinary, CannotWriteSaysWhyAndLeavesNothing)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string locked = dir.File("locked");
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);  // nobody but root may write in it
    // A folder with a plan's name: --force may replace a plan, but not this.
    const std::string folder = dir.File("folder.kwgu");
    std::filesystem::create_directory(folder);
    // The parent folder is deliberately never created.
    const std::string missing = dir.File("none") + "/plan.kwgu";
    const std::string inLocked = locked + "/plan.kwgu";
    const std::string document = TTestPlan{}.Document();

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string message;  // the whole of stderr after "wakanto-plan: "
    } cases[] = {
        {"new, no such folder", {"new", missing, "--days-due=1", "--no-polish-holidays", "--password-stdin"}, "x\n",
         "cannot write " + missing + ": No such file or directory"},
        {"new, folder not writable", {"new", inLocked, "--days-due=1", "--no-polish-holidays", "--password-stdin"}, "x\n",
         "cannot write " + inLocked + ": Permission denied"},
        {"encode, folder not writable", {"encode", inLocked}, document,
         "cannot write " + inLocked + ": Permission denied"},
        {"encode --force over a folder", {"encode", "--force", folder}, document,
         "cannot write " + folder + ": not a regular file"},
    };
    for (const auto& c : cases) {
        // As root, the write into the locked folder would succeed, hence the unprivileged user.
        const TResult r = RunTool(c.args, c.input, TUser::Unprivileged);
        EXPECT_EQ(r.Status, 1) << c.what;
        EXPECT_EQ(r.Err, "wakanto-plan: " + c.message + "\n") << c.what;
        EXPECT_EQ(r.Out, "") << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(locked));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The count covers `locked` and `folder`, so neither the missing parent nor a temporary file
    // was created.
    EXPECT_EQ(dir.EntryCount(), 2u);
}

// Writes to /dev/full fail with ENOSPC. Buffered output may meet that error only when it is
// flushed at the end, so a tool that never checked the flush would exit with 0 and lose its output
// unnoticed.
TEST(PlanToolBinary, StandardOutputThatCannotBeWrittenIsAFailure)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    TTestPlan{}.WriteTo(plan);
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to write to";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", plan}, {"show", "--json", plan}, {"check", plan}, {"decode", plan}, {"--help"}}) {
        // Standard error still goes to the pipe, which is why the message can be checked while
        // standard output is unusable.
        const TResult r = RunTool(args, "", TUser::Same, "/dev/full");
        EXPECT_EQ(r.Status, 1) << args[0];
        EXPECT_EQ(r.Err, "wakanto-plan: cannot write standard output\n") << args[0];
    }
}

namespace {

// Starts the tool with `args` on a pseudo-terminal of its own; -1 where none can be had.
pid_t ToolOnATerminal(const std::vector<std::string>& args, int& master)
{
    // Built before the fork, so that the child has nothing left to do but exec.
    std::vector<char*> argv{const_cast<char*>(Tool.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // forkpty gives the child a new session with the pseudo-terminal as its controlling terminal
    // and as descriptors 0, 1 and 2. The caller keeps `master`, on which it types and reads the
    // screen, and has to close it.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execv(Tool.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Starts `new FILE` on a pseudo-terminal of its own; -1 where none can be had.
pid_t NewPlanOnATerminal(const std::string& file, int& master)
{
    // Without --password-stdin, so the tool has to ask on the terminal.
    return ToolOnATerminal({"new", file, "--days-due=26"}, master);
}

// Ended and TimedOut are kept apart because only a silent tool has to be killed; one that ended
// needs just to be waited for.
enum class TScreen { More, Ended, TimedOut };

// Appends what the terminal shows next to `screen`.
TScreen ReadScreen(int master, std::string& screen)
{
    pollfd fd{master, POLLIN, 0};
    // The 10 seconds limit one silence; a poll error counts as a timeout too.
    if (::poll(&fd, 1, 10000) <= 0) return TScreen::TimedOut;
    // One read may bring only part of a prompt, so callers search the collected screen, not the
    // latest piece.
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return TScreen::Ended;  // EIO once the tool has ended
    screen.append(buffer, static_cast<std::size_t>(n));
    return TScreen::More;
}

struct TTerminalRun {
    std::string Screen;  // everything the terminal showed
    // Also the index of the next prompt to wait for, which keeps the answers in order and gives
    // one answer to each prompt.
    int Answered = 0;
    bool GaveUp = false;  // the terminal stayed silent
};

// Reads what the terminal shows until the tool ends, typing `answer` once
// each of `prompts` is there, in their order.
TTerminalRun AnswerPrompts(int master, const std::vector<std::string>& prompts, const std::string& answer)
{
    TTerminalRun run;
    for (;;) {
        const TScreen next = ReadScreen(master, run.Screen);
        // Set on each pass, so after the loop it tells whether the last read timed out, which is
        // what Reap needs to know.
        run.GaveUp = next == TScreen::TimedOut;
        if (next != TScreen::More) break;
        const auto at = static_cast<std::size_t>(run.Answered);
        // The search covers the whole screen, so a prompt must not be part of earlier text.
        // "Password: " and "Repeat the password: " stay apart by the capital P. After the last
        // answer the loop only reads on until the tool ends.
        if (at < prompts.size() && run.Screen.find(prompts[at]) != std::string::npos) {
            // The newline stands for the Enter key; the terminal hands over the line only then.
            const std::string line = answer + "\n";
            if (::write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
            ++run.Answered;
        }
    }
    return run;
}

}  // namespace

// What is typed on `master` would show up in the screen text if the terminal echoed it, so a
// screen without the password proves that echo was off.
TEST(PlanToolBinary, ThePasswordPromptOnATerminalDoesNotEcho)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    int master = -1;
    const pid_t pid = NewPlanOnATerminal(file, master);
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
    const TTerminalRun run = AnswerPrompts(master, {"Password: ", "Repeat the password: "}, Password);
    // Reaped before `master` is closed, since closing it hangs up the terminal and could end the
    // tool with SIGHUP instead of its own status.
    const int status = Reap(pid, run.GaveUp);
    ::close(master);
    EXPECT_EQ(run.Answered, 2) << run.Screen;
    ASSERT_EQ(status, 0) << run.Screen;
    EXPECT_EQ(run.Screen.find(Password), std::string::npos) << run.Screen;

    // Reads the stored password back, which shows that the typed bytes arrived whole, Polish
    // letters included.
    const TResult decoded = RunTool({"decode", file});
    EXPECT_NE(decoded.Out.find("<PWD>" + Password + "</PWD>"), std::string::npos);
}

// Checks the prompts, the missing echo and the effect on the file: after `seal`, `show` must
// accept the new password and refuse the old one.
TEST(PlanToolBinary, SealAsksTheNewPasswordTwiceOnATerminalWithoutEcho)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    TTestPlan{}.WriteTo(file);  // its password: sekret
    int master = -1;
    const pid_t pid = ToolOnATerminal({"seal", file}, master);
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
    // The prompts name the file. "New password for" is not found inside the repeated prompt, whose
    // "new" is in lower case, so the two cannot be confused.
    const TTerminalRun run = AnswerPrompts(
        master, {"New password for " + file + ": ", "Repeat the new password for " + file + ": "}, Password);
    const int status = Reap(pid, run.GaveUp);
    ::close(master);
    EXPECT_EQ(run.Answered, 2) << run.Screen;
    ASSERT_EQ(status, 0) << run.Screen;
    EXPECT_EQ(run.Screen.find(Password), std::string::npos) << run.Screen;
    // The old password has to fail first; success with the new one alone would not show that a
    // password is checked at all.
    EXPECT_EQ(RunTool({"show", file, "--password-stdin"}, "sekret\n").Status, 1);
    EXPECT_EQ(RunTool({"show", file, "--password-stdin"}, Password + "\n").Status, 0);
}

// Takes the terminal's settings twice, at the prompt and after the tool has died, to see echo
// switched off and then restored.
TEST(PlanToolBinary, CtrlCAtThePasswordPromptGivesTheTerminalItsEchoBack)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    int master = -1;
    const pid_t pid = NewPlanOnATerminal(file, master);
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
    std::string screen;
    bool gaveUp = false;
    // Here gaveUp also becomes true when the tool ends before it prompts, not only on a timeout.
    while (!gaveUp && screen.find("Password: ") == std::string::npos)
        gaveUp = ReadScreen(master, screen) != TScreen::More;
    // Asking `master` gives the settings of the terminal side on Linux, so the test sees what the
    // tool has set without opening that side.
    termios whilePrompting{};
    ::tcgetattr(master, &whilePrompting);
    // The terminal turns the byte 3 into SIGINT for its foreground processes. If the prompt never
    // came or the byte could not be sent, the kill keeps waitpid below from blocking.
    if (gaveUp || ::write(master, "\x03", 1) != 1) ::kill(pid, SIGKILL);  // Ctrl-C
    // Waits by itself because Reap turns a death by any signal into -1, and the test needs to know
    // which signal it was.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read only after the tool has ended, so it shows the state that the tool left behind, and
    // before `master` is closed.
    termios after{};
    ::tcgetattr(master, &after);
    ::close(master);
    ASSERT_FALSE(gaveUp) << screen;
    EXPECT_FALSE(whilePrompting.c_lflag & ECHO);
    // The tool must die of SIGINT itself, not exit with a code, because that is how a calling
    // shell recognises an interrupted command.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_FALSE(std::filesystem::exists(file));
}

namespace {

// Starts an interactive shell with job control on a pseudo-terminal of its own.
pid_t ShellOnATerminal(int& master)
{
    // The child sets a fixed PS1 for WaitFor to look for, and bash skips its startup files, which
    // could change it.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::setenv("PS1", "shell> ", 1);
        ::setenv("LC_ALL", "C", 1);
        ::execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Reads on until `text` shows after position `from`, which then moves past it;
// false when the terminal ends or stays silent first.
bool WaitFor(int master, std::string& screen, std::size_t& from, const std::string& text)
{
    for (;;) {
        // Searches before reading, because one read may have brought several awaited texts. With
        // "shell> " at the start of the screen, `from` moves from 0 to 7, and the next search for
        // the same text finds only a later prompt. On failure `from` stays where it was.
        const std::size_t at = screen.find(text, from);
        if (at != std::string::npos) {
            from = at + text.size();
            return true;
        }
        if (ReadScreen(master, screen) != TScreen::More) return false;
    }
}

}  // namespace

// Needs a real shell, because stopping with Ctrl-Z and continuing with fg is job control, which
// the shell provides.
TEST(PlanToolBinary, EchoStaysOffAcrossCtrlZAndFg)
{
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash to stop and continue the tool in";
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    int master = -1;
    const pid_t shell = ShellOnATerminal(master);
    if (shell < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
    const std::string secret = "tajne-haslo-7";
    std::string screen;
    // Shared by the WaitFor calls below: the "Password: " after fg must be a new one, not the one
    // already seen.
    std::size_t seen = 0;
    // True only when every byte was taken, so a short write breaks the chain of steps.
    const auto type = [master](const std::string& keys) {
        return ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    };
    // The steps are chained with &&, so after the first failure the rest are skipped and `ok`
    // stays false. Tool and file go into the shell's command line unquoted, so neither path may
    // hold a space or another character special to the shell.
    termios prompting{}, continued{};
    bool ok = WaitFor(master, screen, seen, "shell> ") && type(Tool + " new " + file + " --days-due=26\n") &&
              WaitFor(master, screen, seen, "Password: ");
    ::tcgetattr(master, &prompting);
    // Ctrl-Z stops the tool and gives the shell its terminal; fg brings the
    // tool back, which asks again with echo off.
    ok = ok && type("\x1a") && WaitFor(master, screen, seen, "shell> ") && type("fg\n") &&
         WaitFor(master, screen, seen, "Password: ");
    ::tcgetattr(master, &continued);
    // Waiting for the shell's prompt before typing "exit" makes sure that the tool has finished
    // writing the plan.
    ok = ok && type(secret + "\n") && WaitFor(master, screen, seen, "Repeat the password: ") && type(secret + "\n") &&
         WaitFor(master, screen, seen, "shell> ") && type("exit\n");
    // After a failed step the shell may still be waiting for input, so it is killed; otherwise
    // "exit" ends it. Its status does not matter.
    Reap(shell, !ok);
    ::close(master);
    ASSERT_TRUE(ok) << screen;
    EXPECT_FALSE(prompting.c_lflag & ECHO);
    EXPECT_FALSE(continued.c_lflag & ECHO);
    EXPECT_EQ(screen.find(secret), std::string::npos) << screen;
    EXPECT_NE(RunTool({"decode", file}).Out.find("<PWD>" + secret + "</PWD>"), std::string::npos);
}

// Unusual files and values must each be refused with one exact message, or reported by `check`,
// while an unrelated plan in the same folder keeps its bytes.
TEST(PlanToolBinary, WhatAHostileSharedFolderHoldsIsRefusedAndTouchesNoFile)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    TTestPlan{}.WriteTo(plan);
    const std::string planBytes = ReadBytes(plan);
    // Opening a named pipe for reading normally blocks until somebody writes to it, so a tool that
    // did this would run into RunTool's timeout.
    const std::string fifo = dir.File("fifo.kwgu");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.kwgu");
    WriteBytes(huge, "");
    // One MiB above the limit of 64 MiB that the message names. Only the size is set, so no data
    // has to be written.
    std::filesystem::resize_file(huge, 65 * 1024 * 1024);  // sparse
    // The name contains the tag that ends its own field; a reader that stops at the first closing
    // tag would see just "Jan".
    TTestPlan tagInName;
    tagInName.Name = "Jan</NAME>";
    const std::string holder = dir.File("holder.kwgu");
    TTestPlan::WriteDocument(holder, tagInName.Document());
    const std::string fresh = dir.File("new.kwgu");
    const std::string tagMessage =
        "NAME holds its own closing tag </NAME>, which a plan cannot carry: the program reads the value only up to it";

    // An empty `err` means that nothing at all is expected on standard error; otherwise the
    // program's prefix and a newline are added around it. In the range case the message names the
    // first date, so the range is refused by its year.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;
        std::string out;
    } cases[] = {
        {"a named pipe", {"show", fifo}, "", 1, "cannot read " + fifo + ": not a regular file", ""},
        {"over the size limit", {"show", huge}, "", 1,
         "cannot read " + huge + ": larger than 64 MiB, too large for a plan", ""},
        {"a range of 9999 years",
         {"new", fresh, "--year=2027", "--days-due=1", "--no-limit-check", "--chosen=0001-01-01..9999-12-31",
          "--password-stdin"},
         "x\n", 2, "bad date \"0001-01-01\": not in the plan's year 2027", ""},
        {"a date of another year", {"new", fresh, "--year=2027", "--days-due=1", "--free=2028-01-01", "--password-stdin"},
         "x\n", 2, "bad date \"2028-01-01\": not in the plan's year 2027", ""},
        {"a name holding its closing tag", {"new", fresh, "--days-due=1", "--name=Jan</NAME>", "--password-stdin"},
         "x\n", 1, tagMessage, ""},
        {"encoding such a name", {"encode", fresh, "--raw"}, tagInName.Document(), 1,
         tagMessage + " (give --unchecked to write it anyway)", ""},
        {"checking such a plan", {"check", holder}, "", 1, "", holder + ": " + tagMessage + "\n"},
    };
    for (const auto& c : cases) {
        const TResult r = RunTool(c.args, c.input);
        EXPECT_EQ(r.Status, c.status) << c.what;
        EXPECT_EQ(r.Err, c.err.empty() ? "" : "wakanto-plan: " + c.err + "\n") << c.what;
        EXPECT_EQ(r.Out, c.out) << c.what;
        EXPECT_FALSE(std::filesystem::exists(fresh)) << c.what;
        EXPECT_EQ(ReadBytes(plan), planBytes) << c.what;
    }

    // Standard input that cannot be read is an error, never an empty document.
    const std::string err = dir.File("err.txt");
    // RunTool can only feed a pipe, so a shell redirects standard input from a folder, on which
    // read fails. With --unchecked and --force nothing but the read error stands between an empty
    // document and the plan. A hang ends after 20 seconds with the status 124 of `timeout`, which
    // fails the check.
    const int status =
        std::system(("timeout 20 " + Tool + " encode --unchecked --force " + plan + " < " + dir.Path().string() + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadBytes(err), "wakanto-plan: cannot read standard input: Is a directory\n");
    EXPECT_EQ(ReadBytes(plan), planBytes);
}

// One thread appends to the plan while the tool reads it. A reader that went on to the end of the
// file could chase the writer instead of stopping.
TEST(PlanToolBinary, AFileThatKeepsGrowingIsReadOnlyAsFarAsItWasWhenOpened)
{
    TempDir dir;
    const std::string plan = dir.File("growing.kwgu");
    TTestPlan{}.WriteTo(plan);
    // Atomic because the main thread sets it while the writer polls it.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Close-on-exec keeps the descriptor out of the tool, which is started while the writer
        // has it open.
        const int fd = ::open(plan.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // Up to 48 MiB, below the size limit, in small steps.
        const std::string block(1 << 16, 'x');
        while (!stop && fd >= 0 && std::filesystem::file_size(plan) < (48u << 20) &&
               ::write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
    });
    // Nothing synchronises the two, so the tool may open the file before or after the first
    // appended block, and it has to succeed either way.
    const TResult r = RunTool({"show", "--json", plan});
    // Set before join, which would otherwise wait until the file has reached 48 MiB. The checks
    // come after join, because leaving the test with the thread unjoined would terminate the whole
    // test program.
    stop = true;
    writer.join();
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\"year\": 2027"), std::string::npos);
}

// The test process holds the plan open through the program's own class, while the tool tries to
// replace it from another process. Not even --force may override that.
TEST(PlanToolBinary, APlanOpenInTheProgramIsNotReplaced)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    TTestPlan{}.WriteTo(plan);
    const std::string before = ReadBytes(plan);
    TWorkingWithSingleXML open;  // the program, editing it
    ASSERT_TRUE(open.LoadPlan(plan));
    const TResult r = RunTool({"encode", "--force", "--raw", plan}, TTestPlan{}.Document());
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "wakanto-plan: cannot write " + plan + ": the plan is open in wakanto\n");
    EXPECT_EQ(ReadBytes(plan), before);
    open.File.Close();  // the program has ended
    // The same command now succeeds, so the open plan was the only obstacle before.
    EXPECT_EQ(RunTool({"encode", "--force", "--raw", plan}, TTestPlan{}.Document()).Status, 0);
}

// The tool runs as root here, whom the 0600 mode of the target does not stop. Only the check of
// the link's owner keeps the target from being read or overwritten.
TEST(PlanToolBinary, ALinkPlantedByAnotherUserIsNotFollowed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "making a link that belongs to another user needs root";
    TempDir dir;
    ::chmod(dir.Path().c_str(), 01777);  // a shared folder
    const std::string secret = dir.File("root-only");
    WriteBytes(secret, "root only");
    ::chmod(secret.c_str(), 0600);
    const std::string plan = dir.File("plan.kwgu");
    // The link is made in a child, so that only the child gives up root and the test keeps its
    // rights.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first and the user id last, since without root the process could no longer
        // change the others. Setting the real, effective and saved ids together leaves no way
        // back.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(4242, 4242, 4242) == 0 &&
                             ::setresuid(4242, 4242, 4242) == 0;
        ::_exit(dropped && ::symlink(secret.c_str(), plan.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Reading and writing are refused with the same ending; only the start of the message differs.
    const std::string refused = ": the symbolic link " + plan + " belongs to another user; it is not followed\n";
    const TResult written = RunTool({"encode", "--force", "--raw", plan}, TTestPlan{}.Document());
    EXPECT_EQ(written.Status, 1);
    EXPECT_EQ(written.Err, "wakanto-plan: cannot write " + plan + refused);
    const TResult shown = RunTool({"show", plan});
    EXPECT_EQ(shown.Err, "wakanto-plan: cannot read " + plan + refused);
    EXPECT_EQ(ReadBytes(secret), "root only");
    // The link must still be there: replacing it with a regular plan would leave the target
    // unharmed but would still be a write.
    EXPECT_TRUE(std::filesystem::is_symlink(plan));
}

// Messages follow the user's language: Polish from the catalogue built beside
// the tool, English otherwise.
TEST(PlanToolBinary, OneErrorInPolishAndInEnglish)
{
    const std::string english = "wakanto-plan: unknown command \"frob\"; see wakanto-plan --help\n";
    const std::string polish = "wakanto-plan: nieznane polecenie „frob”; zobacz wakanto-plan --help\n";
    // Names without "=", which RunTool removes, so the language settings of the machine that runs
    // the tests cannot leak into a case.
    const std::vector<std::string> clean = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "LOCPATH"};
    // Puts the additions after the removals. RunTool works through the list in order, so LANG is
    // first removed and then set again where a case asks for it.
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> environment = clean;
        environment.insert(environment.end(), more.begin(), more.end());
        return environment;
    };

    // A Polish locale of its own, for a machine that has none installed.
    TempDir dir;
    const std::string locales = dir.File("locales");
    std::filesystem::create_directory(locales);
    // False when localedef or its source files are missing. The cases that depend on the locale
    // are then left out, and the others still run.
    const bool polishLocale =
        std::system(("localedef -i pl_PL -f UTF-8 '" + locales + "/pl_PL.UTF-8' >/dev/null 2>&1").c_str()) == 0;

    // LANGUAGE alone selects Polish under C.UTF-8, so that case needs no Polish locale. Those that
    // set LANG do, and LOCPATH points them to the one built above.
    const struct {
        const char* what;
        std::vector<std::string> environment;
        bool needsPolishLocale;
        std::string message;
    } cases[] = {
        {"no locale", with({}), false, english},
        {"the C locale", with({"LC_ALL=C"}), false, english},
        {"Polish by LANGUAGE", with({"LC_ALL=C.UTF-8", "LANGUAGE=pl"}), false, polish},
        {"Polish by LANG", with({"LANG=pl_PL.UTF-8", "LOCPATH=" + locales}), true, polish},
        {"LANGUAGE before LANG", with({"LANG=pl_PL.UTF-8", "LOCPATH=" + locales, "LANGUAGE=en"}), true, english},
    };
    for (const auto& c : cases) {
        if (c.needsPolishLocale && !polishLocale) continue;
        const TResult r = RunTool({"frob"}, "", TUser::Same, nullptr, c.environment);
        // The status is the same in both languages, so a script can rely on it whatever the
        // locale.
        EXPECT_EQ(r.Status, 2) << c.what;
        EXPECT_EQ(r.Err, c.message) << c.what;
        EXPECT_EQ(r.Out, "") << c.what;
    }
    // Comes last because GTEST_SKIP leaves the test at once; here the cases that need no Polish
    // locale have already been checked.
    if (!polishLocale) GTEST_SKIP() << "localedef cannot make pl_PL.UTF-8 here (the locales package is missing)";
}
