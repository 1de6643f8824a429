// Process start to the editing window fully painted for the sample plan,
// beside a bare Qt program that opens one empty dialog and quits; wall time
// and peak memory of each, and their ratios.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"

extern char** environ;

namespace {

struct TRunFigures {
    double Seconds = 0;  // mean wall time of one run
    long PeakKiB = 0;    // largest peak resident size of one run
};
TRunFigures Wakanto;
TRunFigures Bare;

std::filesystem::path PlanCopy;

// The sample plan without its password and comment, so that the run goes
// straight on to the editing window.
bool PreparePlan()
{
    TWorkingWithSingleXML plan;
    plan.Inform = [](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    };
    if (!plan.LoadPlan(WAKANTO_SAMPLE_PLAN)) return false;
    plan.EmployeeData.Pwd.clear();
    plan.PlanData.Comment.clear();
    PlanCopy = std::filesystem::temp_directory_path() / "wakanto-bench-plan.kwgu";
    std::filesystem::copy_file(WAKANTO_SAMPLE_PLAN, PlanCopy, std::filesystem::copy_options::overwrite_existing);
    return static_cast<bool>(plan.SavePlanAs(PlanCopy.string()));
}

// Runs a program to its end; false when it did not end with status 0.
bool RunOnce(const std::vector<std::string>& arguments, long& peakKiB)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    for (std::string& e : environment) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    // The programs' chatter (platform notes) would drown the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const std::vector<std::string>& arguments, TRunFigures& figures)
{
    double total = 0;
    long peak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        long runPeak = 0;
        if (!RunOnce(arguments, runPeak)) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        peak = std::max(peak, runPeak);
    }
    figures = {total / double(state.iterations()), peak};
    state.counters["peak_KiB"] = double(peak);
}

void BM_BareDialog(benchmark::State& state)
{
    Measure(state, {WAKANTO_BARE_PROGRAM}, Bare);
}

void BM_WakantoToEditingWindow(benchmark::State& state)
{
    if (PlanCopy.empty() && !PreparePlan()) {
        state.SkipWithError("the sample plan is missing; build target sample_plan first");
        return;
    }
    Measure(state, {WAKANTO_PROGRAM, PlanCopy.string()}, Wakanto);
}

BENCHMARK(BM_BareDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WakantoToEditingWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Bare.Seconds > 0 && Wakanto.Seconds > 0)
        std::printf("wakanto / bare dialog: time %.2f x (goal <= 1.5 x), peak memory %.2f x (goal <= 2 x)\n",
                    Wakanto.Seconds / Bare.Seconds, double(Wakanto.PeakKiB) / double(Bare.PeakKiB));
    if (!PlanCopy.empty()) std::filesystem::remove(PlanCopy);
    return 0;
}
