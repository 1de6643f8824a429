// The trusted-key folders: where they are looked for, and what in them counts
// as a trusted key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/stat.h>

#include "FirstKindKeys.h"
#include "TempDir.h"
#include "TestPlan.h"
#include "Unprivileged.h"
#include "uSealKeys.h"
#include "uTrustedKeys.h"

namespace {

// Sets an environment variable for one scope, or unsets it.
class TEnvironment {
public:
    // A null value unsets the variable, which is not the same as setting it to an empty text; the
    // folder cases below try both.
    TEnvironment(const char* name, const char* value) : name_(name)
    {
        // The old text is copied before setenv runs, because the pointer from getenv may no longer
        // be good once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~TEnvironment()
    {
        // Without an old value the variable is unset again, so a later test does not find an empty
        // one that was not there before.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the uses here pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(TrustedKeys, TheUsersFolderFollowsXdgConfigHome)
{
    // Pins the fallback: without a usable XDG_CONFIG_HOME the folder must come out below
    // /home/anna/.config, whoever runs the test.
    const TEnvironment home("HOME", "/home/anna");
    const struct {
        const char* Config;
        std::string Folder;
    } cases[] = {
        {"/srv/config", "/srv/config/wakanto/trusted-keys"},
        {nullptr, "/home/anna/.config/wakanto/trusted-keys"},
        {"", "/home/anna/.config/wakanto/trusted-keys"},
        {"relative/config", "/home/anna/.config/wakanto/trusted-keys"},  // ignored, as XDG says
    };
    for (const auto& c : cases) {
        // Lives for one round of the loop, so the variable has its former value again before the
        // next case sets its own.
        const TEnvironment config("XDG_CONFIG_HOME", c.Config);
        // The order counts too: the system folder comes first, then the user's.
        EXPECT_EQ(TTrustedKeys::Folders(), (std::vector<std::string>{TTrustedKeys::SystemFolder, c.Folder}))
            << (c.Config ? c.Config : "unset");
    }
}

namespace {

// The trusted-key folders of one test, in its own temporary folder: the
// system folder owned by whoever runs the test.
class TrustedKeyFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SystemFolder and SystemOwner are static and outlive this test, so what is set here has
        // to be put back in TearDown.
        TTrustedKeys::SystemFolder = Etc();
        MakeFolders();
        ASSERT_TRUE(MakeSignerKeyPair(office) && MakeSignerKeyPair(colleague));
    }
    // Brings the folders and the owner back to the starting state. The table test calls it again
    // before each case it runs, since the case before may have replaced a folder, changed its mode
    // or set another SystemOwner.
    void MakeFolders() const
    {
        TTrustedKeys::SystemOwner = ::geteuid();
        std::filesystem::remove_all(Dir.File("etc"));
        // remove_all removes a link itself, not what it points to, so this also clears a file or a
        // dead link that a case put in place of the user's folder.
        std::filesystem::remove_all(Dir.File("config"));
        std::filesystem::create_directories(Etc());
        std::filesystem::create_directories(User());
        // Set outright because the umask cuts the mode of a new folder: with a umask of 0002 it
        // would be 0775, group-writable, and Read would report WritableByOthers in tests that
        // plant no fault.
        std::filesystem::permissions(Etc(), std::filesystem::perms(0755));
        std::filesystem::permissions(User(), std::filesystem::perms(0755));
    }
    void TearDown() override
    {
        TTrustedKeys::SystemFolder = savedFolder_;
        TTrustedKeys::SystemOwner = savedOwner_;
    }

    std::string Etc(const std::string& name = {}) const { return Dir.File(name.empty() ? "etc" : "etc/" + name); }
    // Has to match what Folders makes of the XDG_CONFIG_HOME set by config_: that folder followed
    // by wakanto/trusted-keys.
    std::string User(const std::string& name = {}) const
    {
        return Dir.File(name.empty() ? "config/wakanto/trusted-keys" : "config/wakanto/trusted-keys/" + name);
    }
    // An ASSERT that fails here leaves only this function, and the caller goes on. The chmod makes
    // the mode exact whatever the umask, which matters because one write bit too many is itself a
    // fault.
    static void Write(const std::string& path, const std::string& text, ::mode_t mode = 0644)
    {
        ASSERT_TRUE(WriteBytes(path, text));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // What a plan vouched for by `signer` (the office's key when none) makes of
    // the folders as they are.
    TTrust Trust(const TTrustedKeysRead& read, const TSignerKeyPair* signer = nullptr) const
    {
        TPublicKey recipient{};
        // EXPECT rather than ASSERT throughout this method, since ASSERT needs a function that
        // returns void.
        EXPECT_TRUE(ReadPublicKeyText(SignerPublicKeyText(office.Public), recipient));
        const TSignerKeyPair& by = signer ? *signer : office;
        // CheckTrust is asked below about the same number and year, 0042 and 2027, so the answer
        // turns on the signer's key and on the folders as read.
        const TStatementRequest statement{"0042", 2027, &by.Secret};
        auto sealer = TSealedEnvelope::ForPassword("sekret", recipient, LeastSealCost, {}, &statement);
        std::string sealed, opened;
        EXPECT_TRUE(sealer && sealer->Close("<plan/>", sealed));
        TSealedEnvelope envelope;
        EXPECT_EQ(envelope.Open(sealed, {"sekret", {}}, opened), TEnvelopeStatus::Ok);
        return CheckTrust(&envelope, "0042", 2027, read);
    }

    // Declared before config_, which needs its path. Members are built in this order and destroyed
    // in reverse, so the variable is also put back before Dir goes.
    TempDir Dir;
    TSignerKeyPair office, colleague;

private:
    // setenv copies the text, so the temporary string behind c_str may end with this initialiser.
    const TEnvironment config_{"XDG_CONFIG_HOME", Dir.File("config").c_str()};
    // Taken while the fixture is built, before SetUp points the two statics elsewhere.
    const std::string savedFolder_ = TTrustedKeys::SystemFolder;
    const uid_t savedOwner_ = TTrustedKeys::SystemOwner;
};

}  // namespace

TEST_F(TrustedKeyFolders, MissingFoldersHoldNoKeys)
{
    std::filesystem::remove_all(Dir.File("etc"));
    std::filesystem::remove_all(Dir.File("config"));
    const TTrustedKeysRead read = TTrustedKeys::Read();
    // A folder that does not exist is no fault, unlike one that exists but cannot be read, which
    // gives CannotRead in AsAnotherUser.
    EXPECT_FALSE(read.Fault);
    EXPECT_TRUE(read.Keys.empty());
    // With no keys at all the answer is NoTrustedKeys; Untrusted is for a signer who is not among
    // the keys that were found.
    EXPECT_EQ(Trust(read, &colleague), TTrust::NoTrustedKeys);
}

TEST_F(TrustedKeyFolders, AKeyReadsAsItselfWhateverAnEditorAddedAroundIt)
{
    const std::string line = SignerPublicKeyText(office.Public);  // ends in "\n"
    const std::string bare = line.substr(0, line.size() - 1);
    const std::string crlf = bare + "\r\n";
    // The last case cuts the line at its first blank, puts a blank, a tab and a blank there
    // instead, and adds blanks at both ends.
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"as keygen writes it", line},
        {"without its line end", bare},
        {"a byte order mark", "\xEF\xBB\xBF" + line},
        {"CRLF", crlf},
        {"a blank line after", line + "\n"},
        {"blank lines before", "\n\r\n" + line},
        {"all of these", "\xEF\xBB\xBF\r\n" + crlf + "\r\n\r\n"},
        {"spaces and tabs around and between", "  " + bare.substr(0, bare.find(' ')) + " \t " +
                                                   bare.substr(bare.find(' ') + 1) + " \t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Overwrites the same file in each round, so the folders hold just this one key.
        Write(Etc("office.pub"), c.Text);
        const TTrustedKeysRead read = TTrustedKeys::Read();
        ASSERT_FALSE(read.Fault) << read.Fault->Path;
        EXPECT_EQ(read.Keys, std::vector<TSignKey>{office.Public});
        EXPECT_EQ(Trust(read), TTrust::Vouched);
        EXPECT_EQ(Trust(read, &colleague), TTrust::Untrusted);
    }
}

TEST_F(TrustedKeyFolders, KeysOfBothFoldersCount)
{
    Write(Etc("office.pub"), SignerPublicKeyText(office.Public));
    Write(User("colleague.pub"), SignerPublicKeyText(colleague.Public));
    TTrustedKeysRead read = TTrustedKeys::Read();
    ASSERT_FALSE(read.Fault);
    // Both lists are sorted because the order in which the keys are read is not part of the test,
    // and which of two new keys sorts first is not known beforehand.
    std::sort(read.Keys.begin(), read.Keys.end());
    std::vector<TSignKey> expected{office.Public, colleague.Public};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read.Keys, expected);
}

// Anything in a folder that is not a trusted key, and any folder or file that
// someone else could have written, stops every opening: it is named, and no
// key of either folder is used.
TEST_F(TrustedKeyFolders, WhatCannotBeTrustedStopsEveryOpeningAndIsNamed)
{
    TKeyPair firstKind;
    ASSERT_TRUE(MakeKeyPair(firstKind));
    TempDir elsewhere;  // a colleague's folder
    const std::string theirs = elsewhere.File("colleague.pub");
    Write(theirs, SignerPublicKeyText(colleague.Public));
    const bool root = ::geteuid() == 0;
    const uid_t other = 65534;
    const std::string pub = SignerPublicKeyText(office.Public);
    using P = TTrustedKeyProblem;
    // Named is the path the fault must give; an empty one marks the control, where Problem is not
    // looked at. Plant runs when the folders are new and a valid office.pub is already in the
    // system folder.
    const struct {
        const char* Name;
        std::function<void()> Plant;
        std::string Named;
        P Problem;
        bool NeedsRoot = false;
    } cases[] = {
        {"a note", [&] { Write(Etc("notes.txt"), "no key here\n"); }, Etc("notes.txt"), P::NotAKey},
        {"an empty file", [&] { Write(User("new.pub"), ""); }, User("new.pub"), P::Empty},
        {"blanks and a byte order mark", [&] { Write(User("new.pub"), "\xEF\xBB\xBF\r\n\n"); }, User("new.pub"),
         P::Empty},
        {"two keys in one file",
         [&] { Write(Etc("both.pub"), pub + SignerPublicKeyText(colleague.Public)); }, Etc("both.pub"), P::NotAKey},
        {"a private key", [&] { Write(Etc("office"), SignerPrivateKeyText(office, {}), 0600); }, Etc("office"),
         P::NotAKey},
        {"a key of the first kind", [&] { Write(Etc("old.pub"), PublicKeyText(firstKind.Public)); }, Etc("old.pub"),
         P::OlderKind},
        {"a large file", [&] { Write(Etc("large.pub"), pub + std::string(5000, '\n')); }, Etc("large.pub"),
         P::TooLarge},
        {"a folder", [&] { std::filesystem::create_directories(Etc("sub.pub")); }, Etc("sub.pub"), P::NotAFile},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(User("pipe.pub").c_str(), 0644), 0); }, User("pipe.pub"), P::NotAFile},
        {"a link to nothing", [&] { std::filesystem::create_symlink(Dir.File("gone.pub"), User("gone.pub")); },
         User("gone.pub"), P::CannotRead},
        {"a world-writable system folder", [&] { ASSERT_EQ(::chmod(Etc().c_str(), 0777), 0); }, Etc(),
         P::WritableByOthers},
        {"a group-writable folder of the user's", [&] { ASSERT_EQ(::chmod(User().c_str(), 0775), 0); }, User(),
         P::WritableByOthers},
        {"a group-writable key", [&] { Write(User("office.pub"), pub, 0664); }, User("office.pub"),
         P::WritableByOthers},
        {"a system folder of another owner", [&] { TTrustedKeys::SystemOwner = ::geteuid() + 1; }, Etc(),
         P::WrongOwner},
        {"a file in the user's folder", [&] { Write(User("new.pub"), pub); }, "", P::NotAKey},  // the control
        {"the user's folder is a file",
         [&] {
             std::filesystem::remove_all(User());
             Write(User(), pub);
         },
         User(), P::NotAFolder},
        {"a link to nothing where the user's folder should be",
         [&] {
             // A dead link must not pass for a folder that does not exist, which would hold no
             // keys and raise no fault.
             std::filesystem::remove_all(User());
             std::filesystem::create_directory_symlink(Dir.File("gone"), User());
         },
         User(), P::NotAFolder},
        {"another user's file in the user's folder",
         [&] {
             Write(User("colleague.pub"), SignerPublicKeyText(colleague.Public));
             // The mode stays 0644 and the key is valid, so the owner is the only thing wrong.
             ASSERT_EQ(::chown(User("colleague.pub").c_str(), other, other), 0);
         },
         User("colleague.pub"), P::WrongOwner, true},
        {"a link to another user's file",
         [&] {
             ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
             // The link belongs to whoever runs the test, so WrongOwner has to come from the file
             // it leads to.
             std::filesystem::create_symlink(theirs, User("colleague.pub"));
         },
         User("colleague.pub"), P::WrongOwner, true},
        {"a link to another user's file in the system folder",
         [&] {
             ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
             std::filesystem::create_symlink(theirs, Etc("colleague.pub"));
         },
         Etc("colleague.pub"), P::WrongOwner, true},
        {"the user's folder of another user",
         [&] { ASSERT_EQ(::chown(User().c_str(), other, other), 0); }, User(), P::WrongOwner, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Passes over this case only; GTEST_SKIP would leave the whole test.
        if (c.NeedsRoot && !root) {
            std::cout << "[  SKIPPED ] " << c.Name << ": only root can give a file to another user\n";
            continue;
        }
        MakeFolders();
        Write(Etc("office.pub"), pub);
        c.Plant();
        const TTrustedKeysRead read = TTrustedKeys::Read();
        // The control shows that a second good file raises no fault, so the mere presence of
        // another file is not what stops the other cases.
        if (c.Named.empty()) {
            EXPECT_FALSE(read.Fault);
            EXPECT_EQ(Trust(read), TTrust::Vouched);
        } else {
            ASSERT_TRUE(read.Fault);
            EXPECT_EQ(read.Fault->Path, c.Named);
            EXPECT_EQ(read.Fault->Problem, c.Problem);
            EXPECT_EQ(read.Fault->System, c.Named.starts_with(Etc()));
            // office.pub is a good key in these cases, yet it must not be handed out beside a
            // fault.
            EXPECT_TRUE(read.Keys.empty());
            EXPECT_EQ(Trust(read), TTrust::FaultyKeys);
            // The signer makes no difference: a fault outweighs both Vouched and Untrusted.
            EXPECT_EQ(Trust(read, &colleague), TTrust::FaultyKeys);
        }
        // Undoes the chown of the link cases, so the next case finds the file owned by the tester.
        // Without root it never changed hands.
        ASSERT_EQ(::chown(theirs.c_str(), ::geteuid(), ::getegid()), 0);
    }
}

