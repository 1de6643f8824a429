// The tool's own folders on Windows: new-batch's staging folder beside DIR
// (Windows paths, Polish letters, long paths), the leftovers of killed runs,
// a colleague's reparse points, and the report's walk through a folder.
// What Wine cannot show (security descriptors, reparse points) skips.

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "OwnFolder.h"
#include "PlanFile.h"
#include "Staging.h"
#include "TempDir.h"
#include "ToolError.h"
#include "ToolRun.h"
#include "WideFiles.h"
#include "uFileDescriptor.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

bool IsReparsePoint(const fs::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A junction's reparse data (ntifs.h, which mingw leaves out).
struct TMountPoint {
    DWORD Tag = IO_REPARSE_TAG_MOUNT_POINT;
    WORD Length = 0, Reserved = 0;
    WORD SubstituteOffset = 0, SubstituteLength = 0, PrintOffset = 0, PrintLength = 0;
    WCHAR Names[1024]{};
};

// A reparse point at `link` to the folder `target`: a symbolic link, else a
// junction. False where this system makes neither (Wine 8 says it made the
// link and made nothing, and takes no junction).
bool MakeReparsePoint(const fs::path& link, const fs::path& target)
{
    const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && IsReparsePoint(link)) return true;
    if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
    const HANDLE handle = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    TMountPoint point;
    const auto bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    point.SubstituteLength = bytes;
    point.PrintOffset = static_cast<WORD>(bytes + sizeof(wchar_t));
    std::copy(substitute.begin(), substitute.end(), point.Names);
    point.Length = static_cast<WORD>(4 * sizeof(WORD) + bytes + 2 * sizeof(wchar_t));
    DWORD returned = 0;
    const bool made = handle != INVALID_HANDLE_VALUE &&
                      ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &point, 8 + point.Length, nullptr, 0,
                                        &returned, nullptr);
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    if (made && IsReparsePoint(link)) return true;
    ::RemoveDirectoryW(link.c_str());
    return false;
}

// The DACL of `path` in SDDL, and whether it is protected.
std::string Dacl(const fs::path& path, bool* isProtected = nullptr)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return "?";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    if (isProtected != nullptr) *isProtected = (control & SE_DACL_PROTECTED) != 0;
    LPWSTR text = nullptr;
    std::string sddl = "?";
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                               &text, nullptr)) {
        sddl = Utf8(fs::path(text));
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return sddl;
}

bool SetDacl(const fs::path& path, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION which =
        DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const bool set = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, which, nullptr,
                                             nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

// Whether the file system keeps the security descriptors it is given: Wine
// shows one made from the Unix mode and keeps none.
bool KeepsSecurityDescriptors(const fs::path& folder)
{
    const fs::path probe = folder / "security-probe";
    Put(probe, "");
    bool isProtected = false;
    const bool kept = SetDacl(probe, L"D:P(A;;FA;;;SY)") && Dacl(probe, &isProtected) == "D:P(A;;FA;;;SY)" &&
                      isProtected;
    fs::remove(probe);
    return kept;
}

// Whether the system names a folder past MAX_PATH from its handle, as the
// file layer does to write in it (Wine does not).
bool NamesLongFolders(const fs::path& deep)
{
    const HANDLE held = ::CreateFileW((L"\\\\?\\" + deep.wstring()).c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::wstring named(4096, L'\0');
    const DWORD got = ::GetFinalPathNameByHandleW(held, named.data(), 4096, 0);
    ::CloseHandle(held);
    return got != 0;
}

// A team's folder, with DIR to be made in it.
struct TeamFolder : ::testing::Test {
    TempDir temp;
    fs::path team = temp.Path() / fs::path(u8"Zespół księgowości");
    std::ostringstream err;

    void SetUp() override { fs::create_directory(team); }

    // A batch of one plan and its passwords, made into `dir` and finished.
    static void MakeBatch(const std::string& dir, std::ostream& err)
    {
        TStaging staging(dir, err);
        staging.Start();
        TPlanFile::WriteOtherAt(staging.Fd(), "Łukasz Żółć.kwgu", staging.Shown("x"), "plan", 0600);
        staging.WritePrivate("passwords.csv", "secret");
        staging.Finish();
    }
    static std::string Refusal(const std::string& dir)
    {
        std::ostringstream ignored;
        try {
            MakeBatch(dir, ignored);
        } catch (const TToolError& error) {
            return error.what();
        }
        return "";
    }
};

}  // namespace

// DIR new or empty, named in every way a Windows user names a folder: it
// holds the batch, and nothing else is left beside it.
TEST_F(TeamFolder, TheBatchAppearsAtDirWhateverTheWayItIsNamed)
{
    const struct {
        const char* what;
        fs::path dir;
        bool existing = false, slashes = false, relative = false;
    } cases[] = {
        {"new", team / fs::path(u8"Urlopy 2027 – źdźbło")},
        {"empty", team / "2028", true},
        {"with slashes", team / "2029", false, true},
        {"relative", team / "2030", false, false, true},
    };
    fs::current_path(team);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.existing) fs::create_directory(c.dir);
        std::string named = Utf8(c.relative ? c.dir.filename() : c.dir);
        if (c.slashes) std::replace(named.begin(), named.end(), '\\', '/');
        TStaging staging(named, err);
        staging.Start();
        TPlanFile::WriteOtherAt(staging.Fd(), "Łukasz Żółć.kwgu", staging.Shown("x"), "plan", 0600);
        staging.WritePrivate("passwords.csv", "secret");
        // Until the end DIR is as it was: nothing of the batch shows there.
        EXPECT_EQ(fs::exists(c.dir), c.existing);
        if (c.existing) {
            EXPECT_TRUE(fs::is_empty(c.dir));
        }
        staging.Finish();
        EXPECT_EQ(Entries(c.dir), (std::vector<std::string>{"passwords.csv", "Łukasz Żółć.kwgu"}));
        EXPECT_EQ(Get(c.dir / fs::path(u8"Łukasz Żółć.kwgu")), "plan");
        EXPECT_EQ(Get(c.dir / "passwords.csv"), "secret");
        // Named as the user named DIR, with the separator he wrote.
        EXPECT_EQ(staging.Shown("a.kwgu"), named + (c.slashes ? '/' : '\\') + "a.kwgu");
    }
    fs::current_path(temp.Path());
    for (const std::string& name : Entries(team)) EXPECT_EQ(name.find(".new-batch-"), std::string::npos) << name;
    EXPECT_EQ(err.str(), "");
}

