// Cipher throughput beside a plain XOR loop, and plan parsing and a whole
// save-then-load at growing numbers of day entries (should stay linear).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"
#include "uSimpleXMLParser.h"

namespace {

std::string Bytes(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + 7);
    return s;
}

void FillPlan(TWorkingWithSingleXML& plan, std::int64_t entries)
{
    plan.PlanData.IdYear = 2027;
    plan.PlanData.Comment = "Plan";
    plan.EmployeeData.Name = "Jan";
    plan.EmployeeData.Pwd = "haslo";
    plan.EmployeeData.SelectedDays.clear();
    for (std::int64_t i = 0; i < entries; ++i)
        plan.EmployeeData.SelectedDays.push_back(std::to_string(20270101 + i % 28));
}

constexpr std::size_t CipherBytes = 1 << 20;

void BM_EncryptText(benchmark::State& state)
{
    const std::string plain = Bytes(CipherBytes);
    for (auto _ : state) benchmark::DoNotOptimize(EncryptText(plain, PlanKey));
    state.SetBytesProcessed(state.iterations() * std::int64_t{CipherBytes});
}
BENCHMARK(BM_EncryptText);

void BM_DecryptText(benchmark::State& state)
{
    const std::string cipher = EncryptText(Bytes(CipherBytes), PlanKey);
    for (auto _ : state) benchmark::DoNotOptimize(DecryptText(cipher, PlanKey));
    state.SetBytesProcessed(state.iterations() * std::int64_t{CipherBytes});
}
BENCHMARK(BM_DecryptText);

// The same bytes XORed with one fixed key byte into a new string.
void BM_XorLoop(benchmark::State& state)
{
    const std::string plain = Bytes(CipherBytes);
    for (auto _ : state) {
        std::string out(plain.size(), '\0');
        for (std::size_t i = 0; i < plain.size(); ++i) out[i] = static_cast<char>(plain[i] ^ 0x5B);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{CipherBytes});
}
BENCHMARK(BM_XorLoop);

void BM_ParsePlan(benchmark::State& state)
{
    TWorkingWithSingleXML plan;
    FillPlan(plan, state.range(0));
    const std::string text = plan.BuildDocument();
    for (auto _ : state) benchmark::DoNotOptimize(plan.ParsePlan(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParsePlan)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void BM_SaveThenLoad(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "wakanto-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = folder + "/plan.kwgu";
    TWorkingWithSingleXML plan;
    FillPlan(plan, state.range(0));
    plan.SavePlanAs(file);
    plan.LoadPlan(file);  // a save goes to the plan the document has opened
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.SavePlan());
        benchmark::DoNotOptimize(plan.LoadPlan(file));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveThenLoad)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// Every read of "DAY" in a text of n stray closing tags before one element:
// linear only because the reader remembers where it last found the opening
// tag instead of searching the whole rest again at each read.
void BM_StrayClosingTags(benchmark::State& state)
{
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "</DAY>";
    text += "<DAY>1</DAY>";
    for (auto _ : state) {
        TSimpleXMLParser reader;
        reader.SetText(text);
        std::string value;
        std::int64_t reads = 0;
        while (reader.ReadValue("DAY", value)) ++reads;
        benchmark::DoNotOptimize(reads);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrayClosingTags)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
