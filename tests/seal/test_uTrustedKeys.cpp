// The trusted-key folders: where they are looked for, and what in them counts
// as a trusted key.

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "TempDir.h"
#include "TestPlan.h"
#include "uSealKeys.h"
#include "uTrustedKeys.h"

namespace {

// Sets an environment variable for one scope, or unsets it.
class TEnvironment {
public:
    TEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~TEnvironment()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(TrustedKeys, TheUsersFolderFollowsXdgConfigHome)
{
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
        const TEnvironment config("XDG_CONFIG_HOME", c.Config);
        EXPECT_EQ(TTrustedKeys::Folders(), (std::vector<std::string>{TTrustedKeys::SystemFolder, c.Folder}))
            << (c.Config ? c.Config : "unset");
    }
}

TEST(TrustedKeys, OnlySigningPublicKeysInEitherFolderCount)
{
    TempDir dir;
    const std::string saved = TTrustedKeys::SystemFolder;
    TTrustedKeys::SystemFolder = dir.File("etc");
    const TEnvironment config("XDG_CONFIG_HOME", dir.File("config").c_str());
    EXPECT_TRUE(TTrustedKeys::Read().empty()) << "no folders at all";

    TSignerKeyPair office, branch;
    TKeyPair firstKind;
    ASSERT_TRUE(MakeSignerKeyPair(office) && MakeSignerKeyPair(branch) && MakeKeyPair(firstKind));
    std::filesystem::create_directories(dir.File("etc"));
    std::filesystem::create_directories(dir.File("config/wakanto/trusted-keys"));
    ASSERT_TRUE(WriteBytes(dir.File("etc/office.pub"), SignerPublicKeyText(office.Public)));
    ASSERT_TRUE(WriteBytes(dir.File("config/wakanto/trusted-keys/branch.pub"), SignerPublicKeyText(branch.Public)));
    // Passed over: a key of the first kind, a private key, a large file, a folder.
    ASSERT_TRUE(WriteBytes(dir.File("etc/old.pub"), PublicKeyText(firstKind.Public)));
    ASSERT_TRUE(WriteBytes(dir.File("etc/office"), SignerPrivateKeyText(office, {})));
    ASSERT_TRUE(WriteBytes(dir.File("etc/large.pub"), SignerPublicKeyText(office.Public) + std::string(5000, '\n')));
    std::filesystem::create_directories(dir.File("etc/sub.pub"));

    auto keys = TTrustedKeys::Read();
    std::sort(keys.begin(), keys.end());
    std::vector<TSignKey> expected{office.Public, branch.Public};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    TTrustedKeys::SystemFolder = saved;
}
