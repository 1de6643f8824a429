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
    const std::string plain = DecryptText(input, PlanKey);
    if (PlanKey == 23311 && KeyMultiplier == 52845 && KeyAddend == 22719) {
        EXPECT_EQ(plain, "\x6B\x1B");  // worked by hand for the default constants
    }

    TWorkingWithSingleXML plan;
    EXPECT_FALSE(plan.ParsePlan(plain));
    TWorkingWithSingleXML back;
    EXPECT_TRUE(back.ParsePlan(DecryptText(EncryptText(plan.BuildDocument(), PlanKey), PlanKey)));
}
