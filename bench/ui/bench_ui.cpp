// Process start to the editing window fully painted for the sample plan,
// beside a bare Qt program that opens one empty dialog and quits, and the
// same dialog with one line of text (what fonts alone cost); wall time, time
// to the first complete paint, CPU time, peak memory and the shared libraries
// mapped at that paint of each, and their ratios. The programs run in turn,
// one of each per round, so that a change of load between rounds moves all
// three alike; medians over the rounds, so that a round slowed by a
// neighbour on the machine weighs little.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"

extern char** environ;

namespace {

struct TRunFigures {
    double Seconds = 0;       // median wall time of one run, spawn to exit
    double PaintSeconds = 0;  // median time from the spawn to the first complete paint
    double CpuSeconds = 0;    // median CPU time (user and system) of one run
    long PeakKiB = 0;         // largest peak resident size of one run
    int Libraries = 0;        // shared libraries mapped at the first paint
};
TRunFigures Wakanto;
TRunFigures Bare;
TRunFigures Text;

std::filesystem::path PlanCopy;

// A folder of this run's own for the plan copy and the paint report: a name
// fixed in the shared temporary folder could be planted beforehand.
const std::filesystem::path& WorkFolder()
{
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "wakanto-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(name.data()) ? name : std::string());
    }();
    return folder;
}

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
    if (WorkFolder().empty()) return false;
    PlanCopy = WorkFolder() / "plan.kwgu";
    std::filesystem::copy_file(WAKANTO_SAMPLE_PLAN, PlanCopy, std::filesystem::copy_options::overwrite_existing);
    return static_cast<bool>(plan.SavePlanAs(PlanCopy.string()));
}

const std::filesystem::path& ReportFile()
{
    static const std::filesystem::path file = WorkFolder() / "paint.txt";
    return file;
}

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct TOneRun {
    long PeakKiB = 0;
    double CpuSeconds = 0;
    double PaintSeconds = 0;
    int Libraries = 0;
};

// Runs a program to its end; false when it did not end with status 0 or did
// not report its first paint.
bool RunOnce(const std::vector<std::string>& arguments, TOneRun& run)
{
    std::filesystem::remove(ReportFile());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    environment.emplace_back("WAKANTO_BENCH_REPORT=" + ReportFile().string());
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
    const long long start = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    run.PeakKiB = usage.ru_maxrss;
    run.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    long long paintedAt = 0;
    std::ifstream report(ReportFile());
    if (!(report >> paintedAt >> run.Libraries)) return false;
    run.PaintSeconds = double(paintedAt - start) / 1e9;
    return true;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One program's runs, summed up as medians.
class TSamples {
public:
    void Add(const TOneRun& run, double seconds)
    {
        wall_.push_back(seconds);
        paint_.push_back(run.PaintSeconds);
        cpu_.push_back(run.CpuSeconds);
        peak_ = std::max(peak_, run.PeakKiB);
        libraries_ = std::max(libraries_, run.Libraries);
    }
    TRunFigures Figures() const { return {Median(wall_), Median(paint_), Median(cpu_), peak_, libraries_}; }

private:
    std::vector<double> wall_, paint_, cpu_;
    long peak_ = 0;
    int libraries_ = 0;
};

void Report(benchmark::State& state, const char* name, const TRunFigures& figures)
{
    const std::string prefix(name);
    state.counters[prefix + "_ms"] = figures.Seconds * 1e3;
    state.counters[prefix + "_paint_ms"] = figures.PaintSeconds * 1e3;
    state.counters[prefix + "_cpu_ms"] = figures.CpuSeconds * 1e3;
    state.counters[prefix + "_peak_KiB"] = double(figures.PeakKiB);
    state.counters[prefix + "_libraries"] = figures.Libraries;
}

void BM_StartInTurn(benchmark::State& state)
{
    if (WorkFolder().empty()) {
        state.SkipWithError("no temporary folder could be made");
        return;
    }
    if (PlanCopy.empty() && !PreparePlan()) {
        state.SkipWithError("the sample plan is missing; build target sample_plan first");
        return;
    }
    struct TProgram {
        std::vector<std::string> Arguments;
        TSamples Samples;
    };
    TProgram programs[] = {{{WAKANTO_BARE_PROGRAM}, {}},
                           {{WAKANTO_BARE_PROGRAM, "--text"}, {}},
                           {{WAKANTO_PROGRAM, PlanCopy.string()}, {}}};
    for (auto _ : state) {
        double round = 0;
        for (TProgram& program : programs) {
            const auto start = std::chrono::steady_clock::now();
            TOneRun run;
            if (!RunOnce(program.Arguments, run)) {
                state.SkipWithError("a program did not end cleanly or did not report its first paint");
                return;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            program.Samples.Add(run, seconds);
            round += seconds;
        }
        state.SetIterationTime(round);
    }
    Bare = programs[0].Samples.Figures();
    Text = programs[1].Samples.Figures();
    Wakanto = programs[2].Samples.Figures();
    Report(state, "bare", Bare);
    Report(state, "text", Text);
    Report(state, "wakanto", Wakanto);
}

BENCHMARK(BM_StartInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(6.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Bare.Seconds > 0 && Wakanto.Seconds > 0) {
        std::printf("wakanto / bare dialog: time %.2f x (goal <= 1.5 x), peak memory %.2f x (goal <= 1.5 x)\n",
                    Wakanto.Seconds / Bare.Seconds, double(Wakanto.PeakKiB) / double(Bare.PeakKiB));
        std::printf("first paint %.1f / %.1f ms (%.2f x), CPU %.1f / %.1f ms (%.2f x), libraries mapped %d / %d\n",
                    Wakanto.PaintSeconds * 1e3, Bare.PaintSeconds * 1e3, Wakanto.PaintSeconds / Bare.PaintSeconds,
                    Wakanto.CpuSeconds * 1e3, Bare.CpuSeconds * 1e3, Wakanto.CpuSeconds / Bare.CpuSeconds,
                    Wakanto.Libraries, Bare.Libraries);
        std::printf("the dialog with one line of text: first paint %.1f ms, wakanto %.2f x of it\n",
                    Text.PaintSeconds * 1e3, Wakanto.PaintSeconds / Text.PaintSeconds);
    }
    if (!WorkFolder().empty()) std::filesystem::remove_all(WorkFolder());
    return 0;
}