// Past MAX_PATH (260 characters), through the \\?\ form.
TEST_F(TeamFolder, ALongPathWorks)
{
    fs::path deep = team;
    for (int i = 0; i < 5; ++i) deep /= std::string(50, char('a' + i));
    fs::create_directories(fs::path(L"\\\\?\\" + deep.wstring()));
    if (!NamesLongFolders(deep))
        GTEST_SKIP() << "this system (Wine) names no folder past MAX_PATH from its handle, as the file layer "
                        "does to write in it";
    const fs::path dir = deep / "2031";
    ASSERT_GT(dir.wstring().size(), std::size_t{MAX_PATH});
    MakeBatch(Utf8(dir), err);
    const fs::path held = L"\\\\?\\" + dir.wstring();
    EXPECT_EQ(Get(held / fs::path(u8"Łukasz Żółć.kwgu")), "plan");
    EXPECT_EQ(Get(held / "passwords.csv"), "secret");
}

// A batch that does not finish leaves DIR as it found it.
TEST_F(TeamFolder, AnUnfinishedBatchLeavesNothing)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "empty DIR" : "new DIR");
        const fs::path dir = team / (existing ? "empty" : "new");
        if (existing) fs::create_directory(dir);
        {
            TStaging staging(Utf8(dir), err);
            staging.Start();
            TPlanFile::WriteOtherAt(staging.Fd(), "a.kwgu", staging.Shown("a.kwgu"), "plan", 0600);
            staging.WritePrivate("passwords.csv", "secret");
        }
        EXPECT_EQ(Entries(team), existing ? std::vector<std::string>{"empty"} : std::vector<std::string>{});
        if (existing) {
            EXPECT_TRUE(fs::is_empty(dir));
        }
        fs::remove(dir);
    }
    EXPECT_EQ(err.str(), "");
}

