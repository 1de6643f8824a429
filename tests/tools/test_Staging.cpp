// new-batch's staging folder beside DIR, with a hostile colleague in the same
// team folder, and the settings DIR keeps or takes from its parent.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "Staging.h"
#include "TempDir.h"
#include "ToolError.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t Colleague = 65534;

// Runs `plant` as the colleague (uid and gid 65534) in a child; false when it
// failed or could not run as him.
bool AsColleague(const std::function<bool()>& plant)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(Colleague) == 0 && ::setuid(Colleague) == 0;
        ::_exit(dropped && plant() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every name and its bytes, below `dir`, links as their targets' text.
std::map<std::string, std::string> Contents(const fs::path& dir)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_symlink())
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            found[name] = ReadBytes(entry.path().string());
        else
            found[name] = "folder";
    }
    return found;
}

std::optional<std::string> Attribute(const std::string& path, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (n < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
}

struct stat Stat(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

const std::string Staff = "id,name,surname,days-due,days-carried\n1,Anna,Nowak,26,0\n2,Jan,Kowal,20,4\n";

// HR's home with three files the colleague wants gone, and a team folder
// both may write in (not sticky: either can rename the other's entries).
class HostileTeamFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "a second user to plant links needs the test to run as root";
        fs::permissions(root_.Path(), fs::perms(0711));
        fs::create_directory(Home());
        for (const char* name : {"a.txt", "b.kwgu", "passwords.csv"}) WriteBytes(Home() + "/" + name, name);
        FreshTeam();
        WriteBytes(root_.File("staff.csv"), Staff);
        homeBefore_ = Contents(Home());
    }

    std::string Home() const { return root_.File("home"); }
    std::string Team() const { return root_.File("team"); }
    std::string Plans() const { return Team() + "/plans"; }
    // Without the holidays, whose note on Saturday holidays depends on the year the test runs in.
    TToolRun Run() const
    {
        return RunTool({"new-batch", root_.File("staff.csv"), "--out-dir", Plans(), "--no-polish-holidays"});
    }

    // Names in the team folder that a staging folder of DIR could have.
    std::vector<std::string> StagingNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Team()))
            if (entry.path().filename().string().starts_with(".plans.new-batch-"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    void ExpectHomeUntouched() const { EXPECT_EQ(Contents(Home()), homeBefore_); }

    // An empty team folder.
    void FreshTeam() const
    {
        fs::remove_all(Team());
        fs::create_directory(Team());
        fs::permissions(Team(), fs::perms(0777));
    }

    // Runs the batch, which must leave HR's home as it was and succeed; what
    // the team folder holds besides the batch afterwards.
    std::map<std::string, std::string> RunBeside(TToolRun& r) const
    {
        r = Run();
        ExpectHomeUntouched();
        EXPECT_EQ(r.Status, 0) << r.Err;
        auto team = Contents(Team());
        for (const char* made : {"plans", "plans/1.kwgu", "plans/2.kwgu", "plans/passwords.csv"})
            EXPECT_EQ(team.erase(made), 1u) << made;
        return team;
    }

    TempDir root_;
    std::map<std::string, std::string> homeBefore_;
};

}  // namespace

