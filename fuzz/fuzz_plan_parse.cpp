// Arbitrary bytes as a plan file: deciphered and parsed, and also parsed as
// they stand so that the fuzzer can reach the markup directly. Whatever
// parses and the format can carry must survive a write and a read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "uFuzzPlan.h"
#include "uPlanCipher.h"

namespace {

void ParseAndRewrite(const std::string& text)
{
    TWorkingWithSingleXML plan;
    if (plan.ParsePlan(text) && IsCarriable(plan)) RequireRoundTrip(plan);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ParseAndRewrite(DecryptText(bytes, PlanKey));
    ParseAndRewrite(bytes);
    return 0;
}