TEST_F(TeamFolder, WhatIsNotANewOrEmptyFolderIsRefused)
{
    fs::create_directory(team / "full");
    Put(team / "full" / "keep.txt", "theirs");
    Put(team / "file", "a file");
    const struct {
        const char* what;
        std::string dir;
        const char* says;
    } cases[] = {
        {"a folder with a file", Utf8(team / "full"), "is not empty"},
        {"a file", Utf8(team / "file"), "cannot make the folder"},
        {"a drive's root", Utf8(team.root_path()), "cannot make the folder"},
        {"a missing parent", Utf8(team / "none" / "2027"), "cannot make the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Refusal(c.dir).find(c.says), std::string::npos) << Refusal(c.dir);
    }
    EXPECT_EQ(Get(team / "full" / "keep.txt"), "theirs");
    EXPECT_EQ(Get(team / "file"), "a file");
    for (const std::string& name : Entries(team)) EXPECT_EQ(name.find(".new-batch-"), std::string::npos) << name;
}

// What a colleague does to DIR while the batch is made stops it at the end:
// what he put there stays, and the batch goes.
TEST_F(TeamFolder, DirChangedMeanwhileStopsTheBatch)
{
    const struct {
        const char* what;
        bool existing;
        void (*change)(const fs::path& dir);
        std::string stays;  // what is then at DIR/keep.txt, or DIR itself
    } cases[] = {
        {"made", false, [](const fs::path& d) { fs::create_directory(d), Put(d / "keep.txt", "theirs"); }, "theirs"},
        {"a file put in the empty one", true, [](const fs::path& d) { Put(d / "keep.txt", "theirs"); }, "theirs"},
        {"the empty one swapped for a file", true, [](const fs::path& d) { fs::remove(d), Put(d, "a file"); },
         "a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = team / "2027";
        if (c.existing) fs::create_directory(dir);
        {
            TStaging staging(Utf8(dir), err);
            staging.Start();
            TPlanFile::WriteOtherAt(staging.Fd(), "a.kwgu", staging.Shown("a.kwgu"), "plan", 0600);
            c.change(dir);
            EXPECT_THROW(staging.Finish(), TToolError);
        }
        EXPECT_EQ(Get(fs::is_directory(dir) ? dir / "keep.txt" : dir), c.stays);
        EXPECT_EQ(Entries(team), std::vector<std::string>{"2027"});
        fs::remove_all(dir);
    }
}

// What a killed run left goes; a run at work, and what the tool did not
// write, stay.
TEST_F(TeamFolder, LeftoversOfKilledRunsGoAndLiveOnesStay)
{
    const fs::path dir = team / "2027";
    const std::string prefix = ".2027.new-batch-";
    TFileDescriptor parent(TOwnFolder::OpenPath(Utf8(team)));
    ASSERT_TRUE(parent);
    const auto leftover = [&](std::initializer_list<const char*> files) {
        const TOwnFolder made = TOwnFolder::Make(parent.Get(), Utf8(team), prefix, 0700);
        for (const char* file : files) Put(team / made.Name() / file, "x");
        return made.Name();
    };
    const std::string killed = leftover({"a.kwgu", "passwords.csv"});
    const std::string strange = leftover({"a.kwgu", "notes.txt"});
    Put(team / (prefix + "AAAAAA"), "a file with a staging name");
    // Another run, at work: its folder is locked.
    TStaging live(Utf8(dir), err);
    live.Start();
    TPlanFile::WriteOtherAt(live.Fd(), "live.kwgu", live.Shown("live.kwgu"), "plan", 0600);

    MakeBatch(Utf8(dir), err);
    std::vector<std::string> left = Entries(team);
    EXPECT_EQ(std::count(left.begin(), left.end(), killed), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), strange), 1);
    EXPECT_EQ(Get(team / strange / "notes.txt"), "x");
    EXPECT_EQ(Get(team / (prefix + "AAAAAA")), "a file with a staging name");
    EXPECT_NE(err.str().find("notes.txt, which this tool did not write"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("is not a folder"), std::string::npos) << err.str();
    // The live run's folder and plan are there; it finds DIR taken.
    const auto running = std::find_if(left.begin(), left.end(), [&](const std::string& name) {
        return TOwnFolder::IsMadeName(name, prefix) && name != strange && name != prefix + "AAAAAA";
    });
    ASSERT_NE(running, left.end());
    EXPECT_EQ(Get(team / fs::path(std::u8string(running->begin(), running->end())) / "live.kwgu"), "plan");
    EXPECT_THROW(live.Finish(), TToolError);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"passwords.csv", "Łukasz Żółć.kwgu"}));
}