// Links planted where staging folders or their leftovers are looked for: the
// old names with a process id, and the random names of now. The batch is made
// beside them, each is named and left alone, and HR's files stay.
TEST_F(HostileTeamFolder, PlantedLinksAreLeftAloneAndNothingBehindThemGoes)
{
    const struct {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"links for a range of process ids", {}},
        {"links with the random names", {"AAAAAA", "x1Y2z3", "000000", "zzzzzz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshTeam();
        std::vector<std::string> names = c.names;
        if (names.empty())
            for (pid_t pid = ::getpid() - 20; pid < ::getpid() + 200; ++pid)
                names.push_back(std::to_string(pid));
        ASSERT_TRUE(AsColleague([&] {
            for (const std::string& name : names)
                if (::symlink(Home().c_str(), (Team() + "/.plans.new-batch-" + name).c_str()) != 0)
                    return false;
            return true;
        }));
        const auto teamBefore = Contents(Team());

        TToolRun r{};
        const auto teamAfter = RunBeside(r);
        EXPECT_EQ(teamAfter, teamBefore);
        // Six letters or digits could be a random name, and such a link is named.
        for (const std::string& name : names)
            EXPECT_EQ(r.Err.find(".plans.new-batch-" + name + " is a symbolic link; it is left alone") !=
                          std::string::npos,
                      name.size() == 6)
                << name << ": " << r.Err;
        EXPECT_EQ(r.Err.empty(), std::none_of(names.begin(), names.end(),
                                              [](const std::string& name) { return name.size() == 6; }));
    }
}

// Leftovers of killed runs: only this user's own, dead, holding nothing but
// what the tool writes, are removed; anything else is named and stays.
TEST_F(HostileTeamFolder, ALeftoverGoesOnlyWhenItIsWhollyOurs)
{
    const std::string leftover = Team() + "/.plans.new-batch-Ab12Cd";
    const auto makeLeftover = [&] {
        fs::create_directory(leftover);
        for (const char* name : {"1.kwgu", "passwords.csv", ".2.kwgu.wakanto-save-abcdefgh"})
            WriteBytes(leftover + "/" + name, "half a batch");
    };
    const struct {
        const char* what;
        std::function<void()> plant;
        bool removed;
        std::string named;  // on stderr
    } cases[] = {
        {"our own, of a killed run", makeLeftover, true, ""},
        {"our own, swapped for a link",
         [&] {
             makeLeftover();
             ASSERT_TRUE(AsColleague([&] {
                 return ::rename(leftover.c_str(), (Team() + "/moved").c_str()) == 0 &&
                        ::symlink(Home().c_str(), leftover.c_str()) == 0;
             }));
         },
         false, " is a symbolic link; it is left alone"},
        {"holding a file of another owner",
         [&] {
             makeLeftover();
             fs::permissions(leftover, fs::perms(0777));
             ASSERT_TRUE(AsColleague([&] { return WriteBytes(leftover + "/3.kwgu", "his"); }));
         },
         false, " holds 3.kwgu, which this tool did not write; it is left alone"},
        {"holding a link to HR's home",
         [&] {
             makeLeftover();
             fs::create_symlink(Home(), leftover + "/4.kwgu");
         },
         false, " holds 4.kwgu, which this tool did not write; it is left alone"},
        {"holding a file the tool never writes",
         [&] {
             makeLeftover();
             WriteBytes(leftover + "/notes.txt", "keep me");
         },
         false, " holds notes.txt, which this tool did not write; it is left alone"},
        {"another user's",
         [&] { ASSERT_TRUE(AsColleague([&] { return ::mkdir(leftover.c_str(), 0700) == 0; })); }, false,
         " belongs to another user; it is left alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshTeam();
        c.plant();
        const auto teamBefore = Contents(Team());

        TToolRun r{};
        const auto teamAfter = RunBeside(r);
        if (c.removed) {
            EXPECT_TRUE(teamAfter.empty());
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(teamAfter, teamBefore);
            EXPECT_NE(r.Err.find(leftover + c.named), std::string::npos) << r.Err;
        }
    }
}

// A run still at work holds its folder's lock: another run leaves it be.
TEST_F(HostileTeamFolder, ALiveRunsFolderIsNotALeftover)
{
    const std::string live = Team() + "/.plans.new-batch-Live00";
    fs::create_directory(live);
    WriteBytes(live + "/1.kwgu", "being made");
    const int fd = ::open(live.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const TToolRun r = Run();
    ::close(fd);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(live + "/1.kwgu"), "being made");
    EXPECT_EQ(r.Err, "");
}

// The staging folder renamed away by the colleague and a link to HR's home
// put at its name while the batch is written: the rest still goes into the
// folder made, nothing reaches HR's home, DIR is not made, and what was
// written is removed from the folder made, wherever it now is.
TEST_F(HostileTeamFolder, AStagingFolderSwappedForALinkMidRunRedirectsNothing)
{
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "then finished" : "then given up");
        FreshTeam();
        std::ostringstream err;
        {
            TStaging staging(Plans(), err);
            staging.Start();
            staging.WritePrivate("1.kwgu", "plan one");
            const std::vector<std::string> names = StagingNames();
            ASSERT_EQ(names.size(), 1u);
            const std::string name = Team() + "/" + names.front();
            ASSERT_TRUE(AsColleague([&] {
                return ::rename(name.c_str(), (Team() + "/moved").c_str()) == 0 &&
                       ::symlink(Home().c_str(), name.c_str()) == 0;
            }));
            staging.WritePrivate("2.kwgu", "plan two");
            staging.WritePrivate("passwords.csv", "secret");
            EXPECT_EQ(ReadBytes(Team() + "/moved/passwords.csv"), "secret");
            if (finished) {
                try {
                    staging.Finish();
                    ADD_FAILURE() << "a replaced staging folder was taken for the batch";
                } catch (const TToolError& error) {
                    EXPECT_NE(std::string(error.what()).find("was replaced while the batch was made"),
                              std::string::npos)
                        << error.what();
                }
            }
        }
        ExpectHomeUntouched();
        EXPECT_FALSE(fs::exists(Plans()));
        EXPECT_TRUE(fs::is_symlink(Team() + "/" + StagingNames().front()));
        EXPECT_TRUE(fs::is_empty(Team() + "/moved"));
        EXPECT_NE(err.str().find("is no longer the folder this tool made; it is left alone"),
                  std::string::npos)
            << err.str();
    }
}

