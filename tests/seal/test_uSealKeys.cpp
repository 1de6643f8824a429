// The key files of the people who hand plans out.

#include <gtest/gtest.h>

#include "FirstKindKeys.h"
#include "SealedVectors.h"

TEST(SealKeys, APrivateKeyComesBackOnlyWithItsPassphrase)
{
    // The pair is new in each run, so the checks compare texts and keys made here with each other
    // and not with stored data.
    TKeyPair pair;
    ASSERT_TRUE(MakeKeyPair(pair));
    const std::string plain = PrivateKeyText(pair.Private, {});
    const std::string guarded = PrivateKeyText(pair.Private, "zdanie", LeastSealCost);
    // What follows the last space of the plain text is the key itself. Its first 20 characters
    // must not turn up in the guarded text, which would mean the passphrase protects nothing.
    EXPECT_EQ(guarded.find(plain.substr(plain.rfind(' ') + 1, 20)), std::string::npos);
    EXPECT_FALSE(PrivateKeyNeedsPassphrase(plain));
    EXPECT_TRUE(PrivateKeyNeedsPassphrase(guarded));

    std::string corrupt = guarded;
    // Puts in a letter that is sure to differ: an 'A' becomes 'B', anything else becomes 'A'. The
    // position is near the end, so the start of the line still reads as a guarded key.
    corrupt[corrupt.size() - 5] = corrupt[corrupt.size() - 5] == 'A' ? 'B' : 'A';
    // A changed guarded key gives the same answer as a wrong passphrase, while a text of the wrong
    // kind or length gives NotAKey. The wrong passphrase differs from the right one in the case of
    // one letter.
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
    // Refused in turn: the right label with too short a value, a private key's text, the label
    // alone, and no text at all.
    for (const std::string& text : {std::string("wakanto-public-key-1 AAAA\n"), PrivateKeyText(pair.Private, {}),
                                   std::string("wakanto-public-key-1\n"), std::string()})
        EXPECT_FALSE(ReadPublicKeyText(text, read)) << text;
}

// Every kind of key file reads as the same key after an editor on another
// system saved it; a second key line makes it none.
TEST(SealKeys, AByteOrderMarkCrlfAndBlankLinesChangeNoKey)
{
    TKeyPair box;
    TSignerKeyPair signer;
    ASSERT_TRUE(MakeKeyPair(box) && MakeSignerKeyPair(signer));
    const auto variants = [](const std::string& text) {
        // Cuts off the closing newline, so the variants can put CRLF in its place or leave the
        // last line unended. This needs a text that ends in exactly one newline.
        const std::string bare = text.substr(0, text.size() - 1);
        // The three bytes EF BB BF are the byte order mark of UTF-8.
        return std::vector<std::string>{"\xEF\xBB\xBF" + text, bare + "\r\n", "\n\n" + text + "\n\r\n",
                                        "\xEF\xBB\xBF\r\n" + bare + "\r\n\r\n", bare};
    };
    for (const std::string& text : variants(PublicKeyText(box.Public))) {
        TPublicKey read{};
        EXPECT_TRUE(ReadPublicKeyText(text, read) && read == box.Public) << text;
    }
    // A signer's public text also reads as a recipient key. It is read once from the unchanged
    // text, as the value that the variants are compared with.
    TPublicKey signerBox{};
    ASSERT_TRUE(ReadPublicKeyText(SignerPublicKeyText(signer.Public), signerBox));
    for (const std::string& text : variants(SignerPublicKeyText(signer.Public))) {
        TSignKey read{};
        TPublicKey readBox{};
        EXPECT_TRUE(ReadSignerPublicKeyText(text, read) && read == signer.Public) << text;
        EXPECT_TRUE(ReadPublicKeyText(text, readBox) && readBox == signerBox) << text;
    }
    for (const std::string& text : variants(PrivateKeyText(box.Private, {}))) {
        TSecretBytes read;
        EXPECT_EQ(ReadPrivateKeyText(text, {}, read), TKeyRead::Ok) << text;
        EXPECT_EQ(read.View(), box.Private.View());
    }
    for (const std::string& text : variants(SignerPrivateKeyText(signer, "zdanie", LeastSealCost))) {
        EXPECT_TRUE(PrivateKeyNeedsPassphrase(text)) << text;
        TSecretBytes read;
        TSignerKeyPair readSigner;
        // The optional fourth argument receives the signing pair, beside the key that goes into
        // read.
        EXPECT_EQ(ReadPrivateKeyText(text, "zdanie", read, &readSigner), TKeyRead::Ok) << text;
        EXPECT_EQ(readSigner.Public, signer.Public);
    }
    // The blank line between the two is skipped, so two key lines meet. Even an exact repeat of
    // the same key is refused.
    const std::string twice = SignerPublicKeyText(signer.Public) + "\n" + SignerPublicKeyText(signer.Public);
    TSignKey read{};
    EXPECT_FALSE(ReadSignerPublicKeyText(twice, read));
    TSecretBytes secret;
    // Each text ends in its own newline, so joining them gives two lines.
    EXPECT_EQ(ReadPrivateKeyText(PrivateKeyText(box.Private, {}) + PrivateKeyText(box.Private, {}), {}, secret),
              TKeyRead::NotAKey);
}
