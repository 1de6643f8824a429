// wakanto-plan's show --json and check, in-process on a plan file, at growing
// numbers of chosen-day entries (should stay near linear).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "PlanTool.h"
#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

namespace {

// A plan whose chosen days run through the year again and again, so check
// finds repeated entries too.
std::string WritePlan(std::int64_t entries)
{
    TWorkingWithSingleXML plan;
    plan.PlanData.IdYear = 2027;
    plan.EmployeeData.ThisYearDays = 26;
    for (std::int64_t i = 0; i < entries; ++i) {
        const auto month = 1 + (i / 28) % 12;
        const auto day = 1 + i % 28;
        plan.EmployeeData.SelectedDays.push_back(std::to_string(20270000 + month * 100 + day));
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench-tools-" + std::to_string(entries) + ".kwgu")).string();
    TKWTools().SaveTextToFile(EncryptText(plan.BuildDocument(), PlanKey), path);
    return path;
}

void RunCommand(benchmark::State& state, const std::vector<std::string>& command)
{
    const std::string path = WritePlan(state.range(0));
    std::vector<std::string> args = command;
    args.push_back(path);
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        TToolIO io{in, out, err, nullptr};
        benchmark::DoNotOptimize(TPlanTool::Run(args, io));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}

void BM_ShowJson(benchmark::State& state)
{
    RunCommand(state, {"show", "--json"});
}

void BM_Check(benchmark::State& state)
{
    RunCommand(state, {"check"});
}

}  // namespace

BENCHMARK(BM_ShowJson)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
