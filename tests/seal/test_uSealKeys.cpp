// The key files of the people who hand plans out.

#include <gtest/gtest.h>

#include "SealedVectors.h"

TEST(SealKeys, APrivateKeyComesBackOnlyWithItsPassphrase)
{
    TKeyPair pair;
    ASSERT_TRUE(MakeKeyPair(pair));
    const std::string plain = PrivateKeyText(pair.Private, {});
    const std::string guarded = PrivateKeyText(pair.Private, "zdanie", LeastSealCost);
    EXPECT_EQ(guarded.find(plain.substr(plain.rfind(' ') + 1, 20)), std::string::npos);
    EXPECT_FALSE(PrivateKeyNeedsPassphrase(plain));
    EXPECT_TRUE(PrivateKeyNeedsPassphrase(guarded));

    std::string corrupt = guarded;
    corrupt[corrupt.size() - 5] = corrupt[corrupt.size() - 5] == 'A' ? 'B' : 'A';
    const struct {
        const char* Name;
        std::string Text;
        std::string Passphrase;
        TKeyRead Read;
    } cases[] = {
        {"plain", plain, "", TKeyRead::Ok},
        {"plain, a passphrase given all the same", plain, "zdanie", TKeyRead::Ok},
        {"guarded", guarded, "zdanie", TKeyRead::Ok},
        {"guarded, no passphrase", guarded, "", TKeyRead::NeedsPassphrase},
        {"guarded, another passphrase", guarded, "Zdanie", TKeyRead::WrongPassphrase},
        {"guarded, changed", corrupt, "zdanie", TKeyRead::WrongPassphrase},
        {"a public key", PublicKeyText(pair.Public), "", TKeyRead::NotAKey},
        {"cut short", plain.substr(0, plain.size() - 6), "", TKeyRead::NotAKey},
        {"empty", "", "", TKeyRead::NotAKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSecretBytes key;
        EXPECT_EQ(ReadPrivateKeyText(c.Text, c.Passphrase, key), c.Read);
        if (c.Read == TKeyRead::Ok) {
            EXPECT_EQ(key.View(), pair.Private.View());
        }
    }
}

TEST(SealKeys, APublicKeyIsReadBackExactly)
{
    const TKeyPair pair = SealedVectors::Recipient();
    TPublicKey read{};
    EXPECT_TRUE(ReadPublicKeyText(PublicKeyText(pair.Public), read));
    EXPECT_EQ(read, pair.Public);
    for (const std::string& text : {std::string("wakanto-public-key-1 AAAA\n"), PrivateKeyText(pair.Private, {}),
                                   std::string("wakanto-public-key-1\n"), std::string()})
        EXPECT_FALSE(ReadPublicKeyText(text, read)) << text;
}
