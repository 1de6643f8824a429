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

// The terminal whose echo is off, and its settings before; a signal that
// ends the tool while the password is typed puts them back first.
int quietTerminal = -1;
termios echoSettings{};

extern "C" void RestoreEchoAndDie(int signal)
{
    if (quietTerminal >= 0) ::tcsetattr(quietTerminal, TCSANOW, &echoSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
    struct sigaction restore {}, previous[std::size(EndingSignals)];
    restore.sa_handler = RestoreEchoAndDie;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) ::sigaction(EndingSignals[i], &restore, &previous[i]);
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
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) ::sigaction(EndingSignals[i], &previous[i], nullptr);
    quietTerminal = -1;
    WriteAll(fd, "\n");
    ::close(fd);
    if (!complete && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}
