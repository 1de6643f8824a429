// The trusted-keys folders on Windows: %ProgramData% and %LOCALAPPDATA%,
// guarded by their security descriptors instead of owners and modes.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "EveryoneMayWrite.h"
#include "TempDir.h"
#include "uSealKeys.h"
#include "uTrustedKeys.h"

namespace fs = std::filesystem;

namespace {

// Binary mode writes "\n" as one byte instead of CR LF. The stream is a temporary, so the file is
// closed when the statement ends and is complete before a test reads it.
void Put(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The computer's folder and the user's, in a temporary folder of their own.
struct TrustedFolders : ::testing::Test {
    // Must stay ahead of the two paths: members are initialised in the order of declaration, and
    // both are built from temp.Path().
    TempDir temp;
    fs::path system = temp.Path() / "ProgramData" / "Wakanto" / "trusted-keys";
    fs::path user = temp.Path() / "Local" / "Wakanto" / "trusted-keys";
    // The folder setting and the environment variable belong to the whole process, so their values
    // are taken here, before SetUp changes them, and put back by TearDown.
    std::string previousSystem = TTrustedKeys::SystemFolder;
    // _wgetenv returns null for a variable that is not set, and a std::wstring cannot be built
    // from null.
    std::wstring previousLocal = ::_wgetenv(L"LOCALAPPDATA") ? ::_wgetenv(L"LOCALAPPDATA") : L"";
    TSignerKeyPair office{}, colleague{};

    void SetUp() override
    {
        ASSERT_TRUE(MakeSignerKeyPair(office) && MakeSignerKeyPair(colleague));
        TTrustedKeys::SystemFolder = system.string();
        TTrustedKeys::SystemOwner = 1;  // this user may own the computer's folder here
        ::_wputenv_s(L"LOCALAPPDATA", (temp.Path() / "Local").c_str());
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp or in the test, so the next test
    // starts from the old settings.
    void TearDown() override
    {
        TTrustedKeys::SystemFolder = previousSystem;
        TTrustedKeys::SystemOwner = 0;
        ::_wputenv_s(L"LOCALAPPDATA", previousLocal.c_str());
    }
};

}  // namespace

TEST_F(TrustedFolders, MissingFoldersHoldNoKeysAndKeysAreReadFromBoth)
{
    // SetUp has only named the folders; neither exists yet.
    TTrustedKeysRead read = TTrustedKeys::Read();
    EXPECT_FALSE(read.Fault);
    EXPECT_TRUE(read.Keys.empty());

    fs::create_directories(system);
    fs::create_directories(user);
    Put(system / "office.pub", SignerPublicKeyText(office.Public));
    Put(user / "colleague.pub", SignerPublicKeyText(colleague.Public));
    read = TTrustedKeys::Read();
    ASSERT_FALSE(read.Fault) << read.Fault->Path << " " << int(read.Fault->Problem);
    EXPECT_EQ(read.Keys.size(), 2u);
}

// Any user may make a folder in %ProgramData%: one of a user's is no
// computer's folder.
TEST_F(TrustedFolders, TheComputersFolderIsTheAdministratorsOrNone)
{
    fs::create_directories(system);
    Put(system / "office.pub", SignerPublicKeyText(office.Public));
    // Takes back what SetUp allowed. The folder and key are made just as in the test above, which
    // reads them without a fault, so the owner makes the difference.
    TTrustedKeys::SystemOwner = 0;
    const TTrustedKeysRead read = TTrustedKeys::Read();
    ASSERT_TRUE(read.Fault);
    EXPECT_EQ(read.Fault->Problem, TTrustedKeyProblem::WrongOwner);
    EXPECT_TRUE(read.Fault->System);
}

TEST_F(TrustedFolders, WhatIsNoKeyOrMayBeChangedByOthersStopsEveryOpening)
{
    const struct {
        const char* what;
        std::function<bool(const fs::path&)> plant;  // false: the system cannot make the case
        TTrustedKeyProblem problem;
    } cases[] = {
        {"a note", [](const fs::path& f) { Put(f / "note.txt", "call Anna\n"); return true; },
         TTrustedKeyProblem::NotAKey},
        {"an empty file", [](const fs::path& f) { Put(f / "empty.pub", " \n"); return true; },
         TTrustedKeyProblem::Empty},
        {"a folder", [](const fs::path& f) { return fs::create_directory(f / "sub.pub"); },
         TTrustedKeyProblem::NotAFile},
        {"a key others may write",
         [this](const fs::path& f) {
             // A real key, written before its rights are widened, so that the rights are its only
             // fault.
             Put(f / "colleague.pub", SignerPublicKeyText(colleague.Public));
             return LetEveryoneWrite(f / "colleague.pub");
         },
         TTrustedKeyProblem::WritableByOthers},
        {"a folder others may write", [](const fs::path& f) { return LetEveryoneWrite(f); },
         TTrustedKeyProblem::WritableByOthers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the files and the widened rights left by the case before.
        fs::remove_all(user);
        fs::create_directories(user);
        // A good key lies beside each planted fault, so the empty Keys below shows that one fault
        // withholds the good keys too.
        Put(user / "a-office.pub", SignerPublicKeyText(office.Public));
        if (!c.plant(user)) {
            ADD_FAILURE() << "could not make the case here";
            continue;
        }
        const TTrustedKeysRead read = TTrustedKeys::Read();
        // ASSERT, not EXPECT, because the next lines dereference Fault.
        ASSERT_TRUE(read.Fault);
        EXPECT_EQ(read.Fault->Problem, c.problem);
        EXPECT_FALSE(read.Fault->System);
        EXPECT_TRUE(read.Keys.empty());
    }
}
