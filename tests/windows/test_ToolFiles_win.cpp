// The tool's secrets on Windows: what is its owner's alone is kept so by a
// security descriptor, and a key or passphrase that others may read is
// refused as on POSIX, where the mode bits say it.

#include <gtest/gtest.h>

#include <windows.h>

#include "EveryoneMayWrite.h"
#include "SecretInput.h"
#include "TempDir.h"
#include "ToolError.h"
#include "ToolFiles.h"
#include "ToolRun.h"
#include "uWinFile.h"

namespace {

bool OthersMayRead(const std::string& path)
{
    const TFileDescriptor fd = ToolFiles::OpenToRead(path);
    ToolFiles::TKind kind;
    EXPECT_TRUE(fd && ToolFiles::Describe(fd.Get(), kind)) << path;
    return kind.OthersMayRead;
}

// Whether this system keeps a file's owner-only descriptor as set: Wine on
// a Unix file system turns it into mode bits and reads back what they say.
bool KeepsOwnerOnly(const TempDir& dir)
{
    const std::wstring path = (dir.Path() / "probe").wstring();
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0, nullptr,
                                      CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool kept = WinFile::KeepToOwner(file) == ERROR_SUCCESS &&
                      !WinFile::OthersGranted(file, FILE_READ_DATA | GENERIC_READ);
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    return kept;
}

constexpr const char* NoOwnerOnly = "this system (Wine) does not keep a file's security descriptor as set";

}  // namespace

// A folder that passes reading on to everyone, as a share may: keygen's
// private key and seal's list of passwords stay their owner's all the same,
// the public key takes what the folder gives.
TEST(OwnersAlone, SecretsWrittenIntoAnOpenFolderAreNotOpen)
{
    TempDir dir;
    if (!KeepsOwnerOnly(dir)) GTEST_SKIP() << NoOwnerOnly;
    if (!LetEveryone(dir.Path(), FILE_GENERIC_READ, SUB_CONTAINERS_AND_OBJECTS_INHERIT))
        GTEST_SKIP() << "this system keeps no ACL on the folder";
    ASSERT_EQ(RunTool({"keygen", "--out", dir.File("klucz"), "--no-passphrase"}).Status, 0);
    EXPECT_TRUE(OthersMayRead(dir.File("klucz.pub")));
    EXPECT_FALSE(OthersMayRead(dir.File("klucz")));

    ASSERT_EQ(RunTool({"new", dir.File("plan.kwgu"), "--year=2027", "--days-due=26", "--password-stdin"}, "x\n").Status,
              0);
    ASSERT_EQ(RunTool({"seal", dir.File("plan.kwgu"), "--out-passwords", dir.File("hasla.csv")}).Status, 0);
    EXPECT_FALSE(OthersMayRead(dir.File("hasla.csv")));
    EXPECT_TRUE(OthersMayRead(dir.File("plan.kwgu")));
}

// Opened to everyone afterwards: a key without a passphrase and a
// passphrase file are refused, each naming why; a key guarded by its
// passphrase is still read.
TEST(OwnersAlone, AKeyOrPassphraseOthersMayReadIsRefused)
{
    TempDir dir;
    ASSERT_EQ(RunTool({"keygen", "--out", dir.File("bez"), "--no-passphrase"}).Status, 0);
    ASSERT_EQ(RunTool({"keygen", "--out", dir.File("z"), "--passphrase-stdin"}, "zdanie kadr\n").Status, 0);
    ASSERT_EQ(RunTool({"new", dir.File("plan.kwgu"), "--year=2027", "--days-due=26", "--password-stdin", "--seal",
                       "--recipient", dir.File("z.pub")},
                      "x\n")
                  .Status,
              0);
    {
        // Closed before its security changes.
        std::FILE* out = std::fopen(dir.File("zdanie.txt").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("zdanie kadr\n", out);
        std::fclose(out);
    }
    // Their owner's alone, as keygen leaves them: taken.
    if (KeepsOwnerOnly(dir)) {
        const TToolRun own = RunTool({"show", dir.File("plan.kwgu"), "--key", dir.File("bez")});
        EXPECT_EQ(own.Status, 1) << own.Err;  // a key the plan was not sealed for
        EXPECT_EQ(own.Err.find("accessible to other users"), std::string::npos) << own.Err;
    }
    for (const char* name : {"bez", "z", "zdanie.txt"})
        if (!LetEveryone(dir.Path() / name, FILE_GENERIC_READ)) GTEST_SKIP() << "this system keeps no ACL on the file";

    const TToolRun open = RunTool({"show", dir.File("plan.kwgu"), "--key", dir.File("bez")});
    EXPECT_EQ(open.Status, 1);
    EXPECT_NE(open.Err.find("has no passphrase and is accessible to other users"), std::string::npos) << open.Err;

    try {
        TSecretInput::PassphraseFileLine(dir.File("zdanie.txt"));
        ADD_FAILURE() << "a passphrase file others may read was taken";
    } catch (const TToolError& error) {
        EXPECT_NE(std::string(error.what()).find("is accessible to other users"), std::string::npos) << error.what();
    }

    // Read and opened (the plan then is refused for being sealed, not vouched, for this key).
    const TToolRun guarded = RunTool({"show", dir.File("plan.kwgu"), "--key", dir.File("z"), "--password-stdin"},
                                     "zdanie kadr\n");
    EXPECT_EQ(guarded.Err.find("accessible to other users"), std::string::npos) << guarded.Err;
    EXPECT_EQ(guarded.Err.find("wrong passphrase"), std::string::npos) << guarded.Err;
    EXPECT_NE(guarded.Err.find("not vouched for by the key"), std::string::npos) << guarded.Err;
}
