// Plans in folders shared by several users, saved for real by children that
// drop to other users and groups: what a save keeps (owner, group, mode, ACL,
// extended attributes, hard links), a folder the saver may not write, a plan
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
