// wakanto-plan: makes and inspects plan files.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "uWinFile.h"
#endif

#include "PlanTool.h"
#include "TerminalPassword.h"
#include "ToolError.h"
#include "Translate.h"

namespace {

// Standard input read straight from its descriptor, so that a read error
// (a folder given as input) stops the command instead of looking like the
// end of an empty document.
class TInputDescriptor : public std::streambuf {
protected:
    int_type underflow() override
    {
        ssize_t n = 0;
        do n = ::read(0, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n < 0) throw TToolError::Failure(Format(_("cannot read standard input: {1}"), {std::strerror(errno)}));
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    char buffer_[64 * 1024];
};

}  // namespace

#ifdef WAKANTO_DRAWS_PAGES
#include "uPageFiles.h"
#endif

namespace {

int RunTool(const std::vector<std::string>& args)
{
    StartTranslation();
    TInputDescriptor input;
    std::istream in(&input);
    TToolIO io{in, std::cout, std::cerr, TTerminalPassword::Ask};
    io.ErrIsTerminal = ::isatty(2) == 1;
#ifdef WAKANTO_DRAWS_PAGES
    const TOffscreenPageDrawer drawer;
    const TPageDrawer* pages = &drawer;
#else
    const TPageDrawer* pages = nullptr;
#endif
    const int status = TPlanTool::Run(args, io, pages);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "wakanto-plan: " << _("cannot write standard output") << '\n';
        return 1;
    }
    return status;
}

}  // namespace

#ifdef _WIN32
// The arguments as UTF-16 (main would get them in the ANSI code page, which
// has no room for most names), the standard streams as bytes (no CR added
// before LF, no Ctrl-Z taken for the end), and the console shown UTF-8 while
// the tool runs.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(WinFile::Narrow(argv[i]));
    for (const int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    const UINT codePage = ::GetConsoleOutputCP();
    if (codePage != 0) ::SetConsoleOutputCP(CP_UTF8);
    const int status = RunTool(args);
    if (codePage != 0) ::SetConsoleOutputCP(codePage);
    return status;
}
#else
int main(int argc, char** argv)
{
    return RunTool({argv + 1, argv + argc});
}
#endif
