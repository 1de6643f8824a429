// wakanto-plan new-batch as its binary runs: killed half-way, fed a list
// made to exhaust it (CSV or workbook), and speaking Polish.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Csv.h"
#include "Sanitizer.h"
#include "TempDir.h"
#include "Workbooks.h"

namespace fs = std::filesystem;

namespace {

const std::string Tool = WAKANTO_PLAN_BINARY;

struct TChild {
    pid_t Pid = -1;
    std::string ErrFile;
};

// Starts the tool with its output in files of `dir`; `environment` entries
// are set ("NAME=value").
TChild Start(const TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
{
    TChild child{-1, dir.File("stderr")};
    const std::string outFile = dir.File("stdout");
    child.Pid = ::fork();
    if (child.Pid == 0) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) ::unsetenv(name);
        for (const std::string& setting : environment) {
            const auto eq = setting.find('=');
            ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
        }
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(child.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) ::_exit(125);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(Tool.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(Tool.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TEnded {
    int Status = -1;
    long MaxRssKiB = 0;
};

TEnded Wait(const TChild& child)
{
    int status = 0;
    rusage usage{};
    ::wait4(child.Pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// Plan files anywhere below `dir`, hidden folders included.
std::size_t PlansBelow(const std::string& dir)
{
    std::size_t count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->path().extension() == ".kwgu") ++count;
    return count;
}

std::size_t EntriesIn(const std::string& dir)
{
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

// Killed after writing two plans, the batch leaves nothing where the plans go
// (no plans without their passwords), and the next run makes it whole.
TEST(NewBatchBinary, AKilledBatchLeavesNothingAndARerunWorks)
{
    TempDir dir;
    const std::string team = dir.File("team");
    fs::create_directory(team);
    std::string csv = "id,name,surname,days-due,days-carried\n";
    for (int i = 0; i < 50; ++i) csv += "e" + std::to_string(i) + ",A,B,20,0\n";
    std::ofstream(dir.File("staff.csv")) << csv;
    const std::vector<std::string> args = {"new-batch", dir.File("staff.csv"), "--out-dir", team + "/plans",
                                           "--year", "2027"};

    const TChild child = Start(dir, args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PlansBelow(team) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(child.Pid, SIGKILL);
    Wait(child);
    ASSERT_GE(PlansBelow(team), 2u) << "the batch was not caught half-way";
    EXPECT_FALSE(fs::exists(team + "/plans"));

    const TChild again = Start(dir, args);
    ASSERT_EQ(Wait(again).Status, 0) << ReadFile(again.ErrFile);
    EXPECT_EQ(EntriesIn(team + "/plans"), 51u);
    EXPECT_TRUE(fs::exists(team + "/plans/passwords.csv"));
    // The killed run's half-made batch is gone.
    EXPECT_EQ(EntriesIn(team), 1u);
    EXPECT_EQ(PlansBelow(team), 50u);
}

// A list made to exhaust the tool: refused, without holding more than a
// small multiple of the limit.
TEST(NewBatchBinary, AHostileListIsRefusedInLittleMemory)
{
    TempDir dir;
    const struct {
        const char* what;
        std::size_t size;
        std::string message;
    } cases[] = {
        {"a header of separators up to the limit", TCsv::MaxBytes, "line 1: more than 1000 fields"},
        {"60 MiB of separators", 60u << 20, "is larger than 8 MiB; a staff list is far smaller"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream(dir.File("staff.csv"), std::ios::binary) << std::string(c.size, ';');
        }
        const TChild child = Start(dir, {"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out")});
        const TEnded ended = Wait(child);
        EXPECT_EQ(ended.Status, 1) << c.what;
        EXPECT_NE(ReadFile(child.ErrFile).find(c.message), std::string::npos) << c.what << ": " << ReadFile(child.ErrFile);
        // The tool itself with its libraries takes some 20 MiB. The address
        // sanitizer's shadow memory and quarantine make the figure meaningless.
#if !WAKANTO_ADDRESS_SANITIZER
        EXPECT_LT(ended.MaxRssKiB, 4 * long(TCsv::MaxBytes >> 10) + (40 << 10)) << c.what;
#endif
    }
}

// A workbook made to crash the tool or exhaust it: refused with status 1,
// never a signal, within the same bound as a hostile CSV list.
TEST(NewBatchBinary, AHostileWorkbookIsRefusedInLittleMemory)
{
    TempDir dir;
    for (const THostileWorkbook& hostile : HostileWorkbooks()) {
        SCOPED_TRACE(hostile.Tag);
        const auto book = ZipWorkbook(dir, WorkbookParts + hostile.Parts);
        if (!book) GTEST_SKIP() << "python3 is not available";
        {
            std::ofstream(dir.File("staff.xlsx"), std::ios::binary) << *book;
        }
        const TChild child = Start(dir, {"new-batch", dir.File("staff.xlsx"), "--out-dir", dir.File("out")});
        const TEnded ended = Wait(child);
        EXPECT_EQ(ended.Status, 1);
        EXPECT_NE(ReadFile(child.ErrFile).find(hostile.ToolMessage), std::string::npos) << ReadFile(child.ErrFile);
        EXPECT_FALSE(fs::exists(dir.File("out")));
#if !WAKANTO_ADDRESS_SANITIZER
        EXPECT_LT(ended.MaxRssKiB, 4 * long(TCsv::MaxBytes >> 10) + (40 << 10));
#endif
    }
}

// The help and the messages in Polish carry no English placeholder (PLAN is
// Polish too).
TEST(NewBatchBinary, SpeaksPolishThroughout)
{
    TempDir dir;
    const std::vector<std::string> polish = {"LC_ALL=C.UTF-8", "LANGUAGE=pl"};
    const auto output = [&](const std::vector<std::string>& args) {
        const TChild child = Start(dir, args, polish);
        Wait(child);
        return ReadFile(dir.File("stdout")) + ReadFile(child.ErrFile);
    };
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"new", "--help"}, {"new-batch", "--help"}, {"report", "--help"}, {"show", "--help"},
             {"check", "--help"}, {"decode", "--help"}, {"encode", "--help"}}) {
        const std::string help = output(args);
        EXPECT_NE(help.find("Użycie: wakanto-plan"), std::string::npos) << args.front() << help;
        for (const char* word : {"FILE", "DIR", "DATES", "YEAR", "TEXT", "COMMAND", "[options]", "VALUE",
                                 "STAFF", "Usage", "Options"})
            EXPECT_EQ(help.find(word), std::string::npos) << args.front() << " " << args.back() << ": " << word << "\n"
                                                          << help;
    }

    std::ofstream(dir.File("staff.csv")) << "Nr;Imię;Nazwisko\r\n1;Anna;Nowak\r\n";
    const std::string message = output({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out")});
    EXPECT_EQ(message,
              "wakanto-plan: wiersz 1: brak kolumn: urlop należny, urlop zaległy (pierwszy wiersz musi nazywać "
              "kolumny). Przyjmowane nazwy, wielkimi lub małymi literami, z polskimi znakami lub bez; dla urlop "
              "należny: days-due, należny, urlop należny, wymiar urlopu, dni należne, należny urlop; dla urlop "
                       "zaległy: days-carried, zaległy, urlop zaległy, zaległe, dni zaległe, zaległy urlop, urlop "
                       "zaległy z lat ubiegłych\n");
}
