// Arbitrary plan members, written and read back: every member must come back,
// the counter one higher, as far as the format can carry them.

#include <cstddef>
#include <cstdint>

#include <fuzzer/FuzzedDataProvider.h>

#include "uFuzzPlan.h"

namespace {

TStringList ConsumeDays(FuzzedDataProvider& in)
{
    TStringList days(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (std::string& day : days) day = in.ConsumeRandomLengthString(12);
    return days;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    TWorkingWithSingleXML plan;
    auto& p = plan.PlanData;
    auto& e = plan.EmployeeData;
    p.IdYear = in.ConsumeIntegral<std::int32_t>();
    p.CheckRange = in.ConsumeBool();
    e.ThisYearDays = in.ConsumeIntegral<std::int32_t>();
    e.LastYearDays = in.ConsumeIntegral<std::int32_t>();
    e.Checksum = in.ConsumeIntegral<std::int32_t>();
    e.IdEmployee = in.ConsumeRandomLengthString(24);
    e.Name = in.ConsumeRandomLengthString(24);
    e.Surname = in.ConsumeRandomLengthString(24);
    e.Pwd = in.ConsumeRandomLengthString(24);
    p.FreeDays = ConsumeDays(in);
    e.SelectedDays = ConsumeDays(in);
    e.UnchangeableDays = ConsumeDays(in);
    p.Comment = in.ConsumeRemainingBytesAsString();

    if (IsCarriable(plan)) RequireRoundTrip(plan);
    return 0;
}
