// Opening a plan through the plan road: classic beside sealed, with the
// password at a few Argon2id costs (the default one among them) and with the
// office's private key. The peak resident memory of the process after each
// run shows what the key derivation takes; the costs run from small to large
// so that each peak is its own.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "UWorkingWithSimpleXml.h"
#include "uParallelSeal.h"
#include "uSealKeys.h"
#include "uSealedPlan.h"

namespace {

const std::string Password = "haslo-123";

std::string PlanDocument()
{
    TWorkingWithSingleXML plan;
    plan.PlanData.IdYear = 2027;
    plan.PlanData.Comment = "Plan urlopowy";
    plan.EmployeeData.Name = "Jan";
    plan.EmployeeData.Pwd = Password;
    plan.EmployeeData.ThisYearDays = 26;
    for (int day = 1; day <= 26; ++day) plan.EmployeeData.SelectedDays.push_back(std::to_string(20270700 + day));
    return plan.BuildDocument();
}

std::string FileIn(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("wakanto-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

double PeakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

TKeyPair& Office()
{
    static TKeyPair pair = [] {
        TKeyPair made;
        MakeKeyPair(made);
        return made;
    }();
    return pair;
}

std::string SealedFile(TSealCost cost)
{
    const std::string path =
        FileIn("sealed-" + std::to_string(cost.OpsLimit) + "-" + std::to_string(cost.MemLimitKiB) + ".kwgu");
    auto envelope = TSealedEnvelope::ForPassword(Password, Office().Public, cost);
    std::string bytes;
    if (!envelope || !envelope->Close(PlanDocument(), bytes)) std::abort();
    Write(path, bytes);
    return path;
}

void BM_OpenClassicPlan(benchmark::State& state)
{
    const std::string path = FileIn("classic.kwgu");
    TKWTools tools;
    if (!TOpenedPlan::Write(tools, path, PlanDocument(), TExisting::Replace)) std::abort();
    for (auto _ : state) {
        TWorkingWithSingleXML plan;
        if (!plan.LoadPlan(path)) state.SkipWithError("not loaded");
    }
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_OpenClassicPlan)->Unit(benchmark::kMillisecond);

// No key derivation: sealed at the least cost, which opening by key never runs.
void BM_OpenSealedPlanByKey(benchmark::State& state)
{
    const std::string path = SealedFile(LeastSealCost);
    const TSecretBytes& key = Office().Private;
    for (auto _ : state) {
        TWorkingWithSingleXML plan;
        if (!plan.LoadPlan(path) || plan.OpenSealedPlan({{}, {key.Data(), key.Size()}}) != TEnvelopeStatus::Ok)
            state.SkipWithError("not opened");
    }
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_OpenSealedPlanByKey)->Unit(benchmark::kMillisecond);

// Arguments: opslimit, memlimit in MiB.
void BM_OpenSealedPlanByPassword(benchmark::State& state)
{
    const TSealCost cost{static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1) * 1024)};
    const std::string path = SealedFile(cost);
    for (auto _ : state) {
        TWorkingWithSingleXML plan;
        if (!plan.LoadPlan(path) || plan.OpenSealedPlan({Password, {}}) != TEnvelopeStatus::Ok)
            state.SkipWithError("not opened");
    }
    state.counters["peak_MiB"] = PeakMiB();
    state.SetLabel(cost.OpsLimit == DefaultSealCost.OpsLimit && cost.MemLimitKiB == DefaultSealCost.MemLimitKiB
                       ? "the default"
                       : "");
}
BENCHMARK(BM_OpenSealedPlanByPassword)
    ->Args({2, 32})
    ->Args({2, 64})
    ->Args({3, 64})
    ->Args({2, 128})
    ->Args({3, 128})
    ->Args({2, 256})
    ->Unit(benchmark::kMillisecond);

// A staff of 16 sealed at the default cost on 1, 2 and 4 threads, as
// new-batch --seal does: plans per second against threads (the machine's
// cores and memory bound what more threads give).
void BM_SealStaffOnThreads(benchmark::State& state)
{
    const unsigned threads = static_cast<unsigned>(state.range(0));
    constexpr std::size_t Staff = 16;
    for (auto _ : state) {
        RunInParallel(Staff, threads, [&](std::size_t) {
            if (!TSealedEnvelope::ForPassword(Password, std::nullopt, DefaultSealCost)) throw std::bad_alloc();
        });
    }
    state.counters["plans_per_s"] =
        benchmark::Counter(double(Staff) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_SealStaffOnThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (!InstallSealedPlans()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::path(FileIn("x")).parent_path());
    return 0;
}
