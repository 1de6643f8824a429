// The known-answer data lives in the project so that every clone runs the
// known-answer tests; it is worked out in the shared folder beside the
// project. The copy must be that folder, file for file and byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// Every entry under `folder` by its path inside it, with the bytes of each
// regular file; anything else (a link, a folder) is named with a mark of its own.
std::map<std::string, std::string> Entries(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            entries[name + " (a link)"] = "";
        else if (entry.is_regular_file())
            entries[name] = ReadBytes(entry.path().string());
        else if (!entry.is_directory())
            entries[name + " (not a file)"] = "";
    }
    return entries;
}

std::set<std::string> Names(const std::map<std::string, std::string>& entries)
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : entries) names.insert(name);
    return names;
}

}  // namespace

TEST(KnownAnswerData, TheProjectsCopyIsTheSharedFolderByteForByte)
{
    const fs::path copy = WAKANTO_VECTORS_COPY;
    const fs::path shared = WAKANTO_SHARED_VECTORS;
    ASSERT_TRUE(fs::is_directory(copy)) << "no known-answer data in the project at " << copy;
    const auto ours = Entries(copy);
    ASSERT_FALSE(ours.empty()) << copy << " is empty";
    if (!fs::is_directory(shared))
        GTEST_SKIP() << "no shared folder at " << shared << " to compare the copy with";

    const auto theirs = Entries(shared);
    ASSERT_EQ(Names(ours), Names(theirs)) << copy << " and " << shared << " hold different files";
    for (const auto& [name, bytes] : theirs) {
        const std::string& copied = ours.at(name);
        EXPECT_EQ(copied.size(), bytes.size()) << name;
        EXPECT_TRUE(copied == bytes) << name << " differs from the shared folder's";
    }
}
