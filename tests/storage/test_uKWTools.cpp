/*
 * Checks how TKWTools loads, saves, replaces and creates files. A plan is replaced in two steps:
 * OpenPlan fills a handle and returns the old bytes, then ReplacePlan takes that handle with the
 * new ones. CreatePlan makes a new file and refuses a name already in use. TFailingTools makes one
 * chosen step fail, and after each such failure the folder must hold what it held before, with no
 * temporary file left over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FailingTools.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "uKWTools.h"

namespace {

std::string Pattern(std::size_t size)
{
    std::string s(size, '\0');
    // The term i / 256 shifts each run of 256 bytes by one, so blocks do not start alike: byte 0
    // is 0, byte 1024 is 4. A block lost, doubled or swapped therefore shows in the comparison.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
}

}  // namespace

TEST(KWTools, SavesAndLoadsExactSizesAroundTheBlockSize)
{
    TempDir dir;
    TKWTools tools;
    // Nothing, a single byte, one byte either side of a 1024-byte block, and two full blocks,
    // where a loop that stops on a short read goes wrong most easily.
    for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 2048u}) {
        const std::string file = dir.File("f" + std::to_string(size));
        const std::string bytes = Pattern(size);
        ASSERT_TRUE(tools.SaveTextToFile(bytes, file)) << size;
        EXPECT_EQ(std::filesystem::file_size(file), size);
        // Loading must replace what the string held, also for the empty file, where no byte
        // arrives to overwrite it.
        std::string loaded = "stale";
        ASSERT_TRUE(tools.LoadTextFromFile(loaded, file)) << size;
        EXPECT_EQ(loaded, bytes) << size;
    }
}

TEST(KWTools, SaveTruncatesALongerFile)
{
    TempDir dir;
    TKWTools tools;
    const std::string file = dir.File("plan.kwgu");
    WriteBytes(file, std::string(5000, 'x'));
    ASSERT_TRUE(tools.SaveTextToFile("abc", file));
    EXPECT_EQ(ReadBytes(file), "abc");
}

TEST(KWTools, LoadFailsAndLeavesTextUntouchedForMissingFolderOrDevice)
{
    TempDir dir;
    TKWTools tools;
    // /dev/zero opens and reads without error but has no end, so it has to be refused for what it
    // is, before a loop reads until end of file.
    for (const std::string& path : {dir.File("missing.kwgu"), dir.Path().string(), std::string("/dev/zero")}) {
        std::string text = "untouched";
        EXPECT_FALSE(tools.LoadTextFromFile(text, path)) << path;
        EXPECT_EQ(text, "untouched") << path;
    }
}

TEST(KWTools, LoadNeedsWriteAccess)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    const std::string file = dir.File("ro.kwgu");
    WriteBytes(file, "data");
    ::chmod(file.c_str(), 0444);
    // Run as an unprivileged user, since root is not held back by permission bits.
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        std::string text;
        // The access check shows that the folder can be entered, so the failed load comes from the
        // file's mode 0444 and not from the way to it.
        return ::access(dir.Path().c_str(), X_OK) == 0 && !TKWTools().LoadTextFromFile(text, file);
    }));
    ::chmod(file.c_str(), 0666);
    // The same load with only the write bits added succeeds, which leaves write access as the one
    // difference.
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        std::string text;
        return TKWTools().LoadTextFromFile(text, file) && text == "data";
    }));
}

namespace {

// Opens `file` as the program does and replaces it with `bytes`.
TFileResult Replace(TKWTools& tools, const std::string& file, const std::string& bytes)
{
    TPlanFileHandle handle;
    std::string old;
    TFileResult opened = tools.OpenPlan(file, {}, handle, old);
    // A failed open is handed on as it is, so that the tests see its status and not that of a
    // replace with an empty handle.
    if (!opened) return opened;
    return tools.ReplacePlan(handle, bytes, TSaveMode::IfUnchanged);
}

}  // namespace

TEST(KWTools, SaveIntoMissingFolderFails)
{
    TempDir dir;
    EXPECT_FALSE(TKWTools().SaveTextToFile("x", dir.File("no/such/plan.kwgu")));
    const TFileResult created = TKWTools().CreatePlan(dir.File("no/such/plan.kwgu"), "x");
    EXPECT_EQ(created.Status, TFileStatus::NotFound);
    EXPECT_EQ(created.Error, ENOENT);
}

TEST(KWTools, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    WriteBytes(file, "old content that is longer");
    ::chmod(file.c_str(), 0640);
    TKWTools tools;
    ASSERT_TRUE(Replace(tools, file, AllByteValues()));
    EXPECT_EQ(ReadBytes(file), AllByteValues());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The new bytes arrive in another file, so the old mode 0640 has to be carried over to it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(KWTools, ReplaceFollowsTheCallersOwnSymbolicLink)
{
    TempDir dir;
    const std::string target = dir.File("real.kwgu");
    const std::string link = dir.File("link.kwgu");
    WriteBytes(target, "old");
    std::filesystem::create_symlink(target, link);
    TKWTools tools;
    // The link is resolved when the plan is opened, so the new file takes the place of real.kwgu.
    // Renaming over the name as given would turn the link into a plain file and leave the target
    // old.
    ASSERT_TRUE(Replace(tools, link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
}

TEST(KWTools, FailedReplaceKeepsTheOldFileAndCleansUp)
{
    using Step = TFailingTools::Step;
    // Each row pairs a failing step with the status and errno to be reported. Trouble with the
    // content (Write, Sync, Close) is CannotWrite, trouble with placing the file (Create, Link,
    // Rename) is CannotReplace.
    const struct {
        Step step;
        TFileStatus expected;
        int error;
    } cases[] = {
        {Step::Create, TFileStatus::CannotReplace, ENOSPC}, {Step::Write, TFileStatus::CannotWrite, ENOSPC},
        {Step::Sync, TFileStatus::CannotWrite, EIO},        {Step::Link, TFileStatus::CannotReplace, ENOSPC},
        {Step::Close, TFileStatus::CannotWrite, EIO},       {Step::Rename, TFileStatus::CannotReplace, EBUSY},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = dir.File("plan.kwgu");
        WriteBytes(file, "the old plan");
        TFailingTools tools(c.step);
        // 10000 bytes take several blocks, so there is a partly written file to clean up.
        const TFileResult result = Replace(tools, file, Pattern(10000));
        EXPECT_EQ(result.Status, c.expected) << int(c.step);
        EXPECT_EQ(result.Error, c.error) << int(c.step);
        EXPECT_EQ(ReadBytes(file), "the old plan") << int(c.step);
        EXPECT_EQ(dir.EntryCount(), 1u) << int(c.step);
    }
}

TEST(KWTools, AFileTheUserMayNotWriteIsNotOpenedForSaving)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);  // the folder itself is writable
    const std::string file = dir.File("plan.kwgu");
    WriteBytes(file, "old");
    ::chmod(file.c_str(), 0444);
    // Renaming over a file needs write access to the folder only, which is given here, so the
    // replace itself would not be stopped. The refusal has to come from opening the plan.
    EXPECT_TRUE(AsUnprivilegedUser([&] {
        TPlanFileHandle handle;
        std::string bytes;
        const TFileResult opened = TKWTools().OpenPlan(file, {}, handle, bytes);
        return opened.Status == TFileStatus::CannotOpen && opened.Error == EACCES;
    }));
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(KWTools, CreateWritesANewFileAndNeverOverwrites)
{
    TempDir dir;
    const std::string file = dir.File("new.kwgu");
    ASSERT_TRUE(TKWTools().CreatePlan(file, Pattern(3000)));
    EXPECT_EQ(ReadBytes(file), Pattern(3000));
    EXPECT_EQ(dir.EntryCount(), 1u);

    // Something already there, a dangling link included, stays as it was.
    const TFileResult again = TKWTools().CreatePlan(file, "other");
    EXPECT_EQ(again.Status, TFileStatus::Exists);
    EXPECT_EQ(again.Error, EEXIST);
    EXPECT_EQ(ReadBytes(file), Pattern(3000));
    const std::string link = dir.File("dangling.kwgu");
    ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), link.c_str()), 0);
    // A check that follows links would find nothing at this name. The link itself has to count as
    // something there, or the new plan would be made at its target.
    EXPECT_EQ(TKWTools().CreatePlan(link, "other").Status, TFileStatus::Exists);
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(KWTools, FailedCreateLeavesNothingBehind)
{
    using Step = TFailingTools::Step;
    // Rename is left out, as it is the step that puts a new file over an old one, and here there
    // is no old one.
    for (const Step step : {Step::Create, Step::Write, Step::Sync, Step::Link, Step::Close}) {
        TempDir dir;
        TFailingTools tools(step);
        EXPECT_FALSE(tools.CreatePlan(dir.File("new.kwgu"), Pattern(10000))) << int(step);
        EXPECT_EQ(dir.EntryCount(), 0u) << int(step);
    }
}

TEST(KWTools, SaveTextReportsADiskThatFillsUp)
{
    // For real, and half way through the text through the same write loop as plans.
    EXPECT_FALSE(TKWTools().SaveTextToFile("x", "/dev/full"));
    TempDir dir;
    TFailingTools tools(TFailingTools::Step::Write);
    EXPECT_FALSE(tools.SaveTextToFile(Pattern(3000), dir.File("seed.kwgu")));
}
