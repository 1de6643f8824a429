// The Windows file layer's own twins of the POSIX tests that need users,
// modes, fork or sshfs: the lock, the replace, the refusals, and the names
// the system takes only in UTF-16.

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EveryoneMayWrite.h"
#include "TempDir.h"
#include "WideFiles.h"
#include "uCounterLedger.h"
#include "uFileDescriptor.h"
#include "uKWTools.h"
#include "uPlainFile.h"
#include "uSafetyCopy.h"

namespace fs = std::filesystem;

namespace {

// A plan in a folder with Polish letters in both names.
struct PlanFolder : ::testing::Test {
    TempDir temp;
    fs::path folder = temp.Path() / fs::path(u8"Zespół księgowości");
    fs::path plan = folder / fs::path(u8"Urlop-źdźbło.kwgu");
    TKWTools tools;

    void SetUp() override
    {
        fs::create_directory(folder);
        Put(plan, "old plan");
    }
    std::size_t Entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
};

}  // namespace

TEST_F(PlanFolder, OpensReplacesAndLeavesNothingBehind)
{
    TPlanFileHandle handle;
    std::string bytes;
    ASSERT_TRUE(tools.OpenPlan(Utf8(plan), {}, handle, bytes));
    EXPECT_EQ(bytes, "old plan");
    EXPECT_TRUE(handle.Locked);
    ASSERT_TRUE(tools.ReplacePlan(handle, "new plan, longer", TSaveMode::IfUnchanged));
    EXPECT_EQ(Get(plan), "new plan, longer");
    EXPECT_EQ(Entries(), 1u);
    // Saved again through the same handle: it holds the new file now.
    ASSERT_TRUE(tools.ReplacePlan(handle, "third", TSaveMode::IfUnchanged));
    EXPECT_EQ(Get(plan), "third");
}

// The lock lies past the plan's end: a second saver is kept out, a reader
// is not, and the lock goes with the handle.
TEST_F(PlanFolder, LockKeepsSaversOutButNotReaders)
{
    TPlanFileHandle first;
    std::string bytes;
    ASSERT_TRUE(tools.OpenPlan(Utf8(plan), {}, first, bytes));

    TPlanFileHandle second;
    EXPECT_EQ(tools.OpenPlan(Utf8(plan), {}, second, bytes).Status, TFileStatus::Locked);
    EXPECT_EQ(tools.OpenPlan(Utf8(plan), ReplaceWholePlan, second, bytes).Status, TFileStatus::Locked);
    EXPECT_EQ(tools.OpenPlan(Utf8(plan), {.ForWriting = true, .Lock = false, .RefuseLocked = true}, second, bytes)
                  .Status,
              TFileStatus::Locked);
    bytes.clear();
    ASSERT_TRUE(tools.OpenPlan(Utf8(plan), InspectPlan, second, bytes));
    EXPECT_EQ(bytes, "old plan");
    EXPECT_EQ(Get(plan), "old plan");

    first.Close();
    TPlanFileHandle third;
    EXPECT_TRUE(tools.OpenPlan(Utf8(plan), {}, third, bytes));
}

