// Who may read and write the plans that new and new-batch make: a plan holds
// its password, so none is readable outside its group, whatever the umask;
// in a folder with a default ACL the ACL rules, as for any file made there.
// And what the tool says when a replace cannot make its safety copy. Run as
// root, the users are real and the reads and writes are made as them.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "TempDir.h"
#include "ToolRun.h"

namespace {

constexpr uid_t Outsider = 4111;
constexpr uid_t Member = 4112;
constexpr gid_t Team = 4510;

// Whether `uid` (in `groups`) can open `path` with `flags`, tried in a child as that user.
bool CanOpen(uid_t uid, const std::vector<gid_t>& groups, const std::string& path, int flags)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(uid, uid, uid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(100);
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes plans with the command `how` in `folder` under `umask`; the plans' paths.
std::vector<std::string> MakePlans(const std::string& how, const std::string& folder, mode_t mask)
{
    const mode_t old = ::umask(mask);
    std::vector<std::string> plans;
    if (how == "new") {
        const std::string plan = folder + "/0042.kwgu";
        const TToolRun r = RunTool({"new", plan, "--days-due=26", "--password-stdin"}, "tajne\n");
        EXPECT_EQ(r.Status, 0) << r.Err;
        plans.push_back(plan);
    } else {
        const std::string staff = folder + "/../staff.csv";
        std::ofstream(staff) << "Identyfikator;Imię;Nazwisko;Należny;Zaległy;Hasło;Wybrane\r\n"
                                "0042;Anna;Kowalska;26;0;;\r\n"
                                "0043;Jan;Nowak;20;0;;\r\n";
        const TToolRun r = RunTool({"new-batch", staff, "--out-dir", folder + "/batch", "--year", "2027"});
        EXPECT_EQ(r.Status, 0) << r.Err;
        plans = {folder + "/batch/0042.kwgu", folder + "/batch/0043.kwgu"};
    }
    ::umask(old);
    return plans;
}

}  // namespace

TEST(NewPlanAccess, NoNewPlanIsReadableOutsideItsGroupWhateverTheUmask)
{
    if (::geteuid() != 0) GTEST_SKIP() << "reading as other users needs root";
    const struct {
        const char* how;
        mode_t umask;
        mode_t mode;
    } cases[] = {
        {"new", 022, 0640},
        {"new", 0, 0660},
        {"new", 077, 0600},
        {"new-batch", 022, 0640},
        {"new-batch", 0, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " umask " + std::to_string(c.umask));
        TempDir dir;
        const std::string folder = dir.File("team");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ::chmod(dir.Path().c_str(), 0755);
        for (const std::string& plan : MakePlans(c.how, folder, c.umask)) {
            struct stat st {};
            ASSERT_EQ(::stat(plan.c_str(), &st), 0) << plan;
            EXPECT_EQ(st.st_mode & 07777, c.mode) << plan;
            EXPECT_FALSE(CanOpen(Outsider, {}, plan, O_RDONLY)) << plan << ": readable by anyone";
        }
    }
}

TEST(NewPlanAccess, ATeamFoldersDefaultAclRulesTheNewPlan)
{
    if (::geteuid() != 0) GTEST_SKIP() << "reading as other users needs root";
    for (const char* how : {"new", "new-batch"}) {
        SCOPED_TRACE(how);
        TempDir dir;
        const std::string folder = dir.File("team");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ::chmod(dir.Path().c_str(), 0755);
        ASSERT_EQ(::chown(folder.c_str(), 0, Team), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
        if (std::system(("setfacl -d -m u::rwx,g::rwx,o::- " + folder + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "no ACLs here (setfacl failed)";
        // The usual umask would take the group's write away; the ACL says otherwise.
        for (const std::string& plan : MakePlans(how, folder, 022)) {
            struct stat st {};
            ASSERT_EQ(::stat(plan.c_str(), &st), 0) << plan;
            EXPECT_EQ(st.st_gid, Team) << plan;
            EXPECT_EQ(st.st_mode & 0777, 0660u) << plan;
            EXPECT_TRUE(CanOpen(Member, {Team}, plan, O_RDWR)) << plan << ": the team cannot write it";
            EXPECT_FALSE(CanOpen(Outsider, {}, plan, O_RDONLY)) << plan;
        }
    }
}

// A group member replaces a colleague's plan (written in place, after a
// safety copy) where neither the plan's folder nor the member's state folder
// can hold the copy: the error names the folder and why, not the plan.
TEST(NewPlanAccess, AReplaceThatCannotMakeItsCopyNamesTheFolder)
{
    if (::geteuid() != 0) GTEST_SKIP() << "saving as other users needs root";
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string folder = dir.File("team");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), 0, Team), 0);
    const std::string plan = folder + "/plan.kwgu";
    ASSERT_EQ(RunTool({"new", plan, "--days-due=26", "--password-stdin"}, "tajne\n").Status, 0);
    ASSERT_EQ(::chown(plan.c_str(), Outsider, Team), 0);
    ASSERT_EQ(::chmod(plan.c_str(), 0660), 0);
    const std::string before = ReadBytes(plan);
    const TToolRun decoded = RunTool({"decode", plan});
    ASSERT_EQ(decoded.Status, 0) << decoded.Err;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t team = Team;
        if (::setgroups(1, &team) != 0 || ::setresgid(Member, Member, Member) != 0 ||
            ::setresuid(Member, Member, Member) != 0)
            ::_exit(100);
        ::unsetenv("XDG_STATE_HOME");
        ::setenv("HOME", "/nonexistent", 1);
        const TToolRun r = RunTool({"encode", "--force", plan}, decoded.Out);
        const std::string said = std::to_string(r.Status) + "|" + r.Err;
        ::_exit(::write(fds[1], said.data(), said.size()) < 0 ? 101 : 0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said, "1|wakanto-plan: cannot write " + plan +
                        ": cannot make its safety copy in /nonexistent/.local/state/wakanto/backups: " +
                        std::strerror(ENOENT) + "\n");
    EXPECT_EQ(ReadBytes(plan), before);
    struct stat st {};
    ASSERT_EQ(::stat(plan.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Outsider);
    EXPECT_EQ(st.st_gid, Team);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}
