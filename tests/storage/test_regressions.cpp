// Inputs found by the fuzz targets (fuzz/) that once broke storage. Most of
// these fail only under the sanitizers (make test-asan), where undefined
// behaviour stops the test.

#include <gtest/gtest.h>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

TEST(Regressions, KeyUpdateDoesNotOverflow)
{
    // The key update multiplied in int: (K + c) * KeyMultiplier overflowed
    // for the second byte of fuzz_plan_parse's input "0\xFF", and for the
    // written document of fuzz_plan_round_trip's empty input.
    const std::string input("0\xFF", 2);
    std::uint32_t k = PlanKey;
    std::string expected;
    for (unsigned char c : input) {
        expected.push_back(static_cast<char>(c ^ (k >> 8)));
        k = ((k + c) * KeyMultiplier + KeyAddend) & 0xFFFF;
    }
    EXPECT_EQ(DecryptText(input, PlanKey), expected);

    TWorkingWithSingleXML plan;
    EXPECT_FALSE(plan.ParsePlan(DecryptText(input, PlanKey)));
    TWorkingWithSingleXML back;
    EXPECT_TRUE(back.ParsePlan(DecryptText(EncryptText(plan.BuildDocument(), PlanKey), PlanKey)));
}
