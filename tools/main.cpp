// wakanto-plan: makes and inspects plan files.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <unistd.h>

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

int main(int argc, char** argv)
{
    StartTranslation();
    TInputDescriptor input;
    std::istream in(&input);
    TToolIO io{in, std::cout, std::cerr, TTerminalPassword::Ask};
    io.ErrIsTerminal = ::isatty(STDERR_FILENO) == 1;
#ifdef WAKANTO_DRAWS_PAGES
    const TOffscreenPageDrawer drawer;
    const TPageDrawer* pages = &drawer;
#else
    const TPageDrawer* pages = nullptr;
#endif
    const int status = TPlanTool::Run({argv + 1, argv + argc}, io, pages);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "wakanto-plan: " << _("cannot write standard output") << '\n';
        return 1;
    }
    return status;
}
