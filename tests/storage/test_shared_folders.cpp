// Plans in folders shared by several users, saved for real by children that
// drop to other users and groups: what a save keeps (owner, group, mode, ACL,
// extended attributes, hard links), who may read, lock and overwrite a plan,
// which safety copy comes back, a folder the saver may not write, a plan
// swapped for a link, changed by another writer or moved away while it was
// open, a second program on it, and saves killed at each step. The cases run
// on a local folder and on one mounted with sshfs from an OpenSSH server on
// 127.0.0.1. Each case checks the bytes of every file involved afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <memory>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "RemoteFolder.h"
#include "TempDir.h"
#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t Owner = 4101;
constexpr uid_t Colleague = 4102;
constexpr gid_t Team = 4500;

// Runs `act` in a child as `uid` with primary group `gid` and the extra
// `groups`; the child's exit status, or -1 when it could not drop.
int AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& act)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(100);
        ::_exit(act());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Loads the plan, ticks one more day and saves: 0 when saved, else the status + 1.
int LoadEditSave(const std::string& path, TSaveMode mode = TSaveMode::IfUnchanged)
{
    TWorkingWithSingleXML plan;
    plan.Inform = [](const std::string&, const std::string&) {};
    if (!plan.LoadPlan(path)) return 90;
    plan.EmployeeData.SelectedDays.push_back("20270810");
    const TFileResult saved = plan.SavePlan(mode);
    return saved ? 0 : static_cast<int>(saved.Status) + 1;
}

std::string Attribute(const std::string& path, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::string("<none>") : value.substr(0, static_cast<std::size_t>(n));
}

TTestPlan Edited()
{
    TTestPlan plan;
    plan.SelectedDays = {"20270810"};
    plan.Checksum = 1;
    return plan;
}

// Where the shared folder is: on this machine's disk, or on a server and
// mounted with sshfs, where link counts, inode numbers, locks and attribute
// caches differ. The plans are made and checked on the disk that holds them
// and loaded and saved through the folder as the employee sees it.
enum class TWhere { Local, Sshfs };

const char* NameOf(TWhere where)
{
    return where == TWhere::Local ? "OnThisMachine" : "OnSshfs";
}

void PrintTo(TWhere where, std::ostream* out)
{
    *out << NameOf(where);
}

