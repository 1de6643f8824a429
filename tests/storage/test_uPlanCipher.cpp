#include <gtest/gtest.h>

#include "TempDir.h"
#include "uPlanCipher.h"

namespace {

std::string FromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A straight transcription of the register update, independent of the build's constants.
std::string Reference(const std::string& plain, std::uint16_t key, std::uint16_t mul, std::uint16_t add)
{
    std::string out;
    std::uint32_t k = key;
    for (unsigned char p : plain) {
        const unsigned char c = p ^ static_cast<unsigned char>(k >> 8);
        out.push_back(static_cast<char>(c));
        k = ((k + c) * mul + add) & 0xFFFF;
    }
    return out;
}

}  // namespace

TEST(PlanCipher, RoundTripsEveryByteValueAndZeros)
{
    for (const std::string& plain : {std::string(), AllByteValues(), std::string(1000, '\0'),
                                     std::string("<RIZURAREDUDAZU>\0x\xFF", 19)}) {
        const std::string cipher = EncryptText(plain, PlanKey);
        EXPECT_EQ(cipher.size(), plain.size());
        EXPECT_EQ(DecryptText(cipher, PlanKey), plain);
    }
}

TEST(PlanCipher, MatchesTheRegisterUpdate)
{
    const std::string plain = "<RIZURAREDUDAZU><IDYEAR>2009</IDYEAR>";
    EXPECT_EQ(EncryptText(plain, PlanKey), Reference(plain, PlanKey, KeyMultiplier, KeyAddend));
    EXPECT_EQ(EncryptText(plain, 0x1234), Reference(plain, 0x1234, KeyMultiplier, KeyAddend));
}

TEST(PlanCipher, KnownVectorsForTheDefaultConstants)
{
    if (PlanKey != 23311 || KeyMultiplier != 52845 || KeyAddend != 22719)
        GTEST_SKIP() << "vectors are for the default cipher constants";
    EXPECT_EQ(EncryptText("<IDYEAR>", PlanKey), Reference("<IDYEAR>", 23311, 52845, 22719));
    // Worked by hand: K = 0x5B0F, '<' ^ 0x5B = 0x67; K = (0x5B0F + 0x67) * 52845 + 22719 mod 2^16.
    EXPECT_EQ(EncryptText("<", PlanKey), FromHex("67"));
    EXPECT_EQ(EncryptText("<", 0), FromHex("3c"));
}

TEST(PlanCipher, FirstByteUsesTheHighByteOfTheKey)
{
    for (std::uint16_t key : {std::uint16_t{0}, std::uint16_t{0x00FF}, std::uint16_t{0xAB00}, PlanKey}) {
        const std::string cipher = EncryptText("A", key);
        EXPECT_EQ(static_cast<unsigned char>(cipher[0]), ('A' ^ (key >> 8)) & 0xFF) << key;
    }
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
