// The plain atomic write of files that are not plans: a new file, a replaced
// one, what is at the name left alone or replaced but never written through,
// and a failure at every step leaving nothing behind.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FailingTools.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "uPlainFile.h"

namespace fs = std::filesystem;

namespace {

// Uses lstat, so a link is described itself and not its target. A failed call gives 0, which
// matches none of the modes expected here.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the umask for one test.
class TUmask {
public:
    // umask sets the new mask and returns the old one in a single call. The destructor puts it
    // back even when an ASSERT leaves the test early, which matters because the mask belongs to
    // the whole process.
    explicit TUmask(mode_t mask) : old_(::umask(mask)) {}
    ~TUmask() { ::umask(old_); }

private:
    mode_t old_;
};

const std::string Csv = "employee-id;name\n0042;Anna\n";

}  // namespace

TEST(PlainFile, WritesANewFileWithTheModeLessTheUmask)
{
    TempDir dir;
    // 027 takes the write bit from the group and everything from others, which leaves 0640 for the
    // first file.
    const TUmask mask(027);
    const std::string file = dir.File("plan.ics");
    ASSERT_TRUE(WriteFileAtomically(file, AllByteValues(), {}));
    EXPECT_EQ(ReadBytes(file), AllByteValues());
    EXPECT_EQ(ModeOf(file), 0640u);

    const std::string secret = dir.File("passwords.csv");
    // 0600 has no bits that 027 would remove, so it stays as asked. Empty content still makes a
    // file.
    ASSERT_TRUE(WriteFileAtomically(secret, "", {.Mode = 0600}));
    EXPECT_EQ(ReadBytes(secret), "");
    EXPECT_EQ(ModeOf(secret), 0600u);
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(PlainFile, WritesIntoTheWorkingFolderUnderABareName)
{
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    const TFileResult written = WriteFileAtomically("passwords.csv", Csv, {});
    // Goes back before the ASSERT, which may leave the test, and before the temporary folder is
    // removed. The working folder is shared by the whole process.
    fs::current_path(before);
    ASSERT_TRUE(written) << written.Error;
    EXPECT_EQ(ReadBytes(dir.File("passwords.csv")), Csv);
}

TEST(PlainFile, IsNeverMoreOpenThanItsModeWhileWritten)
{
    // Whoever may not read the finished file must not catch it half written.
    class TWatchingTools : public TKWTools {
    public:
        // Starts with every bit set, so the test also fails if WriteBlock is not reached.
        mode_t Seen = 07777;

    protected:
        // Looks at the file through its descriptor just before a block is written, since the
        // temporary file may have no name to look up, and then lets the real write go ahead.
        long WriteBlock(int fd, const char* data, unsigned long size) override
        {
            struct stat st {};
            if (::fstat(fd, &st) == 0) Seen = st.st_mode & 07777;
            return TKWTools::WriteBlock(fd, data, size);
        }
    };
    TempDir dir;
    const TUmask mask(022);
    TWatchingTools tools;
    // 0400 denies writing even to the owner, but permissions are checked on opening, so the
    // descriptor already open can still be written.
    ASSERT_TRUE(tools.WriteFile(dir.File("passwords.csv"), Csv, {false, 0400}));
    EXPECT_EQ(tools.Seen, 0400u);
    EXPECT_EQ(ReadBytes(dir.File("passwords.csv")), Csv);
}

TEST(PlainFile, WithoutReplaceLeavesWhatIsAtTheNameAlone)
{
    TempDir dir;
    const std::string file = dir.File("report.pdf");
    WriteBytes(file, "old report");
    const std::string dangling = dir.File("dangling.pdf");
    ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), dangling.c_str()), 0);
    const std::string folder = dir.File("folder.pdf");
    fs::create_directory(folder);

    // A file, a link to nowhere and a folder: each occupies the name, so each gives the same
    // EEXIST.
    for (const std::string& path : {file, dangling, folder}) {
        const TFileResult written = WriteFileAtomically(path, "new", {});
        EXPECT_EQ(written.Status, TFileStatus::Exists) << path;
        EXPECT_EQ(written.Error, EEXIST) << path;
    }
    EXPECT_EQ(ReadBytes(file), "old report");
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(dir.EntryCount(), 3u);
}

