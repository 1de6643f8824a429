#include <gtest/gtest.h>

#include "KnownAnswers.h"
#include "TempDir.h"
#include "uPlanCipher.h"

TEST(PlanCipher, RoundTripsEveryByteValueAndZeros)
{
    for (const std::string& plain : {std::string(), AllByteValues(), std::string(1000, '\0'),
                                     std::string("<RIZURAREDUDAZU>\0x\xFF", 19)}) {
        const std::string cipher = EncryptText(plain, PlanKey);
        EXPECT_EQ(cipher.size(), plain.size());
        EXPECT_EQ(DecryptText(cipher, PlanKey), plain);
    }
}

// Vectors worked out apart from this code: every byte value, a run past
// 1024 bytes, a real tag text, for the build's default constants.
TEST(PlanCipher, KnownAnswers)
{
    if (const std::string why = KnownAnswers::Unusable(); !why.empty()) GTEST_SKIP() << why;
    for (const KnownAnswers::TCipherVector& v : KnownAnswers::CipherVectors()) {
        EXPECT_EQ(EncryptText(v.Plain, PlanKey), v.Enciphered) << v.Name;
        EXPECT_EQ(DecryptText(v.Enciphered, PlanKey), v.Plain) << v.Name;
    }
}

TEST(PlanCipher, FirstByteIsXoredWithTheHighByteOfTheKey)
{
    // The first byte is XORed with the high byte of the starting key alone.
    EXPECT_EQ(EncryptText("<", 0), "<");
    EXPECT_EQ(EncryptText("A", 0xAB00), "\xEA");
}

TEST(PlanCipher, SecondByteDependsOnTheFirstCipherByte)
{
    const std::string a = EncryptText("AB", PlanKey);
    const std::string b = EncryptText("CB", PlanKey);
    EXPECT_NE(a[1], b[1]);
}

TEST(PlanCipher, ChangedCipherByteChangesOnlyFromThatPositionOn)
{
    const std::string plain = "<COMMENT>Urlop w lipcu</COMMENT>";
    std::string cipher = EncryptText(plain, PlanKey);
    const std::size_t at = 10;
    cipher[at] = static_cast<char>(cipher[at] ^ 0x01);
    const std::string damaged = DecryptText(cipher, PlanKey);
    EXPECT_EQ(damaged.substr(0, at), plain.substr(0, at));
    EXPECT_NE(damaged[at], plain[at]);
}

TEST(PlanCipher, WrongKeyYieldsOtherText)
{
    const std::string plain = "<IDYEAR>2009</IDYEAR>";
    EXPECT_NE(DecryptText(EncryptText(plain, PlanKey), static_cast<std::uint16_t>(PlanKey ^ 0x0100)), plain);
}
