// The plan tool's reading commands on arbitrary plan files: the bytes as they
// stand, and enciphered so that the tool deciphers them to the fuzzed
// document. Every command must end with a status, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "PlanTool.h"
#include "uFuzzPlan.h"
#include "uKWTools.h"
#include "uPlanCipher.h"

namespace {

// The file the commands read, removed when the run ends.
struct TScratchFile {
    std::string Path = "/tmp/wakanto-fuzz-XXXXXX";
    TScratchFile()
    {
        const int fd = ::mkstemp(Path.data());
        Require(fd >= 0, "a scratch file");
        ::close(fd);
    }
    ~TScratchFile() { ::unlink(Path.c_str()); }
};

void RunReadingCommands(const std::string& path)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", path}, {"show", "--json", path}, {"check", path}, {"decode", path}}) {
        std::istringstream in;
        std::ostringstream out, err;
        TToolIO io{in, out, err, [](const std::string&) { return std::nullopt; }};
        const int status = TPlanTool::Run(args, io);
        Require(status == 0 || status == 1, "a reading command ends with 0 or 1");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TScratchFile scratch;
    const std::string& path = scratch.Path;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TKWTools tools;
    for (const std::string& stored : {bytes, EncryptText(bytes, PlanKey)}) {
        Require(tools.SaveTextToFile(stored, path), "the scratch file is written");
        RunReadingCommands(path);
    }
    return 0;
}