// A folder is emptied only when all it holds is the tool's own: nothing goes
// when one entry is not.
TEST_F(TeamFolder, RemoveLeavesAFolderHoldingWhatTheToolDidNotWrite)
{
    TFileDescriptor parent(TOwnFolder::OpenPath(Utf8(team)));
    ASSERT_TRUE(parent);
    const struct {
        const char* what;
        void (*plant)(const fs::path& folder);
    } cases[] = {
        {"another file", [](const fs::path& f) { Put(f / "notes.txt", "x"); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f / "sub.kwgu"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOwnFolder folder = TOwnFolder::Make(parent.Get(), Utf8(team), "own-", 0700);
        const fs::path path = team / folder.Name();
        Put(path / "a.kwgu", "plan");
        c.plant(path);
        const std::vector<std::string> before = Entries(path);
        std::string why;
        EXPECT_FALSE(folder.Remove(TStaging::LooksLikeBatchFile, why));
        EXPECT_NE(why, "");
        EXPECT_EQ(Entries(path), before);
        EXPECT_EQ(Get(path / "a.kwgu"), "plan");
    }
    // Its own files alone: it goes.
    TOwnFolder folder = TOwnFolder::Make(parent.Get(), Utf8(team), "own-", 0700);
    Put(team / folder.Name() / "a.kwgu", "plan");
    std::string why;
    EXPECT_TRUE(folder.Remove(TStaging::LooksLikeBatchFile, why)) << why;
    EXPECT_FALSE(fs::exists(team / folder.Name()));
}

// The lock tells a run at work from a leftover, and goes with its holder.
TEST_F(TeamFolder, OneRunAtATimeHoldsAFoldersLock)
{
    TFileDescriptor parent(TOwnFolder::OpenPath(Utf8(team)));
    ASSERT_TRUE(parent);
    std::optional<TOwnFolder> first = TOwnFolder::Make(parent.Get(), Utf8(team), "own-", 0700);
    ASSERT_TRUE(first->Lock());
    std::string why;
    std::optional<TOwnFolder> second = TOwnFolder::Open(parent.Get(), Utf8(team), first->Name(), why);
    ASSERT_TRUE(second) << why;
    EXPECT_FALSE(second->Lock());
    first.reset();
    EXPECT_TRUE(second->Lock());
}

// The staging folder and passwords.csv are the user's alone; DIR comes out
// as a folder made there would, or as the empty folder was.
TEST_F(TeamFolder, DirGetsTheSecurityItWouldHaveAndThePasswordsStayPrivate)
{
    if (!KeepsSecurityDescriptors(team))
        GTEST_SKIP() << "this system (Wine) keeps no security descriptors: it shows one made from the Unix mode";
    // The team's folder lets its members (here: the Users) read what is made in it.
    ASSERT_TRUE(SetDacl(team, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;OW)(A;OICI;FR;;;BU)"));
    const fs::path fresh = team / "new", kept = team / "kept";
    fs::create_directory(kept);
    ASSERT_TRUE(SetDacl(kept, L"D:(A;OICI;FR;;;AU)"));
    const std::string keptBefore = Dacl(kept);

    for (const fs::path& dir : {fresh, kept}) {
        TStaging staging(Utf8(dir), err);
        staging.Start();
        bool isProtected = false;
        for (const auto& entry : fs::directory_iterator(team))
            if (Utf8(entry.path().filename()).find(".new-batch-") != std::string::npos) {
                EXPECT_EQ(Dacl(entry.path(), &isProtected).find("BU"), std::string::npos);
                EXPECT_TRUE(isProtected);
            }
        TPlanFile::WriteOtherAt(staging.Fd(), "a.kwgu", staging.Shown("a.kwgu"), "plan", 0600);
        staging.WritePrivate("passwords.csv", "secret");
        staging.Finish();

        EXPECT_EQ(Dacl(dir / "passwords.csv", &isProtected).find("BU"), std::string::npos);
        EXPECT_TRUE(isProtected);
        EXPECT_EQ(Dacl(dir / "passwords.csv").find("AU"), std::string::npos);
        // The plans take what DIR passes on.
        EXPECT_NE(Dacl(dir / "a.kwgu").find(dir == fresh ? "BU" : "AU"), std::string::npos) << Dacl(dir / "a.kwgu");
        EXPECT_NE(Dacl(dir, &isProtected).find("BU"), std::string::npos) << Dacl(dir);
        EXPECT_FALSE(isProtected);
    }
    EXPECT_EQ(Dacl(kept), keptBefore);
}

// The report's walk: each entry looked at as itself, in the folder held.
TEST_F(TeamFolder, TheReportsWalkTellsPlansFromTheRest)
{
    Put(team / fs::path(u8"Łucja.kwgu"), "plan");
    fs::create_directory(team / "archive.kwgu");
    TFileDescriptor folder(TOwnFolder::OpenPath(Utf8(team)));
    ASSERT_TRUE(folder);
    std::vector<std::string> names;
    ASSERT_TRUE(TOwnFolder::Names(folder.Get(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"archive.kwgu", "Łucja.kwgu"}));
    TOwnFolder::TKind kind{};
    ASSERT_TRUE(TOwnFolder::KindOf(folder.Get(), "Łucja.kwgu", kind));
    EXPECT_EQ(kind, TOwnFolder::TKind::Regular);
    ASSERT_TRUE(TOwnFolder::KindOf(folder.Get(), "archive.kwgu", kind));
    EXPECT_EQ(kind, TOwnFolder::TKind::Folder);
    // A name with a separator is no entry of this folder.
    EXPECT_FALSE(TOwnFolder::KindOf(folder.Get(), "archive.kwgu\\..\\" + std::string("Łucja.kwgu"), kind));
    // A plan given where a folder is wanted is read as a plan.
    EXPECT_EQ(TOwnFolder::OpenPath(Utf8(team / fs::path(u8"Łucja.kwgu"))), -1);
    EXPECT_EQ(errno, ENOTDIR);
}

// A colleague's reparse point (a symbolic link or a junction to a folder
// elsewhere) is never followed: not as DIR, not in a staging folder to be
// emptied, not in the report's walk.
TEST_F(TeamFolder, ReparsePointsAreNeverFollowed)
{
    const fs::path elsewhere = temp.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    if (!MakeReparsePoint(team / "2027", elsewhere))
        GTEST_SKIP() << "this system (Wine 8) makes no symbolic link (it says it did) and no junction";
    EXPECT_NE(Refusal(Utf8(team / "2027")).find("cannot make the folder"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(elsewhere));

    Put(elsewhere / "theirs.kwgu", "not the team's");
    TFileDescriptor parent(TOwnFolder::OpenPath(Utf8(team)));
    ASSERT_TRUE(parent);
    TOwnFolder folder = TOwnFolder::Make(parent.Get(), Utf8(team), "own-", 0700);
    ASSERT_TRUE(MakeReparsePoint(team / folder.Name() / "link.kwgu", elsewhere));
    std::string why;
    EXPECT_FALSE(folder.Remove(TStaging::LooksLikeBatchFile, why));
    EXPECT_NE(why.find("link.kwgu"), std::string::npos) << why;
    EXPECT_EQ(Get(elsewhere / "theirs.kwgu"), "not the team's");

    TOwnFolder::TKind kind{};
    ASSERT_TRUE(TOwnFolder::KindOf(parent.Get(), "2027", kind));
    EXPECT_EQ(kind, TOwnFolder::TKind::Link);
    std::string refused;
    EXPECT_FALSE(TOwnFolder::Open(parent.Get(), Utf8(team), "2027", refused));
    EXPECT_NE(refused.find("symbolic link"), std::string::npos) << refused;
}

// The tool end to end in Windows folders: new-batch into a path with Polish
// letters, and the report walking that folder into a workbook made in its
// own scratch folder, which goes afterwards.
TEST_F(TeamFolder, NewBatchAndTheReportWorkInWindowsFolders)
{
    const fs::path staff = team / fs::path(u8"pracownicy.csv");
    Put(staff, "Identyfikator;Imię;Nazwisko;Należny;Zaległy;Hasło;Wybrane\r\n"
               "0042;Anna;Kowalska;26;4;;05.07..16.07\r\n"
               "0043;Łukasz;Wójcik;20;0;Żółw-42;\r\n");
    const fs::path dir = team / fs::path(u8"Urlopy 2027");
    TToolRun r = RunTool({"new-batch", Utf8(staff), "--out-dir", Utf8(dir), "--year", "2027", "--no-polish-holidays"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"0042.kwgu", "0043.kwgu", "passwords.csv"}));
    EXPECT_NE(Get(dir / "passwords.csv").find("Żółw-42"), std::string::npos);

    fs::create_directory(dir / "archiwum");
    const fs::path scratch = fs::temp_directory_path();
    const auto reportFolders = [&] {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(scratch))
            n += Utf8(entry.path().filename()).starts_with("wakanto-report-");
        return n;
    };
    const std::size_t before = reportFolders();
    for (const char* out : {"zespół.csv", "zespół.xlsx"}) {
        SCOPED_TRACE(out);
        const fs::path report = team / fs::path(std::u8string(reinterpret_cast<const char8_t*>(out)));
        r = RunTool({"report", Utf8(dir), "--out", Utf8(report)});
        EXPECT_EQ(r.Status, 0) << r.Err;
        // Named as Windows names folders; passwords.csv is no plan either.
        EXPECT_NE(r.Err.find("archiwum\\"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("passwords.csv"), std::string::npos) << r.Err;
        const std::string made = Get(report);
        if (made.starts_with("PK")) continue;  // the workbook
        EXPECT_NE(made.find("0042;Anna;Kowalska"), std::string::npos) << made;
        EXPECT_NE(made.find("Łukasz"), std::string::npos) << made;
    }
    EXPECT_EQ(reportFolders(), before);
}