class SharedFolder : public testing::TestWithParam<TWhere> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
        std::string client = Dir.Path(), server = Dir.Path();
        if (GetParam() == TWhere::Sshfs) {
            Remote = std::make_unique<TRemoteFolder>();
            if (!Remote->Mounted()) GTEST_SKIP() << Remote->Reason();
            client = Remote->Client();
            server = Remote->Server();
            Me = ::geteuid();  // whose login the folder is mounted with
        }
        ::chmod(Dir.Path().c_str(), 0755);
        ::chmod(server.c_str(), 0755);
        Root = server;
        OnDisk = server + "/team";
        fs::create_directory(OnDisk);
        Folder = client + "/team";
        State = Dir.File("state");
        fs::create_directory(State);
        ::chmod(State.c_str(), 0777);
        ::setenv("XDG_STATE_HOME", State.c_str(), 1);
        Plan = Folder + "/plan.kwgu";
        PlanOnDisk = OnDisk + "/plan.kwgu";
        TTestPlan{}.WriteTo(PlanOnDisk);
    }
    void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

    void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode)
    {
        ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    // Nothing but `names` in the plan's folder, and no safety copy left.
    void ExpectOnly(const std::vector<std::string>& names)
    {
        std::vector<std::string> found;
        // sshfs keeps a file that was replaced while open here under a hidden
        // name until it is closed, and hears of the closing a moment later.
        for (int wait = 0; wait < 40; ++wait) {
            found.clear();
            for (const auto& entry : fs::directory_iterator(OnDisk)) found.push_back(entry.path().filename().string());
            if (std::none_of(found.begin(), found.end(), [](const std::string& name) { return name.starts_with(".fuse_hidden"); }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names) << testing::PrintToString(found);
        const fs::path backups = fs::path(State) / "wakanto" / "backups";
        EXPECT_TRUE(!fs::exists(backups) || fs::is_empty(backups)) << "a safety copy was left";
    }

    TempDir Dir;
    std::unique_ptr<TRemoteFolder> Remote;
    std::string Root;              // the shared folders' parent, on the disk that holds them
    std::string OnDisk, Folder;    // the plan's folder on that disk, and as the employee sees it
    std::string PlanOnDisk, Plan;  // the plan, the same way
    std::string State;
    uid_t Me = Owner;  // who saves his own plan: on sshfs, the user the folder is mounted as
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(In, SharedFolder, testing::Values(TWhere::Local, TWhere::Sshfs),
                         [](const testing::TestParamInfo<TWhere>& where) { return NameOf(where.param); });

TEST_P(SharedFolder, AGroupMemberSavesAColleaguesPlanAndOwnerAndGroupStay)
{
    Own(OnDisk, 0, Team, 02775);
    Own(PlanOnDisk, Owner, Team, 0660);
    ASSERT_EQ(AsUser(Colleague, Colleague, {Team}, [&] { return LoadEditSave(Plan); }), 0);
    struct stat st {};
    ASSERT_EQ(::stat(PlanOnDisk.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Owner);
    EXPECT_EQ(st.st_gid, Team);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
    ExpectOnly({"plan.kwgu"});
}

TEST_P(SharedFolder, TheOwnerSavesAndTheAclAndAttributesStay)
{
    Own(OnDisk, Me, Me, 0755);
    Own(PlanOnDisk, Me, Me, 0640);
    if (std::system(("setfacl -m u:" + std::to_string(Colleague) + ":rw " + PlanOnDisk + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no ACLs here (setfacl failed)";
    if (::setxattr(PlanOnDisk.c_str(), "user.dzial", "kadry", 5, 0) != 0) GTEST_SKIP() << "no user. attributes here";
    const std::string acl = Attribute(PlanOnDisk, "system.posix_acl_access");
    ASSERT_NE(acl, "<none>");
    ASSERT_EQ(AsUser(Me, Me, {}, [&] { return LoadEditSave(Plan); }), 0);
    EXPECT_EQ(Attribute(PlanOnDisk, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(PlanOnDisk, "user.dzial"), "kadry");
    struct stat st {};
    ASSERT_EQ(::stat(PlanOnDisk.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);  // the group bits show the ACL's mask, as before
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
    ExpectOnly({"plan.kwgu"});
}

TEST_P(SharedFolder, APlanWithASecondHardLinkStaysOneFile)
{
    Own(OnDisk, Me, Me, 0755);
    Own(PlanOnDisk, Me, Me, 0600);
    const std::string second = OnDisk + "/kopia.kwgu";
    ASSERT_EQ(::link(PlanOnDisk.c_str(), second.c_str()), 0);
    ASSERT_EQ(AsUser(Me, Me, {}, [&] { return LoadEditSave(Plan); }), 0);
    EXPECT_EQ(fs::hard_link_count(PlanOnDisk), 2u);
    EXPECT_TRUE(ReadBytes(second) == ReadBytes(PlanOnDisk)) << "the two names hold different plans";
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
    ExpectOnly({"kopia.kwgu", "plan.kwgu"});
}

TEST_P(SharedFolder, APlanMadeReadOnlySinceLoadingIsNotWrittenInto)
{
    Own(OnDisk, Owner, Owner, 0755);
    Own(PlanOnDisk, Owner, Owner, 0600);
    ASSERT_EQ(::link(PlanOnDisk.c_str(), (OnDisk + "/kopia.kwgu").c_str()), 0);  // so it is written in place
    const std::string before = ReadBytes(PlanOnDisk);
    ASSERT_EQ(AsUser(Owner, Owner, {}, [&] {
                  TWorkingWithSingleXML plan;
                  plan.Inform = [](const std::string&, const std::string&) {};
                  if (!plan.LoadPlan(Plan) || ::chmod(Plan.c_str(), 0400) != 0) return 90;
                  plan.EmployeeData.SelectedDays.push_back("20270810");
                  const TFileResult saved = plan.SavePlan(TSaveMode::Overwrite);
                  return saved.Status == TFileStatus::CannotReplace && saved.Error == EACCES ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadBytes(PlanOnDisk), before);
    ExpectOnly({"kopia.kwgu", "plan.kwgu"});
}

TEST_P(SharedFolder, AWritablePlanInAFolderTheUserMayNotWriteIsSaved)
{
    Own(OnDisk, 0, 0, 0755);
    Own(PlanOnDisk, Owner, Owner, 0600);
    ASSERT_EQ(AsUser(Owner, Owner, {}, [&] { return LoadEditSave(Plan); }), 0);
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
    ExpectOnly({"plan.kwgu"});
}

TEST_P(SharedFolder, APlanSwappedForALinkIsNotWrittenThrough)
{
    Own(OnDisk, 0, 0, 01777);
    const std::string secret = Root + "/root-only";
    WriteBytes(secret, "root only");
    ::chmod(secret.c_str(), 0600);
    TWorkingWithSingleXML plan;
    std::vector<std::string> messages;
    plan.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(plan.LoadPlan(Plan));
    const std::string before = ReadBytes(PlanOnDisk);
    // A relative link, which sshfs shows as it is.
    ASSERT_EQ(AsUser(Colleague, Colleague, {}, [&] {
                  const std::string planted = Folder + "/planted";
                  return ::symlink("../root-only", planted.c_str()) == 0 && ::rename(planted.c_str(), Plan.c_str()) == 0
                             ? 0
                             : 1;
              }),
              1);  // the sticky folder keeps root's plan from being renamed over
    // As the plan's own owner could: the plan moved aside and a link put in its place.
    ASSERT_EQ(::rename(Plan.c_str(), (Folder + "/aside.kwgu").c_str()), 0);
    ASSERT_EQ(::symlink("../root-only", Plan.c_str()), 0);

    const TFileResult saved = plan.SavePlan();
    EXPECT_EQ(saved.Status, TFileStatus::Link);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "W miejscu planu " + Plan +
                               " jest teraz dowiązanie symboliczne, podłożone przez inny program lub użytkownika. Plan "
                               "nie zostanie zapisany przez to dowiązanie.");
    EXPECT_EQ(ReadBytes(secret), "root only");
    // Overwriting replaces the link itself; its target stays as it was.
    ASSERT_TRUE(plan.SavePlan(TSaveMode::Overwrite));
    EXPECT_FALSE(fs::is_symlink(PlanOnDisk));
    EXPECT_EQ(ReadBytes(secret), "root only");
    EXPECT_EQ(ReadBytes(OnDisk + "/aside.kwgu"), before);
    ExpectOnly({"aside.kwgu", "plan.kwgu", "planted"});  // the colleague's link stays where it was made
}

TEST_P(SharedFolder, AnotherWritersChangeIsNeverOverwrittenUnasked)
{
    // Their plan has the same size; a writer that keeps the time stamp (rsync
    // -t, or the same second on a server that keeps whole seconds) leaves the
    // size and the time as they were.
    TTestPlan theirs;
    theirs.ThisYearDays = 20;
    ASSERT_EQ(theirs.FileBytes().size(), TTestPlan{}.FileBytes().size());
    const struct {
        const char* what;
        bool onDisk;  // written on the server's own disk, past sshfs's caches
        bool inPlace;
        bool keepTime;
    } cases[] = {
        {"rewritten in place through the folder", false, true, false},
        {"replaced through the folder", false, false, false},
        {"rewritten in place on the server", true, true, false},
        {"replaced on the server", true, false, false},
        {"rewritten in place on the server, the time kept", true, true, true},
        {"replaced on the server, the time kept", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(PlanOnDisk);
        TTestPlan{}.WriteTo(PlanOnDisk);
        TWorkingWithSingleXML mine;
        mine.Inform = [](const std::string&, const std::string&) {};
        ASSERT_TRUE(mine.LoadPlan(Plan));
        mine.EmployeeData.SelectedDays.push_back("20270810");

        const std::string at = c.onDisk ? PlanOnDisk : Plan;
        const std::string incoming = (c.onDisk ? OnDisk : Folder) + "/.incoming";
        const std::string target = c.inPlace ? at : incoming;
        struct stat old {};
        ASSERT_EQ(::stat(at.c_str(), &old), 0);
        const std::string bytes = theirs.FileBytes();
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT, 0644);  // in place: no truncation, same size
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ASSERT_TRUE(!c.keepTime || ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0);
        ASSERT_TRUE(c.inPlace || ::rename(incoming.c_str(), at.c_str()) == 0);

        const TFileResult saved = mine.SavePlan();
        EXPECT_TRUE(saved.Status == TFileStatus::Changed || saved.Status == TFileStatus::Replaced)
            << static_cast<int>(saved.Status);
        EXPECT_TRUE(ReadBytes(PlanOnDisk) == bytes) << "their change was overwritten";
        // Asked, the employee overwrites it.
        ASSERT_TRUE(mine.SavePlan(TSaveMode::Overwrite));
        mine.File.Close();
        EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
        ExpectOnly({"plan.kwgu"});
    }
}

// A new mode, owner or time alone leaves the bytes as loaded: the save goes
// through at once, and the file keeps what it was given.
TEST_P(SharedFolder, ANewModeOwnerOrTimeAloneIsNoChangeByAnotherProgram)
{
    const struct {
        const char* what;
        std::function<int(const std::string&)> touch;
        mode_t mode;  // the plan's mode afterwards
    } cases[] = {
        {"chmod", [](const std::string& at) { return ::chmod(at.c_str(), 0640); }, 0640},
        {"chown to the team", [](const std::string& at) { return ::chown(at.c_str(), Owner, Team); }, 0600},
        {"new times", [](const std::string& at) { return ::utimensat(AT_FDCWD, at.c_str(), nullptr, 0); }, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(PlanOnDisk);
        TTestPlan{}.WriteTo(PlanOnDisk);
        Own(PlanOnDisk, Owner, Owner, 0600);
        TWorkingWithSingleXML mine;
        std::vector<std::string> messages;
        mine.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
        ASSERT_TRUE(mine.LoadPlan(Plan));
        mine.EmployeeData.SelectedDays.push_back("20270810");
        ASSERT_EQ(c.touch(PlanOnDisk), 0);

        const TFileResult saved = mine.SavePlan();
        EXPECT_EQ(saved.Status, TFileStatus::Ok) << (messages.empty() ? "" : messages.front());
        EXPECT_TRUE(messages.empty());
        mine.File.Close();
        EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
        struct stat after {};
        ASSERT_EQ(::stat(PlanOnDisk.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        ExpectOnly({"plan.kwgu"});
    }
}

TEST_P(SharedFolder, APlanMovedAwayIsSavedOnlyWhenAskedAndThenWhereItWas)
{
    TWorkingWithSingleXML mine;
    mine.Inform = [](const std::string&, const std::string&) {};
    ASSERT_TRUE(mine.LoadPlan(Plan));
    mine.EmployeeData.SelectedDays.push_back("20270810");
    const std::string before = ReadBytes(PlanOnDisk);
    ASSERT_EQ(::rename(PlanOnDisk.c_str(), (OnDisk + "/archiwum.kwgu").c_str()), 0);
    EXPECT_EQ(mine.SavePlan().Status, TFileStatus::Gone);
    EXPECT_FALSE(fs::exists(PlanOnDisk));
    const TFileResult saved = mine.SavePlan(TSaveMode::Overwrite);
    ASSERT_TRUE(saved) << static_cast<int>(saved.Status) << " " << std::strerror(saved.Error);
    mine.File.Close();
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
    EXPECT_EQ(ReadBytes(OnDisk + "/archiwum.kwgu"), before);
    ExpectOnly({"archiwum.kwgu", "plan.kwgu"});
}

TEST_P(SharedFolder, APlanOpenInOneProgramIsNotOpenedAgainNorReplaced)
{
    TWorkingWithSingleXML first;
    first.Inform = [](const std::string&, const std::string&) {};
    ASSERT_TRUE(first.LoadPlan(Plan));
    const std::string before = ReadBytes(PlanOnDisk);
    TWorkingWithSingleXML second;
    std::vector<std::string> messages;
    second.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    EXPECT_FALSE(second.LoadPlan(Plan));
    EXPECT_EQ(messages, std::vector<std::string>{"Plan " + Plan +
                                                 " jest już otwarty w innym programie Wakanto. Zamknij go tam i "
                                                 "spróbuj ponownie."});
    // Nor does a program that replaces plans (the plan tool) get through.
    TPlanFileHandle replacing;
    std::string bytes;
    EXPECT_EQ(TKWTools().OpenPlan(Plan, {}, replacing, bytes).Status, TFileStatus::Locked);
    EXPECT_EQ(ReadBytes(PlanOnDisk), before);
}

namespace {

// Kills its own process at one step of a save.
class TToolsKilledAt : public TKWTools {
public:
    enum class Step { AfterWrite, AfterSync, AfterLink, InPlaceWrite };
    TToolsKilledAt(Step step, bool unnamed) : step_(step), unnamed_(unnamed) {}

protected:
    int OpenUnnamedTempFile(int folderFd) override
    {
        if (!unnamed_) return errno = EOPNOTSUPP, -1;
        return TKWTools::OpenUnnamedTempFile(folderFd);
    }
    long WriteBlock(int fd, const char* data, unsigned long size) override
    {
        // The first write is the safety copy, the second the plan itself.
        if (step_ == Step::InPlaceWrite && ++writes_ == 2) {
            // Half of the new plan over the old one, then the end.
            TKWTools::WriteBlock(fd, data, size / 2);
            ::raise(SIGKILL);
        }
        return TKWTools::WriteBlock(fd, data, size);
    }
    int SyncFile(int fd) override
    {
        if (step_ == Step::AfterWrite) ::raise(SIGKILL);
        return TKWTools::SyncFile(fd);
    }
    int LinkTempFile(int fd, int folderFd, const std::string& name) override
    {
        if (step_ == Step::AfterSync) ::raise(SIGKILL);
        return TKWTools::LinkTempFile(fd, folderFd, name);
    }
    int RenameFile(int folderFd, const std::string& from, const std::string& to) override
    {
        if (step_ == Step::AfterLink) ::raise(SIGKILL);
        return TKWTools::RenameFile(folderFd, from, to);
    }

private:
    Step step_;
    bool unnamed_;
    int writes_ = 0;
};

}  // namespace

TEST(KilledSave, LosesNothingAndItsLeftoverGoesAtTheNextSave)
{
    using Step = TToolsKilledAt::Step;
    const struct {
        const char* what;
        Step step;
        bool unnamed;
        bool leftover;  // a temporary name stays until the next save
    } cases[] = {
        {"after the write", Step::AfterWrite, true, false},
        {"after the sync", Step::AfterSync, true, false},
        {"after the link", Step::AfterLink, true, true},
        {"after the write, named temporary file", Step::AfterWrite, false, true},
        {"before the rename, named temporary file", Step::AfterLink, false, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string plan = dir.File("plan.kwgu");
        TTestPlan{}.WriteTo(plan);
        const std::string before = ReadBytes(plan);
        const pid_t pid = ::fork();
        if (pid == 0) {
            TWorkingWithSingleXML document;
            if (!document.LoadPlan(plan)) ::_exit(1);
            document.EmployeeData.SelectedDays = {"20270810"};
            document.Tools = std::make_unique<TToolsKilledAt>(c.step, c.unnamed);
            document.SavePlan();
            ::_exit(2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.what << ": " << status;
        EXPECT_EQ(ReadBytes(plan), before) << c.what;
        EXPECT_EQ(dir.EntryCount(), c.leftover ? 2u : 1u) << c.what;

        TWorkingWithSingleXML next;
        ASSERT_TRUE(next.LoadPlan(plan)) << c.what;
        next.EmployeeData.SelectedDays = {"20270810"};
        ASSERT_TRUE(next.SavePlan()) << c.what;
        EXPECT_EQ(dir.EntryCount(), 1u) << c.what << ": the leftover was not removed";
    }
}

TEST_P(SharedFolder, AnInPlaceWriteKilledHalfWayIsFoundAgainFromTheSafetyCopy)
{
    Own(OnDisk, 0, 0, 0777);
    Own(PlanOnDisk, Owner, Team, 0660);
    const std::string before = ReadBytes(PlanOnDisk);
    // A group member's save writes into the plan itself and is killed half
    // way: a plan that no longer reads.
    const int killed = AsUser(Colleague, Colleague, {Team}, [&] {
        TWorkingWithSingleXML document;
        document.Inform = [](const std::string&, const std::string&) {};
        if (!document.LoadPlan(Plan)) return 1;
        document.PlanData.IdYear = 2028;  // the first bytes differ, so half a plan does not read
        document.Tools = std::make_unique<TToolsKilledAt>(TToolsKilledAt::Step::InPlaceWrite, true);
        document.SavePlan();
        return 2;
    });
    ASSERT_EQ(killed, -1);
    ASSERT_NE(ReadBytes(PlanOnDisk), before);
    // As after the employee's machine went down: the remote folder is mounted
    // anew, and a colleague's plan beside it is looked at first, so sshfs
    // numbers the files otherwise than before.
    TTestPlan{}.WriteTo(OnDisk + "/inny.kwgu");
    if (Remote) {
        ASSERT_TRUE(Remote->Remount()) << Remote->Reason();
    }
    struct stat colleagues {};
    ASSERT_EQ(::stat((Folder + "/inny.kwgu").c_str(), &colleagues), 0);

    std::vector<std::string> messages;
    TWorkingWithSingleXML next;
    next.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(next.LoadPlan(Plan));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Poprzedni zapis planu " + Plan +
                               " został przerwany. Wczytano plan sprzed tego zapisu; zapisanie planu naprawi plik.");
    ASSERT_TRUE(next.SavePlan());
    next.File.Close();
    TTestPlan expected;
    expected.Checksum = 1;
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), expected);
    EXPECT_EQ(ReadBytes(PlanOnDisk).size(), before.size());
    ExpectOnly({"inny.kwgu", "plan.kwgu"});
}

// Who may read, lock and overwrite a plan, and which safety copy comes back.

namespace {

constexpr uid_t Third = 4103;  // in no group of the team

// Whether `uid` (with `groups`) can open `path` with `flags`.
bool CanOpen(uid_t uid, const std::vector<gid_t>& groups, const std::string& path, int flags)
{
    return AsUser(uid, uid, groups, [&] {
               const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
               return fd >= 0 ? 0 : 1;
           }) == 0;
}

struct TFileFacts {
    uid_t Uid;
    gid_t Gid;
    mode_t Mode;
    nlink_t Links;
    bool operator==(const TFileFacts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFileFacts& f)
{
    return out << f.Uid << ":" << f.Gid << " " << std::oct << f.Mode << std::dec << " links " << f.Links;
}

TFileFacts FactsOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink};
}

// Kills its own process at one step of a save, and can find no room beside
// the plan (as in a folder that is full or refuses new files).
class TToolsWithoutRoomBeside : public TKWTools {
public:
    TToolsWithoutRoomBeside(std::string folder, bool killAtRename) : folder_(std::move(folder)), kill_(killAtRename) {}

protected:
    int OpenUnnamedTempFile(int folderFd) override
    {
        if (IsPlansFolder(folderFd)) return errno = ENOSPC, -1;
        return TKWTools::OpenUnnamedTempFile(folderFd);
    }
    int CreateTempFile(int folderFd, const std::string& name) override
    {
        if (IsPlansFolder(folderFd)) return errno = ENOSPC, -1;
        return TKWTools::CreateTempFile(folderFd, name);
    }
    int RenameFile(int folderFd, const std::string& from, const std::string& to) override
    {
        if (kill_) ::raise(SIGKILL);
        return TKWTools::RenameFile(folderFd, from, to);
    }

private:
    bool IsPlansFolder(int folderFd) const
    {
        struct stat a {}, b {};
        return ::fstat(folderFd, &a) == 0 && ::stat(folder_.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
               a.st_ino == b.st_ino;
    }
    std::string folder_;
    bool kill_;
};

// A save of `plan` killed half way through writing into it, as `uid` in
// `groups` with its state folder `state`; true when it was killed.
bool KilledInPlace(const std::string& plan, uid_t uid, const std::vector<gid_t>& groups, const std::string& state,
                   std::int32_t year = 2028)
{
    return AsUser(uid, uid, groups, [&] {
               ::setenv("XDG_STATE_HOME", state.c_str(), 1);
               TWorkingWithSingleXML document;
               document.Inform = [](const std::string&, const std::string&) {};
               if (!document.LoadPlan(plan)) return 1;
               document.PlanData.IdYear = year;  // the first bytes differ, so half a plan does not read
               document.Tools = std::make_unique<TToolsKilledAt>(TToolsKilledAt::Step::InPlaceWrite, true);
               document.SavePlan();
               return 2;
           }) == -1;
}

}  // namespace

TEST_P(SharedFolder, ASavedPlanCarriesItsOwnAclNotTheFoldersDefault)
{
    Own(OnDisk, Me, Me, 0755);
    Own(PlanOnDisk, Me, Me, 0660);
    if (std::system(("setfacl -d -m u:" + std::to_string(Third) + ":r " + OnDisk + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no ACLs here (setfacl failed)";
    ASSERT_EQ(Attribute(PlanOnDisk, "system.posix_acl_access"), "<none>");
    ASSERT_FALSE(CanOpen(Third, {}, PlanOnDisk, O_RDONLY));
    // Saved by the program, then replaced as wakanto-plan encode --force does.
    ASSERT_EQ(AsUser(Me, Me, {}, [&] { return LoadEditSave(Plan); }), 0);
    const std::string saved = ReadBytes(PlanOnDisk);
    TKWTools tools;
    TTestPlan encoded = Edited();
    encoded.Checksum = 7;
    ASSERT_EQ(AsUser(Me, Me, {}, [&] { return TOpenedPlan::Write(tools, Plan, encoded.Document(), TExisting::Replace) ? 0 : 1; }), 0);
    EXPECT_EQ(Attribute(PlanOnDisk, "system.posix_acl_access"), "<none>");
    EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{Me, Me, 0660, 1}));
    EXPECT_FALSE(CanOpen(Third, {}, PlanOnDisk, O_RDONLY)) << "the folder's default ACL opened the plan";
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), encoded);
    ExpectOnly({"plan.kwgu"});
}

TEST_P(SharedFolder, OnlyAUserWhoMayWriteThePlanLocksIt)
{
    Own(OnDisk, 0, Team, 02775);
    Own(PlanOnDisk, Me, Team, 0640);
    // A member who may only read holds every lock a reader can: flock -x and a read lock.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::close(done[1]);
        const gid_t team = Team;
        if (::setgroups(1, &team) != 0 || ::setresgid(Colleague, Colleague, Colleague) != 0 ||
            ::setresuid(Colleague, Colleague, Colleague) != 0)
            ::_exit(100);
        const int fd = ::open(Plan.c_str(), O_RDONLY);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
        char c = held ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        if (::read(done[0], &c, 1) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y') << "the reader could not take its locks";
    // The tool's --force replaces a plan whole, and so not one that anybody holds.
    const std::string asHeld = ReadBytes(PlanOnDisk);
    TTestPlan encoded = Edited();
    encoded.Checksum = 7;
    TKWTools tools;
    EXPECT_EQ(AsUser(Me, Me, {Team},
                     [&] { return static_cast<int>(TOpenedPlan::Write(tools, Plan, encoded.Document(), TExisting::Replace).Status); }),
              static_cast<int>(TFileStatus::Held));
    EXPECT_EQ(ReadBytes(PlanOnDisk), asHeld);
    // The owner opens and saves all the same, told first that another program has the plan open.
    EXPECT_EQ(AsUser(Me, Me, {Team}, [&] {
                  TWorkingWithSingleXML plan;
                  std::vector<std::string> told;
                  plan.Inform = [&](const std::string& caption, const std::string& text) {
                      told.push_back(caption + "|" + text);
                  };
                  if (!plan.LoadPlan(Plan) || !plan.LockPlan()) return 90;
                  const std::vector<std::string> notice{
                      "Informacja|Plan " + Plan +
                      " jest otwarty w innym programie. Zapis sprawdzi, czy nikt nie zmienił planu w tym czasie, i "
                      "niczego nie nadpisze bez pytania."};
                  if (told != notice) return 91;
                  plan.EmployeeData.SelectedDays.push_back("20270810");
                  return plan.SavePlan() ? 0 : 92;
              }),
              0);
    // Nor can a reader take the plan's own lock.
    EXPECT_EQ(AsUser(Colleague, Colleague, {Team}, [&] {
                  TPlanFileHandle handle;
                  std::string bytes;
                  if (!TKWTools().OpenPlan(Plan, {false, false}, handle, bytes)) return 1;
                  handle.Writable = true;  // as if it could be saved
                  return TKWTools().LockPlan(handle) ? 2 : 0;
              }),
              0);
    ::close(done[1]);
    ::waitpid(reader, nullptr, 0);
    ::close(ready[0]);
    // The plan the owner saved, which the reader never held, is replaced.
    EXPECT_EQ(AsUser(Me, Me, {Team}, [&] { return TOpenedPlan::Write(tools, Plan, encoded.Document(), TExisting::Replace) ? 0 : 1; }),
              0);
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), encoded);
    EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{Me, Team, 0640, 1}));
    ExpectOnly({"plan.kwgu"});
}

TEST_P(SharedFolder, TheProgramTakesTheLockOnlyOnceThePasswordIsAccepted)
{
    const std::string before = ReadBytes(PlanOnDisk);
    TWorkingWithSingleXML asking;  // the program, its password window open
    std::vector<std::string> messages;
    asking.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    asking.LockOnLoad = false;
    ASSERT_TRUE(asking.LoadPlan(Plan));
    // Meanwhile a second program opens it (and is given its password): nothing holds it yet.
    TWorkingWithSingleXML second;
    second.Inform = [](const std::string&, const std::string&) {};
    ASSERT_TRUE(second.LoadPlan(Plan));
    EXPECT_FALSE(asking.LockPlan());
    const std::string locked =
        "Plan " + Plan + " jest już otwarty w innym programie Wakanto. Zamknij go tam i spróbuj ponownie.";
    EXPECT_EQ(messages, std::vector<std::string>{locked});
    // A program that loads while another holds the lock is refused at once, without taking it.
    TWorkingWithSingleXML third;
    std::vector<std::string> thirdMessages;
    third.Inform = [&](const std::string&, const std::string& text) { thirdMessages.push_back(text); };
    third.LockOnLoad = false;
    EXPECT_FALSE(third.LoadPlan(Plan));
    EXPECT_EQ(thirdMessages, std::vector<std::string>{locked});
    second.File.Close();
    // Once the password is accepted, the lock is the program's, and the tool stays out.
    ASSERT_TRUE(asking.LockPlan());
    TTestPlan encoded;
    encoded.Checksum = 7;
    TKWTools tools;
    EXPECT_EQ(TOpenedPlan::Write(tools, Plan, encoded.Document(), TExisting::Replace).Status, TFileStatus::Locked);
    asking.File.Close();
    EXPECT_EQ(ReadBytes(PlanOnDisk), before);
    ExpectOnly({"plan.kwgu"});
}

TEST_P(SharedFolder, OverwritingAnotherFileAtTheNameReplacesTheNameNotThatFile)
{
    Own(OnDisk, 0, Team, 02775);
    Own(PlanOnDisk, Me, Team, 0660);
    const std::string before = ReadBytes(PlanOnDisk);
    TWorkingWithSingleXML mine;
    mine.Inform = [](const std::string&, const std::string&) {};
    ASSERT_TRUE(mine.LoadPlan(Plan));
    mine.EmployeeData.SelectedDays.push_back("20270810");
    // A colleague moves the plan away and puts a hard link to another plan under its name.
    TTestPlan theirs;
    theirs.IdEmployee = "0043";
    theirs.Pwd = "inne";
    const std::string other = OnDisk + "/jan.kwgu";
    ASSERT_EQ(AsUser(Colleague, Colleague, {Team}, [&] {
                  theirs.WriteTo(other);
                  return ::rename(PlanOnDisk.c_str(), (OnDisk + "/archiwum.kwgu").c_str()) == 0 &&
                                 ::link(other.c_str(), PlanOnDisk.c_str()) == 0
                             ? 0
                             : 1;
              }),
              0);
    const TFileFacts otherFacts = FactsOf(other);
    // sshfs numbers files by their path: there the other file shows as the plan changed.
    const TFileStatus conflict = mine.SavePlan().Status;
    EXPECT_TRUE(conflict == TFileStatus::Replaced || (Remote && conflict == TFileStatus::Changed))
        << static_cast<int>(conflict);
    ASSERT_TRUE(mine.SavePlan(TSaveMode::Overwrite));
    mine.EmployeeData.SelectedDays.push_back("20270811");
    ASSERT_TRUE(mine.SavePlan());  // and every later save goes to the plan's name too
    mine.File.Close();
    EXPECT_EQ(ReadBytes(other), theirs.FileBytes()) << "the other plan was written into";
    EXPECT_EQ(FactsOf(other), (TFileFacts{otherFacts.Uid, otherFacts.Gid, otherFacts.Mode, 1}));
    TTestPlan expected = Edited();
    expected.SelectedDays.push_back("20270811");
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), expected);
    if (!Remote) {
        EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{Me, Team, 0660, 1}));
    }
    EXPECT_EQ(ReadBytes(OnDisk + "/archiwum.kwgu"), before);
    ExpectOnly({"archiwum.kwgu", "jan.kwgu", "plan.kwgu"});
}

TEST_P(SharedFolder, ASafetyCopyComesBackOnlyForThePlanItsSaveLeftAndOnlyWhenAsked)
{
    // A plan written into by its owner (a second name) in a folder that holds
    // the copy, and by a colleague in one that does not, so the copy goes to
    // the colleague's state folder.
    const struct {
        const char* what;
        bool folderHoldsCopy;
    } cases[] = {{"copy beside the plan", true}, {"copy in the state folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (Remote && !c.folderHoldsCopy) {
            // sshfs here writes every folder as the user who mounted it: no
            // folder can be made that the plan's folder cannot hold a copy in.
            continue;
        }
        fs::remove_all(OnDisk);
        fs::remove_all(State + "/wakanto");
        fs::create_directory(OnDisk);
        TTestPlan{}.WriteTo(PlanOnDisk);
        Own(OnDisk, 0, 0, c.folderHoldsCopy ? 0777 : 0755);
        Own(PlanOnDisk, Me, Me, 0600);
        if (c.folderHoldsCopy) {
            ASSERT_EQ(::link(PlanOnDisk.c_str(), (OnDisk + "/kopia.kwgu").c_str()), 0);
        }
        ASSERT_TRUE(KilledInPlace(Plan, Me, {}, State));
        // Next year's plan issued under the same name, with another password, and then damaged.
        TTestPlan next;
        next.IdYear = 2028;
        next.Pwd = "nowe";
        fs::remove(PlanOnDisk);
        std::string nextBytes = next.FileBytes();
        nextBytes.replace(0, 16, std::string(16, 'x'));
        WriteBytes(PlanOnDisk, nextBytes);
        Own(PlanOnDisk, Me, Me, 0600);
        const std::string damaged = ReadBytes(PlanOnDisk);

        int asked = 0;
        ASSERT_EQ(AsUser(Me, Me, {}, [&] {
                      ::setenv("XDG_STATE_HOME", State.c_str(), 1);
                      TWorkingWithSingleXML document;
                      document.Inform = [&](const std::string&, const std::string&) {};
                      document.Ask = [&](const std::string&, const std::string&) { return ++asked, true; };
                      return document.LoadPlan(Plan) ? 1 : asked == 0 ? 0 : 2;
                  }),
                  0)
            << "last year's plan was offered or restored";
        EXPECT_EQ(ReadBytes(PlanOnDisk), damaged);
        EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{Me, Me, 0600, 1}));
    }
}

TEST_P(SharedFolder, AColleaguesKilledSaveLeavesItsCopyWhereTheOwnerFindsItAndAsks)
{
    // On sshfs the folder is the mounting user's, so that user is the owner.
    const uid_t owner = Remote ? Me : Owner;
    Own(OnDisk, 0, Team, 02775);
    Own(PlanOnDisk, owner, Team, 0660);
    const std::string before = ReadBytes(PlanOnDisk);
    const std::string colleaguesState = Dir.File("colleague-state");
    fs::create_directory(colleaguesState);
    Own(colleaguesState, Colleague, Colleague, 0700);
    ASSERT_TRUE(KilledInPlace(Plan, Colleague, {Team}, colleaguesState));
    ASSERT_NE(ReadBytes(PlanOnDisk), before);
    const std::string halfWritten = ReadBytes(PlanOnDisk);
    EXPECT_TRUE(fs::is_empty(colleaguesState)) << "the copy went to the colleague's state folder";
    const std::string copy = OnDisk + "/.plan.kwgu.wakanto-copy";
    ASSERT_TRUE(fs::exists(copy));
    const std::string copyBytes = ReadBytes(copy);
    if (!Remote) {
        EXPECT_EQ(FactsOf(copy), (TFileFacts{Colleague, Team, 0660, 1}));  // who is not root cannot give it away
        EXPECT_EQ(Attribute(copy, "system.posix_acl_access"), "<none>");
    }

    // The owner is asked, naming what would come back; saying no leaves all as it is.
    const auto open = [&](bool restore, std::string& question) {
        int fds[2];
        if (::pipe(fds) != 0) return -2;
        const int status = AsUser(owner, owner, {Team}, [&] {
            TWorkingWithSingleXML document;
            document.Inform = [](const std::string&, const std::string&) {};
            document.Ask = [&](const std::string& caption, const std::string& text) {
                const std::string asked = caption + "|" + text;
                if (::write(fds[1], asked.data(), asked.size()) < 0) ::_exit(3);
                return restore;
            };
            if (!document.LoadPlan(Plan)) return 1;
            document.EmployeeData.SelectedDays.push_back("20270810");
            return document.SavePlan() ? 0 : 2;
        });
        ::close(fds[1]);
        char buffer[4096];
        ssize_t n = 0;
        question.clear();
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) question.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        return status;
    };
    std::string question;
    EXPECT_EQ(open(false, question), 1);
    const std::regex asked("Pytanie\\|Poprzedni zapis planu " + Plan +
                           " został przerwany i plik planu jest niepoprawny\\. Została po nim kopia planu sprzed tego "
                           "zapisu: plan na rok 2027, pracownik 0042 \\(Anna Kowalska\\), kopia z "
                           "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\. Przywrócić plan z tej kopii\\?");
    EXPECT_TRUE(std::regex_match(question, asked)) << question;
    EXPECT_EQ(ReadBytes(PlanOnDisk), halfWritten);
    EXPECT_EQ(ReadBytes(copy), copyBytes);
    // Saying yes brings the plan back, and its next save puts the file right.
    EXPECT_EQ(open(true, question), 0);
    TTestPlan expected = Edited();
    EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), expected);
    EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{owner, Team, 0660, 1}));
    ExpectOnly({"plan.kwgu"});
    EXPECT_TRUE(fs::is_empty(colleaguesState));
}