// As a user without privileges: a folder that cannot be read is no
// "no keys", and what root owns in the user's folder is trusted.
TEST_F(TrustedKeyFolders, AsAnotherUser)
{
    // The other user needs execute permission on the test's own folder to pass through it;
    // otherwise the EACCES below could come from there and not from Etc().
    std::filesystem::permissions(Dir.Path(), std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
    Write(Etc("office.pub"), SignerPublicKeyText(office.Public));
    // Mode 0 does not stop root, so the reading is done as a user without privileges.
    ASSERT_EQ(::chmod(Etc().c_str(), 0), 0);
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        const TTrustedKeysRead read = TTrustedKeys::Read();
        return read.Fault && read.Fault->Path == Etc() && read.Fault->Problem == TTrustedKeyProblem::CannotRead &&
               read.Fault->Error == EACCES && Trust(read) == TTrust::FaultyKeys;
    }));
    // Comes before the skip, so that the folder can be listed and removed again even when the test
    // ends there.
    ASSERT_EQ(::chmod(Etc().c_str(), 0755), 0);

    if (::geteuid() != 0) GTEST_SKIP() << "the rest needs a folder of root's for another user";
    Write(User("office.pub"), SignerPublicKeyText(office.Public));
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        // The system folder is root's, as the test's SystemOwner says; the
        // user's folder root's too: both trusted.
        const TTrustedKeysRead read = TTrustedKeys::Read();
        // Both folders hold the same office key and Keys has two entries: duplicates are not
        // merged.
        return !read.Fault && read.Keys.size() == 2 && Trust(read) == TTrust::Vouched;
    }));
    ASSERT_EQ(::chown(User("office.pub").c_str(), 1, 1), 0);  // neither root nor the user
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        const TTrustedKeysRead read = TTrustedKeys::Read();
        return read.Fault && read.Fault->Path == User("office.pub") &&
               read.Fault->Problem == TTrustedKeyProblem::WrongOwner;
    }));
}