TEST(PlainFile, ReplaceRenamesOverAFileAndGivesItTheNewMode)
{
    TempDir dir;
    const std::string file = dir.File("plan.svg");
    WriteBytes(file, std::string(5000, 'o'));
    ::chmod(file.c_str(), 0600);
    const TUmask mask(022);
    // The mode comes from the call and not from the replaced file: 0666 less 022 is 0644, where
    // the old file had 0600. Replacing a plan keeps the old mode instead.
    ASSERT_TRUE(WriteFileAtomically(file, "<svg/>", {.Replace = true, .Mode = 0666}));
    EXPECT_EQ(ReadBytes(file), "<svg/>");
    EXPECT_EQ(ModeOf(file), 0644u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(PlainFile, ReplaceReplacesALinkAndNeverWritesThroughIt)
{
    TempDir dir;
    const std::string target = dir.File("target.png");
    WriteBytes(target, "not mine");
    const std::string link = dir.File("plan.png");
    fs::create_symlink(target, link);
    // The opposite of replacing a plan, which follows the link: here the rename puts the new file
    // at the link's own name.
    ASSERT_TRUE(WriteFileAtomically(link, "png", {.Replace = true}));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(link), "png");
    EXPECT_EQ(ReadBytes(target), "not mine");
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(PlainFile, ReplaceRefusesAFolderAtTheName)
{
    TempDir dir;
    const std::string folder = dir.File("plan.csv");
    fs::create_directory(folder);
    const TFileResult written = WriteFileAtomically(folder, Csv, {.Replace = true});
    EXPECT_EQ(written.Status, TFileStatus::NotRegular);
    // The folder is empty, so it could have been removed to make room. It has to be refused all
    // the same.
    EXPECT_EQ(written.Error, EISDIR);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(PlainFile, AMissingFolderOrNoNameIsRefused)
{
    TempDir dir;
    // The last three paths have no file name to write to, and they are reported as a folder would
    // be. Replace makes no difference, as there is nothing to replace.
    const struct {
        std::string path;
        TFileStatus status;
        int error;
    } cases[] = {
        {dir.File("no/such/plan.ics"), TFileStatus::NotFound, ENOENT},
        {dir.File("plan.ics/"), TFileStatus::NotRegular, EISDIR},
        {dir.File(".."), TFileStatus::NotRegular, EISDIR},
        {"", TFileStatus::NotRegular, EISDIR},
    };
    for (const auto& c : cases) {
        for (const bool replace : {false, true}) {
            // The braces set only Replace, the first option, and leave the mode at its default.
            const TFileResult written = WriteFileAtomically(c.path, Csv, {replace});
            EXPECT_EQ(written.Status, c.status) << c.path << " " << replace;
            EXPECT_EQ(written.Error, c.error) << c.path << " " << replace;
        }
    }
    EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST(PlainFile, AFolderTheUserMayNotWriteGetsNothing)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string file = dir.File("report.pdf");
    WriteBytes(file, "old report");
    ::chmod(file.c_str(), 0666);  // the file itself is writable, the folder is not
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        for (const bool replace : {false, true}) {
            // With replace the name is the existing writable file, without it a new one. Both need
            // a new entry in the folder, so both fail with EACCES, and the file's own mode 0666
            // does not help.
            const std::string path = replace ? file : dir.File("new.pdf");
            const TFileResult written = WriteFileAtomically(path, "new", {replace});
            if (written.Status != TFileStatus::CannotReplace || written.Error != EACCES) return false;
        }
        return true;
    }));
    EXPECT_EQ(ReadBytes(file), "old report");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(PlainFile, AFailedStepLeavesNothingBehindAndSaysWhich)
{
    using Step = TFailingTools::Step;
    // A row with named set runs the path where the temporary file has a name and so must be
    // deleted after a failure. Its Create row expects EDQUOT instead of ENOSPC, which tells a
    // failure to create the named file from one to create the unnamed.
    const struct {
        Step step;
        bool named;  // no unnamed files on this file system
        bool replace;
        TFileStatus status;
        int error;
    } cases[] = {
        {Step::Create, false, false, TFileStatus::CannotReplace, ENOSPC},
        {Step::Create, true, true, TFileStatus::CannotReplace, EDQUOT},
        {Step::Write, false, false, TFileStatus::CannotWrite, ENOSPC},
        {Step::Write, true, true, TFileStatus::CannotWrite, ENOSPC},
        {Step::Sync, false, true, TFileStatus::CannotWrite, EIO},
        {Step::Sync, true, false, TFileStatus::CannotWrite, EIO},
        {Step::Link, false, false, TFileStatus::CannotReplace, ENOSPC},
        {Step::Link, false, true, TFileStatus::CannotReplace, ENOSPC},
        {Step::Close, false, false, TFileStatus::CannotWrite, EIO},
        {Step::Close, true, false, TFileStatus::CannotWrite, EIO},
        {Step::Close, false, true, TFileStatus::CannotWrite, EIO},
        {Step::Rename, false, true, TFileStatus::CannotReplace, EBUSY},
        {Step::Rename, true, true, TFileStatus::CannotReplace, EBUSY},
    };
    const std::string bytes(100000, 'x');  // more than one block
    for (const auto& c : cases) {
        // Names the row in each failure message, since the same checks run for them all.
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << (c.named ? ", named" : "")
                                        << (c.replace ? ", replacing" : ""));
        TempDir dir;
        const std::string file = dir.File("export.csv");
        if (c.replace) WriteBytes(file, "old");
        TFailingTools tools(c.step, c.named);
        const TFileResult written = tools.WriteFile(file, bytes, {c.replace});
        EXPECT_EQ(written.Status, c.status);
        EXPECT_EQ(written.Error, c.error);
        // Without replace there is no file, and ReadBytes is expected to give "". The entry count
        // on the next line tells that apart from an empty file left behind.
        EXPECT_EQ(ReadBytes(file), c.replace ? "old" : "");
        EXPECT_EQ(dir.EntryCount(), c.replace ? 1u : 0u);
    }
    // With nothing failing, both kinds of temporary file end up in place.
    for (const bool named : {false, true}) {
        TempDir dir;
        TFailingTools tools(Step::None, named);
        ASSERT_TRUE(tools.WriteFile(dir.File("export.csv"), bytes, {}));
        // Written over the 100000 bytes just made, so the short text also shows that nothing of
        // the longer file remains.
        ASSERT_TRUE(tools.WriteFile(dir.File("export.csv"), Csv, {.Replace = true}));
        EXPECT_EQ(ReadBytes(dir.File("export.csv")), Csv);
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}