TEST_P(SharedFolder, AStateFolderThatIsALinkIsNeverWrittenThrough)
{
    // Root saves a plan with a second name (so into the plan itself) where
    // the plan's folder has no room for the copy; its backups folder is a
    // link to another folder.
    Own(OnDisk, 0, 0, 0755);
    Own(PlanOnDisk, 0, 0, 0600);
    ASSERT_EQ(::link(PlanOnDisk.c_str(), (OnDisk + "/kopia.kwgu").c_str()), 0);
    const std::string before = ReadBytes(PlanOnDisk);
    const std::string home = Dir.File("home"), elsewhere = Dir.File("elsewhere");
    fs::create_directories(home + "/.local/state/wakanto");
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, home + "/.local/state/wakanto/backups");
    ::unsetenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    TWorkingWithSingleXML document;
    std::vector<std::string> messages;
    document.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    const bool loaded = document.LoadPlan(Plan);
    document.EmployeeData.SelectedDays.push_back("20270810");
    document.Tools = std::make_unique<TToolsWithoutRoomBeside>(Folder, false);
    const TFileResult saved = loaded ? document.SavePlan() : TFileResult{};
    ::setenv("HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(saved.Status, TFileStatus::CannotCopy);
    EXPECT_EQ(saved.Detail, home + "/.local/state/wakanto/backups");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Nie udało się zapisać kopii bezpieczeństwa planu w katalogu " + home +
                               "/.local/state/wakanto/backups (" + std::strerror(ELOOP) +
                               "), więc plan nie został zmieniony. Sprawdź dostępność ścieżki: " + Plan);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the copy went through the link";
    EXPECT_EQ(ReadBytes(PlanOnDisk), before);
    EXPECT_EQ(ReadBytes(OnDisk + "/kopia.kwgu"), before);
    ExpectOnly({"kopia.kwgu", "plan.kwgu"});
}