// What another program did to the plan since it was loaded stops a save
// that asks for an unchanged plan; nothing is written then.
TEST_F(PlanFolder, ChangesByOthersStopTheSave)
{
    const struct {
        const char* what;
        void (*change)(const fs::path& plan);
        TFileStatus status;
    } cases[] = {
        {"written", [](const fs::path& p) { Put(p, "their plan"); }, TFileStatus::Changed},
        {"replaced",
         [](const fs::path& p) {
             // As another saver does; Wine moves nothing over a file that is open.
             Put(p.parent_path() / "other", "their plan");
             ::ReplaceFileW(p.c_str(), (p.parent_path() / "other").c_str(), nullptr, 0, nullptr, nullptr);
         },
         TFileStatus::Replaced},
        {"moved away",
         [](const fs::path& p) { ::MoveFileExW(p.c_str(), (p.parent_path() / "away").c_str(), 0); },
         TFileStatus::Gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        Put(plan, "old plan");
        TPlanFileHandle handle;
        std::string bytes;
        ASSERT_TRUE(tools.OpenPlan(Utf8(plan), {.ForWriting = true, .Lock = false}, handle, bytes));
        c.change(plan);
        const std::string before = fs::exists(plan) ? Get(plan) : "";
        EXPECT_EQ(tools.ReplacePlan(handle, "mine", TSaveMode::IfUnchanged).Status, c.status);
        EXPECT_EQ(fs::exists(plan) ? Get(plan) : "", before);
        // Told to, the save puts the plan at its name all the same.
        EXPECT_TRUE(tools.ReplacePlan(handle, "mine", TSaveMode::Overwrite));
        EXPECT_EQ(Get(plan), "mine");
    }
}

TEST_F(PlanFolder, NewFilesNeverGoOverWhatIsThere)
{
    const fs::path fresh = folder / fs::path(u8"Nowy-Łukasz.kwgu");
    EXPECT_TRUE(tools.CreatePlan(Utf8(fresh), "fresh"));
    EXPECT_EQ(Get(fresh), "fresh");
    EXPECT_EQ(tools.CreatePlan(Utf8(plan), "over").Status, TFileStatus::Exists);
    EXPECT_EQ(Get(plan), "old plan");

    EXPECT_EQ(WriteFileAtomically(Utf8(plan), "over", {.Replace = false}).Status, TFileStatus::Exists);
    EXPECT_TRUE(WriteFileAtomically(Utf8(plan), "over", {.Replace = true}));
    EXPECT_EQ(Get(plan), "over");
    fs::create_directory(folder / "sub");
    EXPECT_FALSE(WriteFileAtomically(Utf8(folder / "sub"), "x", {.Replace = true}));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_EQ(Entries(), 3u);  // no temporary file left behind
}

TEST_F(PlanFolder, FoldersAndMissingPlansAreRefused)
{
    TPlanFileHandle handle;
    std::string bytes;
    EXPECT_EQ(tools.OpenPlan(Utf8(folder / "none.kwgu"), {}, handle, bytes).Status, TFileStatus::NotFound);
    EXPECT_EQ(tools.OpenPlan(Utf8(folder / "no folder" / "p.kwgu"), {}, handle, bytes).Status,
              TFileStatus::NotFound);
    EXPECT_NE(tools.OpenPlan(Utf8(folder), {}, handle, bytes).Status, TFileStatus::Ok);
}

// Past MAX_PATH (260 characters) through the \\?\ form.
TEST_F(PlanFolder, LongPathsWork)
{
    fs::path deep = folder;
    for (int i = 0; i < 6; ++i) deep /= std::string(50, char('a' + i));
    EXPECT_EQ(tools.CreatePlan(Utf8(deep / "plan.kwgu"), "").Status, TFileStatus::NotFound);
    std::error_code ec;
    fs::create_directories(fs::path(L"\\\\?\\" + deep.wstring()), ec);
    const fs::path file = deep / "plan.kwgu";
    ASSERT_GT(file.wstring().size(), 300u);
    // The layer names files in a plan's folder from the folder's handle.
    const std::wstring longDeep = L"\\\\?\\" + deep.wstring();
    const HANDLE held = ::CreateFileW(longDeep.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::wstring named(4096, L'\0');
    const DWORD got = ::GetFinalPathNameByHandleW(held, named.data(), 4096, 0);
    ::CloseHandle(held);
    if (got == 0) GTEST_SKIP() << "this system (Wine) names no folder past MAX_PATH from its handle";
    const TFileResult created = tools.CreatePlan(Utf8(file), "deep");
    ASSERT_TRUE(created) << int(created.Status) << " " << created.Error << " " << created.Detail;
    TPlanFileHandle handle;
    std::string bytes;
    ASSERT_TRUE(tools.OpenPlan(Utf8(file), {}, handle, bytes));
    EXPECT_EQ(bytes, "deep");
    EXPECT_TRUE(tools.ReplacePlan(handle, "deeper", TSaveMode::IfUnchanged));
}

// A reparse point is never followed, at the end of the path or on the way.
TEST_F(PlanFolder, ReparsePointsAreRefused)
{
    const fs::path link = temp.Path() / "link";
    const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (!::CreateSymbolicLinkW(link.c_str(), folder.c_str(), flags))
        GTEST_SKIP() << "this system makes no symbolic links for this user (error " << ::GetLastError() << ")";
    TPlanFileHandle handle;
    std::string bytes;
    // Windows shows the link as a reparse point; Wine will not open a link
    // itself at all. Either way nothing behind it is opened.
    const TFileStatus status = tools.OpenPlan(Utf8(link / plan.filename()), {}, handle, bytes).Status;
    EXPECT_TRUE(status == TFileStatus::UnsafeLink || status == TFileStatus::NotFound) << int(status);
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_FALSE(tools.CreatePlan(Utf8(link / "new.kwgu"), "x"));
    EXPECT_FALSE(fs::exists(folder / "new.kwgu"));
}

// The state folder for safety copies is the user's own, under %LOCALAPPDATA%.
TEST(StateFolder, IsMadeUnderLocalAppData)
{
    TempDir temp;
    const std::wstring previous = ::_wgetenv(L"LOCALAPPDATA") ? ::_wgetenv(L"LOCALAPPDATA") : L"";
    ::_wputenv_s(L"LOCALAPPDATA", temp.Path().c_str());
    TFileDescriptor folder;
    std::string path;
    EXPECT_EQ(SafetyCopy::OpenStateFolder(false, folder, path).Status, TFileStatus::NotFound);
    ASSERT_TRUE(SafetyCopy::OpenStateFolder(true, folder, path));
    EXPECT_TRUE(fs::is_directory(temp.Path() / "Wakanto" / "backups"));
    EXPECT_EQ(TKWTools::BackupFolder(), path);
    ::_wputenv_s(L"LOCALAPPDATA", previous.c_str());
}

// The program's own folders let in the user and the system alone, whatever
// the folder above would pass on.
TEST(StateFolder, LetsInOnlyTheUserAndTheSystem)
{
    TempDir temp;
    const std::wstring previous = ::_wgetenv(L"LOCALAPPDATA") ? ::_wgetenv(L"LOCALAPPDATA") : L"";
    ::_wputenv_s(L"LOCALAPPDATA", temp.Path().c_str());
    TFileDescriptor folder;
    std::string path;
    ASSERT_TRUE(SafetyCopy::OpenStateFolder(true, folder, path));
    ::_wputenv_s(L"LOCALAPPDATA", previous.c_str());

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW((temp.Path() / "Wakanto").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, &dacl, nullptr, &descriptor),
              DWORD{ERROR_SUCCESS});
    ASSERT_NE(dacl, nullptr);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(::GetAce(dacl, i, &entry));
        if (static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        EXPECT_FALSE(::IsWellKnownSid(sid, WinWorldSid));
        EXPECT_FALSE(::IsWellKnownSid(sid, WinBuiltinUsersSid));
        EXPECT_FALSE(::IsWellKnownSid(sid, WinAuthenticatedUserSid));
    }
    ::LocalFree(descriptor);
}

// The counters record is taken only while nobody else may write it: anyone
// who could would lower what it remembers.
TEST(CounterLedger, OneThatOthersMayWriteIsRefused)
{
    TempDir temp;
    const fs::path file = temp.Path() / "counters";
    ASSERT_TRUE(TCounterLedger().WriteFile(Utf8(file)));
    TCounterLedger ledger;
    int error = 0;
    EXPECT_EQ(ledger.ReadFile(Utf8(file), error), TLedgerRead::Read);
    if (!LetEveryoneWrite(file)) GTEST_SKIP() << "this system keeps no ACL on the file";
    EXPECT_EQ(ledger.ReadFile(Utf8(file), error), TLedgerRead::Unsafe);
}
