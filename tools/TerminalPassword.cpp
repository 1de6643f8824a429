#include "TerminalPassword.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace {

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The terminal whose echo is off, its settings before and while quiet, and the
// prompt; a signal that ends the tool while the password is typed puts the
// settings back first, and a stop (Ctrl-Z) puts them back until `fg`.
int quietTerminal = -1;
termios echoSettings{};
termios quietSettings{};
const std::string* shownPrompt = nullptr;

extern "C" void RestoreEchoAndDie(int signal)
{
    if (quietTerminal >= 0) ::tcsetattr(quietTerminal, TCSANOW, &echoSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

extern "C" void RestoreEchoWhileStopped(int signal)
{
    const int savedErrno = errno;
    if (quietTerminal >= 0) ::tcsetattr(quietTerminal, TCSANOW, &echoSettings);
    // Stop for real: the default action, delivered once the handler unblocks it.
    struct sigaction stop {}, mine {};
    stop.sa_handler = SIG_DFL;
    ::sigaction(signal, &stop, &mine);
    ::raise(signal);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // Continued: in the foreground again, so echo goes off again and the
    // prompt shows what is still asked.
    ::sigprocmask(SIG_BLOCK, &only, nullptr);
    ::sigaction(signal, &mine, nullptr);
    if (quietTerminal >= 0) {
        ::tcsetattr(quietTerminal, TCSAFLUSH, &quietSettings);
        if (shownPrompt) WriteAll(quietTerminal, *shownPrompt);
    }
    errno = savedErrno;
}

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Handlers for the prompt's lifetime, given back afterwards.
class THandlers {
public:
    THandlers()
    {
        Install(EndingSignals, RestoreEchoAndDie, Ending);
        Install(StoppingSignals, RestoreEchoWhileStopped, Stopping);
    }
    ~THandlers()
    {
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i) ::sigaction(EndingSignals[i], &Ending[i], nullptr);
        for (std::size_t i = 0; i < std::size(StoppingSignals); ++i)
            ::sigaction(StoppingSignals[i], &Stopping[i], nullptr);
    }
    THandlers(const THandlers&) = delete;
    THandlers& operator=(const THandlers&) = delete;

private:
    template <std::size_t N>
    static void Install(const int (&signals)[N], void (*handler)(int), struct sigaction (&previous)[N])
    {
        struct sigaction action {};
        action.sa_handler = handler;
        for (std::size_t i = 0; i < N; ++i) {
            ::sigaction(signals[i], nullptr, &previous[i]);
            // A signal the caller ignores (a shell without job control) stays ignored.
            if (previous[i].sa_handler != SIG_IGN) ::sigaction(signals[i], &action, nullptr);
        }
    }
    struct sigaction Ending[std::size(EndingSignals)];
    struct sigaction Stopping[std::size(StoppingSignals)];
};

}  // namespace

std::optional<std::string> TTerminalPassword::Ask(const std::string& prompt)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;

    termios saved {};
    if (::tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    quiet.c_lflag |= ICANON;
    // Echo goes off before the prompt shows, so nothing typed after it is
    // ever echoed or thrown away.
    quietTerminal = fd;
    echoSettings = saved;
    quietSettings = quiet;
    shownPrompt = &prompt;
    std::optional<THandlers> handlers(std::in_place);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    WriteAll(fd, prompt);

    std::string line;
    bool complete = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n') {
            complete = true;
            break;
        }
        line += c;
    }
    ::tcsetattr(fd, TCSADRAIN, &saved);
    handlers.reset();
    quietTerminal = -1;
    shownPrompt = nullptr;
    WriteAll(fd, "\n");
    ::close(fd);
    if (!complete && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}