TEST_P(SharedFolder, WhatAKilledSaveLeftIsRemovedWhereverItIs)
{
    // Killed before the copy's rename: beside the plan, and in the state folder.
    const struct {
        const char* what;
        bool folderHoldsCopy;
    } cases[] = {{"beside the plan", true}, {"in the state folder", false}};
    const std::string backups = State + "/wakanto/backups";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (Remote && !c.folderHoldsCopy) {
            // sshfs here writes every folder as the user who mounted it: no
            // folder can be made that the plan's folder cannot hold a copy in.
            continue;
        }
        fs::remove_all(OnDisk);
        fs::create_directory(OnDisk);
        TTestPlan{}.WriteTo(PlanOnDisk);
        Own(OnDisk, 0, Team, c.folderHoldsCopy ? 02775 : 0755);
        Own(PlanOnDisk, Owner, Team, 0660);
        ASSERT_EQ(::link(PlanOnDisk.c_str(), (OnDisk + "/kopia.kwgu").c_str()), 0);  // so it is written in place
        const std::string before = ReadBytes(PlanOnDisk);
        const int killed = AsUser(Owner, Owner, {Team}, [&] {
            TWorkingWithSingleXML document;
            document.Inform = [](const std::string&, const std::string&) {};
            if (!document.LoadPlan(Plan)) return 1;
            document.EmployeeData.SelectedDays.push_back("20270810");
            document.Tools = std::make_unique<TToolsWithoutRoomBeside>(c.folderHoldsCopy ? "/nowhere" : Folder, true);
            document.SavePlan();
            return 2;
        });
        ASSERT_EQ(killed, -1);
        EXPECT_EQ(ReadBytes(PlanOnDisk), before);
        const auto leftovers = [&](const std::string& folder) {
            std::size_t n = 0;
            if (fs::exists(folder))
                for (const auto& entry : fs::directory_iterator(folder))
                    n += entry.path().filename().string().find(".wakanto-save-") != std::string::npos;
            return n;
        };
        EXPECT_EQ(leftovers(c.folderHoldsCopy ? OnDisk : backups), 1u) << "no leftover to remove";
        ASSERT_EQ(AsUser(Owner, Owner, {Team}, [&] { return LoadEditSave(Plan); }), 0);
        EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
        EXPECT_EQ(ReadBytes(OnDisk + "/kopia.kwgu"), ReadBytes(PlanOnDisk));
        EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{Owner, Team, 0660, 2}));
        EXPECT_EQ(leftovers(backups), 0u);
        ExpectOnly({"kopia.kwgu", "plan.kwgu"});
    }
}

