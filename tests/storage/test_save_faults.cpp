// Saving a plan under real faults: a full file system, no room for the
// temporary file, a rename the kernel refuses, a read-only location, the plan
// swapped for a folder during the save. (A folder made read-only by a mount
// after loading is no fault: the save goes into the folder held open since
// loading, which is still writable.) The faults are made for real where the
// machine allows (tmpfs and bind mounts need root and CAP_SYS_ADMIN, /dev/full
// needs nothing); a fault that cannot be made skips its test with the reason.
// In every case the plan stays byte for byte as it was (or, where it was taken
// away, nothing is written), the right message is shown, no temporary file is
// left behind, and once the fault is gone the same document saves.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

namespace fs = std::filesystem;

namespace {

const std::string PathTail = "Sprawdź dostępność ścieżki: ";

std::string CannotReplaceMessage(const std::string& path)
{
    return "Brak dostępu do pliku. Plik lub katalog jest niedostępny lub zablokowany przez inny program / "
           "użytkownika. " + PathTail + path;
}

std::string CannotWriteMessage(const std::string& path)
{
    return "Zapis do pliku nie powiódł się. Katalog jest niedostępny lub zablokowany przez inny program / "
           "użytkownika. " + PathTail + path;
}

std::string ErrnoText()
{
    return std::strerror(errno);
}

// Mounts made by a test go into a mount namespace of the test process where
// the kernel allows one, so nothing stays mounted should the test die. Where
// it does not, the mounts are global and undone by their owners.
void EnterPrivateMountNamespace()
{
    static const bool entered = ::unshare(CLONE_NEWNS) == 0 &&
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)entered;
}

// One mount, undone when the object goes.
class TMount {
public:
    // A tmpfs with `options` on `target`.
    static std::unique_ptr<TMount> Tmpfs(const std::string& target, const std::string& options, std::string& why)
    {
        EnterPrivateMountNamespace();
        if (::mount("wakanto-test", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = "cannot mount a tmpfs (" + options + "): " + ErrnoText();
            return nullptr;
        }
        return std::unique_ptr<TMount>(new TMount(target));
    }

    // `path` bound onto itself, read-only when asked.
    static std::unique_ptr<TMount> BindOnItself(const std::string& path, bool readOnly, std::string& why)
    {
        EnterPrivateMountNamespace();
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why = "cannot bind-mount " + path + ": " + ErrnoText();
            return nullptr;
        }
        auto mount = std::unique_ptr<TMount>(new TMount(path));
        if (readOnly &&
            ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            why = "cannot make the bind mount read-only: " + ErrnoText();
            return nullptr;
        }
        return mount;
    }

    ~TMount() { ::umount2(target_.c_str(), MNT_DETACH); }
    TMount(const TMount&) = delete;
    TMount& operator=(const TMount&) = delete;

private:
    explicit TMount(std::string target) : target_(std::move(target)) {}
    std::string target_;
};

std::set<std::string> EntryNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Fills the file system of `folder` with one file until the kernel says it is
// full, then frees `leave` bytes again.
std::string FillUp(const fs::path& folder, std::size_t leave)
{
    const std::string filler = (folder / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create the filler: " + ErrnoText();
    const std::string block(4096, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0) break;
        size += n;
    }
    const bool full = errno == ENOSPC;
    const bool trimmed = ::ftruncate(fd, size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0) == 0;
    ::close(fd);
    return full && trimmed ? "" : "could not fill the file system";
}

// Creates empty files in `folder` until the kernel has no inode left.
std::string UseUpInodes(const fs::path& folder)
{
    for (int i = 0; i < 10000; ++i) {
        const std::string path = (folder / ("inode" + std::to_string(i))).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return errno == ENOSPC ? "" : "unexpected error while using up inodes: " + ErrnoText();
        ::close(fd);
    }
    return "the file system has more inodes than expected";
}

