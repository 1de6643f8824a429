// wakanto-plan report over 10, 100 and 1,000 plans, to .csv and to .pdf: the
// whole command in-process (read, decipher, lay out, write); time per plan.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "PlanTool.h"
#include "uPageFiles.h"

namespace {

// Runs the plan tool's commands inside the process, first to create batches of plan files and then
// to time the report over them. RunTool passes arguments and input text to TPlanTool::Run, returns
// its status and drops the output it collected in memory. Plans makes each batch once and keeps
// its paths in Made, so the csv and pdf runs share the files, and main deletes the folders through
// Made at the end.
int RunTool(const std::vector<std::string>& args, const std::string& input = "")
{
    static const TOffscreenPageDrawer drawer;
    std::istringstream in(input);
    std::ostringstream out, err;
    TToolIO io{in, out, err, [](const std::string&) { return std::nullopt; }};
    return TPlanTool::Run(args, io, &drawer);
}

// Keyed by batch size. Adding to a map leaves its other elements in place, so references returned
// by Plans stay valid.
std::map<int, std::vector<std::string>> Made;

// A folder of `count` plans of 2027, each with two weeks chosen somewhere.
const std::vector<std::string>& Plans(int count)
{
    auto& paths = Made[count];
    if (!paths.empty()) return paths;
    std::string folder = (std::filesystem::temp_directory_path() / "wakanto-bench-XXXXXX").string();
    // Replaces the X's within the string itself, so folder holds the real name afterwards.
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + std::to_string(i) + ".kwgu";
        // The day is at most 14, so the range ends by the 27th and fits every month: i = 13 gives
        // 02-14..02-27.
        const int month = 1 + i % 12, day = 1 + i % 14;
        char chosen[32];
        std::snprintf(chosen, sizeof chosen, "%02d-%02d..%02d-%02d", month, day, month, day + 13);
        if (RunTool({"new", path, "--year", "2027", "--employee-id", std::to_string(i), "--name", "Łucja",
                     "--surname", "Świętek", "--days-due", "26", "--free-weekends", "--polish-holidays", "--chosen",
                     chosen, "--password-stdin"},
                    "x\n") != 0)
            std::abort();
        paths.push_back(path);
    }
    return paths;
}

void Report(benchmark::State& state, const std::string& extension)
{
    const auto& plans = Plans(int(state.range(0)));
    // Written into the batch's own folder, so it is removed together with the plans.
    const std::string out = std::filesystem::path(plans.front()).parent_path() / ("team." + extension);
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), plans.begin(), plans.end());
    args.insert(args.end(), {"--out", out, "--max-away", "5", "--force"});
    for (auto _ : state)
        if (RunTool(args) != 0) state.SkipWithError("report failed");
    // Rate times iterations, inverted, gives seconds per plan: 100 plans in 2 s per iteration are
    // 50 a second, shown as 0.02 s.
    state.counters["per_plan"] = benchmark::Counter(double(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_ReportCsv(benchmark::State& state) { Report(state, "csv"); }
void BM_ReportPdf(benchmark::State& state) { Report(state, "pdf"); }

BENCHMARK(BM_ReportCsv)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [count, paths] : Made) std::filesystem::remove_all(std::filesystem::path(paths.front()).parent_path());
    return 0;
}
