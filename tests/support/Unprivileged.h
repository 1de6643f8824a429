#pragma once
// Runs a check as a user without privileges, so that a test of a permission
// failure cannot pass by accident as root.

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `check` as nobody (uid and gid 65534) in a child when the test runs as
// root, else as it is; returns what `check` returned.
inline bool AsUnprivilegedUser(const std::function<bool()>& check)
{
    if (::geteuid() != 0) return check();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