// Writes the first block, then sends the rest to /dev/full, whose every
// write the kernel refuses with ENOSPC: a disk that fills in mid-write.
class TToolsFillingUp : public TKWTools {
public:
    TToolsFillingUp() : full_(::open("/dev/full", O_WRONLY | O_CLOEXEC)) {}
    ~TToolsFillingUp() override
    {
        if (full_ >= 0) ::close(full_);
    }
    bool Ready() const { return full_ >= 0; }

protected:
    long WriteBlock(int fd, const char* data, unsigned long size) override
    {
        if (first_) {
            first_ = false;
            return TKWTools::WriteBlock(fd, data, size / 2 + 1);
        }
        return TKWTools::WriteBlock(full_, data, size);
    }

private:
    int full_;
    bool first_ = true;
};

// Replaces the plan by an empty folder just before the temporary file is made,
// as another program might; the kernel then refuses the rename (EISDIR).
class TToolsLosingThePlan : public TKWTools {
public:
    explicit TToolsLosingThePlan(std::string plan) : plan_(std::move(plan)) {}

protected:
    int OpenUnnamedTempFile(int folderFd) override
    {
        std::error_code ec;
        fs::remove(plan_, ec);
        fs::create_directory(plan_, ec);
        return TKWTools::OpenUnnamedTempFile(folderFd);
    }

private:
    std::string plan_;
};

// A plan folder, a loaded plan with an unsaved edit, and whatever a fault
// needs to stay in place until the end of the test.
struct TScene {
    TempDir Dir;
    fs::path Folder;
    std::string Plan;
    std::string Before;  // the plan file's bytes before the save
    TWorkingWithSingleXML Document;
    std::vector<std::pair<std::string, std::string>> Messages;
    std::vector<std::unique_ptr<TMount>> Mounts;
    std::vector<fs::path> Litter;  // files a fault made, removed to clear it
};

struct TSaveFault {
    const char* Name;
    const char* TmpfsOptions;  // the plan's folder is a tmpfs of its own, or nullptr
    // Makes the fault once the plan is loaded; returns why it could not, or "".
    std::function<std::string(TScene&)> Make;
    std::string (*Message)(const std::string& path);
    bool PlanTakenAway;  // the fault itself removes the plan
};

// A plan of about 48 KiB, so that a nearly full file system cannot hold it.
void WritePlan(const std::string& path)
{
    TTestPlan plan;
    plan.Comment = std::string(48 * 1024, 'k');
    plan.Checksum = 42;
    plan.WriteTo(path);
}

void PrintTo(const TSaveFault& fault, std::ostream* out)
{
    *out << fault.Name;
}

class SaveFault : public testing::TestWithParam<TSaveFault> {};

}  // namespace

TEST_P(SaveFault, KeepsThePlanSaysWhyAndLeavesNothingBehind)
{
    const TSaveFault& fault = GetParam();
    TScene s;
    s.Folder = s.Dir.Path();
    if (fault.TmpfsOptions != nullptr) {
        s.Folder /= "fs";
        fs::create_directory(s.Folder);
        std::string why;
        auto mount = TMount::Tmpfs(s.Folder.string(), fault.TmpfsOptions, why);
        if (!mount) GTEST_SKIP() << why;
        s.Mounts.push_back(std::move(mount));
    }
    s.Plan = (s.Folder / "plan.kwgu").string();
    WritePlan(s.Plan);
    s.Before = ReadBytes(s.Plan);
    s.Document.Inform = [&s](const std::string& caption, const std::string& text) {
        s.Messages.emplace_back(caption, text);
    };
    ASSERT_TRUE(s.Document.LoadPlan(s.Plan));
    s.Document.EmployeeData.SelectedDays = {"20250801", "20250802"};

    const std::size_t mountsBefore = s.Mounts.size();
    const std::string why = fault.Make(s);
    if (!why.empty()) GTEST_SKIP() << why;
    const std::set<std::string> entries = EntryNames(s.Folder);

    EXPECT_FALSE(s.Document.SavePlan());
    ASSERT_EQ(s.Messages.size(), 1u);
    EXPECT_EQ(s.Messages[0].first, "Błąd");
    EXPECT_EQ(s.Messages[0].second, fault.Message(s.Plan));
    EXPECT_EQ(EntryNames(s.Folder), entries) << "a temporary file was left behind";
    if (fault.PlanTakenAway) {
        ASSERT_TRUE(fs::is_directory(s.Plan));
        EXPECT_TRUE(fs::is_empty(s.Plan)) << "something was written where the plan was";
        return;
    }
    EXPECT_EQ(ReadBytes(s.Plan), s.Before) << "the plan was damaged";

    // Once the fault is gone, the same document saves: the edit was not lost.
    s.Mounts.resize(mountsBefore);
    for (const fs::path& litter : s.Litter) fs::remove(litter);
    s.Document.Tools = std::make_unique<TKWTools>();
    ASSERT_TRUE(s.Document.SavePlan());
    s.Document.File.Close();  // lets the plan go, as the program does at its end
    TWorkingWithSingleXML back;
    ASSERT_TRUE(back.LoadPlan(s.Plan));
    EXPECT_EQ(back.EmployeeData.SelectedDays, s.Document.EmployeeData.SelectedDays);
    EXPECT_EQ(back.EmployeeData.Checksum, s.Document.EmployeeData.Checksum + 1);
}