TEST_P(SharedFolder, AUserWithoutAHomeSavesAColleaguesPlanAndAFailedCopyNamesItsFolder)
{
    Own(OnDisk, 0, Team, 02775);
    Own(PlanOnDisk, Owner, Team, 0660);
    const struct {
        const char* what;
        bool folderHoldsCopy;
    } cases[] = {{"the plan's folder holds the copy", true}, {"neither folder can", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (Remote && !c.folderHoldsCopy) {
            // sshfs here writes every folder as the user who mounted it: no
            // folder can be made that the plan's folder cannot hold a copy in.
            continue;
        }
        if (!c.folderHoldsCopy) Own(OnDisk, 0, Team, 0755);
        const std::string before = ReadBytes(PlanOnDisk);
        std::string said;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int status = AsUser(Colleague, Colleague, {Team}, [&] {
            ::unsetenv("XDG_STATE_HOME");
            ::setenv("HOME", "/nonexistent", 1);
            TWorkingWithSingleXML document;
            document.Inform = [&](const std::string&, const std::string& text) {
                if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(3);
            };
            if (!document.LoadPlan(Plan)) return 1;
            document.EmployeeData.SelectedDays.push_back("20270810");
            const TFileResult saved = document.SavePlan();
            return saved ? 0 : static_cast<int>(saved.Status) + 10;
        });
        ::close(fds[1]);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        if (c.folderHoldsCopy) {
            EXPECT_EQ(status, 0) << said;
            EXPECT_EQ(TTestPlanFile::LoadFrom(PlanOnDisk), Edited());
        } else {
            EXPECT_EQ(status, static_cast<int>(TFileStatus::CannotCopy) + 10);
            EXPECT_EQ(said, "Nie udało się zapisać kopii bezpieczeństwa planu w katalogu "
                            "/nonexistent/.local/state/wakanto/backups (" +
                                std::string(std::strerror(ENOENT)) +
                                "), więc plan nie został zmieniony. Sprawdź dostępność ścieżki: " + Plan);
            EXPECT_EQ(ReadBytes(PlanOnDisk), before);
        }
        EXPECT_EQ(FactsOf(PlanOnDisk), (TFileFacts{Owner, Team, 0660, 1}));
        ExpectOnly({"plan.kwgu"});
    }
}