TEST(TrustedKeys, TheTextOfOneFile)
{
    TSignerKeyPair office;
    TKeyPair firstKind;
    ASSERT_TRUE(MakeSignerKeyPair(office) && MakeKeyPair(firstKind));
    using P = TTrustedKeyProblem;
    // No Problem means the text must give the office's key. 4097 blanks are TooLarge and not
    // Empty, so the length is judged before the content. Two of the three bytes of a byte order
    // mark are not skipped and make the text NotAKey.
    const struct {
        std::string Text;
        std::optional<P> Problem;
    } cases[] = {
        {"\xEF\xBB\xBF" + SignerPublicKeyText(office.Public) + "\r\n", std::nullopt},
        {"", P::Empty},
        {"\xEF\xBB\xBF \n", P::Empty},
        {"\xEF\xBB", P::NotAKey},
        {PublicKeyText(firstKind.Public), P::OlderKind},
        {SignerPrivateKeyText(office, {}), P::NotAKey},
        {std::string(4097, ' '), P::TooLarge},
        {"wakanto-public-key-2\n", P::NotAKey},
    };
    for (const auto& c : cases) {
        TSignKey key{};
        EXPECT_EQ(TTrustedKeys::ReadKeyText(c.Text, key), c.Problem) << c.Text.substr(0, 40);
        if (!c.Problem) {
            EXPECT_EQ(key, office.Public);
        }
    }
}