// The new folder is what mkdir would make: in a setgid team folder it keeps
// the team's group and setgid, and so do the plans in it.
TEST(StagingSettings, ANewFolderTakesItsParentsGroupAndSetgid)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving the team folder another group needs root";
    TempDir root;
    const std::string team = root.File("team");
    fs::create_directory(team);
    ASSERT_EQ(::chown(team.c_str(), 0, Colleague), 0);
    ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
    WriteBytes(root.File("staff.csv"), Staff);
    const mode_t oldMask = ::umask(022);
    const TToolRun r = RunTool({"new-batch", root.File("staff.csv"), "--out-dir", team + "/plans"});
    ::umask(oldMask);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const struct stat plans = Stat(team + "/plans");
    EXPECT_EQ(plans.st_mode & 07777, 02755u);
    EXPECT_EQ(plans.st_gid, Colleague);
    EXPECT_EQ(Stat(team + "/plans/1.kwgu").st_gid, Colleague);
    EXPECT_EQ(Stat(team + "/plans/passwords.csv").st_mode & 0777, 0600u);
}

// An existing empty folder keeps its mode, group, setgid and both ACLs, and
// each plan made in it carries what a file made there carries; passwords.csv
// stays its owner's alone.
TEST(StagingSettings, AnExistingFolderKeepsItsGroupSetgidAndAcls)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving the folder another group needs root";
    TempDir root;
    fs::permissions(root.Path(), fs::perms(0711));
    const std::string team = root.File("team"), plans = team + "/plans", probe = team + "/probe";
    fs::create_directory(team);
    for (const std::string& dir : {plans, probe}) {
        fs::create_directory(dir);
        ASSERT_EQ(::chown(dir.c_str(), 0, Colleague), 0);
        ASSERT_EQ(::chmod(dir.c_str(), 02770), 0);
        const std::string acl = "setfacl -m u:" + std::to_string(Colleague) +
                                ":rwx -d -m u:" + std::to_string(Colleague) + ":rw,g::rw,o::- '" + dir +
                                "' 2>/dev/null";
        if (std::system(acl.c_str()) != 0) GTEST_SKIP() << "setfacl cannot set an ACL here";
    }
    // A file made in such a folder, as the plan of the batch should be.
    const int made = ::open((probe + "/like").c_str(), O_CREAT | O_WRONLY, 0660);
    ASSERT_GE(made, 0);
    ::close(made);
    const auto access = Attribute(plans, "system.posix_acl_access");
    const auto defaults = Attribute(plans, "system.posix_acl_default");
    ASSERT_TRUE(access && defaults);

    WriteBytes(root.File("staff.csv"), Staff);
    const TToolRun r = RunTool({"new-batch", root.File("staff.csv"), "--out-dir", plans});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const struct stat st = Stat(plans);
    EXPECT_EQ(st.st_mode & 07777, 02770u);
    EXPECT_EQ(st.st_gid, Colleague);
    EXPECT_EQ(Attribute(plans, "system.posix_acl_access"), access);
    EXPECT_EQ(Attribute(plans, "system.posix_acl_default"), defaults);
    for (const char* plan : {"1.kwgu", "2.kwgu"}) {
        SCOPED_TRACE(plan);
        const struct stat file = Stat(plans + "/" + plan);
        EXPECT_EQ(file.st_gid, Colleague);
        EXPECT_EQ(file.st_mode & 07777, Stat(probe + "/like").st_mode & 07777);
        EXPECT_EQ(Attribute(plans + "/" + plan, "system.posix_acl_access"),
                  Attribute(probe + "/like", "system.posix_acl_access"));
    }
    EXPECT_EQ(Stat(plans + "/passwords.csv").st_mode & 0777, 0600u);
    EXPECT_EQ(Attribute(plans + "/passwords.csv", "system.posix_acl_access"), std::nullopt);
    // What a second user of the team really gets.
    EXPECT_TRUE(AsColleague([&] { return ::access((plans + "/1.kwgu").c_str(), R_OK | W_OK) == 0; }));
    EXPECT_FALSE(AsColleague([&] { return ::access((plans + "/passwords.csv").c_str(), R_OK) == 0; }));
}