INSTANTIATE_TEST_SUITE_P(
    RealFaults, SaveFault,
    testing::Values(
        TSaveFault{"DiskFullInTheMiddleOfTheWrite", "size=256k",
                   [](TScene& s) {
                       // 16 KiB left: the new plan's first bytes fit, the rest does not.
                       s.Litter.push_back(s.Folder / "filler");
                       const std::string why = FillUp(s.Folder, 16 * 1024);
                       struct statvfs st {};
                       if (why.empty() && ::statvfs(s.Folder.c_str(), &st) == 0 &&
                           st.f_bavail * st.f_frsize >= s.Before.size())
                           return std::string("the file system still has room for the plan");
                       return why;
                   },
                   CannotWriteMessage, false},
        TSaveFault{"DiskFullReportedByTheKernelDevice", nullptr,
                   [](TScene& s) {
                       auto tools = std::make_unique<TToolsFillingUp>();
                       if (!tools->Ready()) return "cannot open /dev/full: " + ErrnoText();
                       s.Document.Tools = std::move(tools);
                       return std::string();
                   },
                   CannotWriteMessage, false},
        TSaveFault{"NoInodeLeftForTheTemporaryFile", "size=1m,nr_inodes=16",
                   [](TScene& s) {
                       for (int i = 0; i < 16; ++i) s.Litter.push_back(s.Folder / ("inode" + std::to_string(i)));
                       return UseUpInodes(s.Folder);
                   },
                   CannotReplaceMessage, false},
        TSaveFault{"RenameRefusedOverAMountPoint", nullptr,
                   [](TScene& s) {
                       // The kernel refuses to rename over a mount point (EBUSY).
                       std::string why;
                       auto mount = TMount::BindOnItself(s.Plan, false, why);
                       if (mount) s.Mounts.push_back(std::move(mount));
                       return why;
                   },
                   CannotReplaceMessage, false},
        TSaveFault{"PlanReplacedByAFolderDuringTheSave", nullptr,
                   [](TScene& s) {
                       s.Document.Tools = std::make_unique<TToolsLosingThePlan>(s.Plan);
                       return std::string();
                   },
                   CannotReplaceMessage, true}),
    [](const testing::TestParamInfo<TSaveFault>& info) { return std::string(info.param.Name); });

TEST(SaveFaults, PlanOnAReadOnlyLocationCannotEvenBeLoaded)
{
    // Loading opens the plan for writing too, so a read-only plan is refused
    // before any edit could be made and lost.
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    WritePlan(plan);
    const std::string before = ReadBytes(plan);
    std::string why;
    auto mount = TMount::BindOnItself(dir.Path().string(), true, why);
    if (!mount) GTEST_SKIP() << why;

    TWorkingWithSingleXML document;
    std::vector<std::string> messages;
    document.Inform = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    EXPECT_FALSE(document.LoadPlan(plan));
    EXPECT_EQ(messages, std::vector<std::string>{"Nie powiodła się próba odczytu pliku " + plan +
                                                 ". Plik jest niedostępny lub zablokowany."});
    EXPECT_FALSE(document.SavePlan());  // never loaded: nothing to save to
    mount.reset();
    EXPECT_EQ(ReadBytes(plan), before);
    EXPECT_EQ(dir.EntryCount(), 1u);
}
