// The trusted-keys folders on POSIX: where they are, and each read as sshd
// reads its files.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uFileDescriptor.h"
#include "uTrustedFolders.h"

std::string TTrustedKeys::SystemFolder = "/etc/wakanto/trusted-keys";
unsigned TTrustedKeys::SystemOwner = 0;

std::vector<std::string> TTrustedKeys::Folders()
{
    std::vector<std::string> folders{SystemFolder};
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // The XDG rule: a relative XDG_CONFIG_HOME is to be ignored.
    if (config != nullptr && config[0] == '/') folders.push_back(std::string(config) + "/wakanto/trusted-keys");
    else if (home != nullptr && home[0] != '\0') folders.push_back(std::string(home) + "/.config/wakanto/trusted-keys");
    return folders;
}

namespace {

TTrustedKeyFault Fault(std::string path, TTrustedKeyProblem problem, int error = 0)
{
    return {std::move(path), problem, error};
}

// Whom a folder and its files may belong to, and that nobody else may write them.
std::optional<TTrustedKeyFault> Guarded(const std::string& path, const struct stat& status, bool system)
{
    const bool owned = system ? status.st_uid == TTrustedKeys::SystemOwner
                              : status.st_uid == ::geteuid() || status.st_uid == 0;
    if (!owned) return Fault(path, TTrustedKeyProblem::WrongOwner);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Fault(path, TTrustedKeyProblem::WritableByOthers);
    return std::nullopt;
}

// One file of the folder `dir`, opened by its name there. A link is followed,
// but what it leads to is judged by the descriptor actually opened, so that
// a link into another user's file is refused and nothing can be swapped in
// between the check and the read.
std::optional<TTrustedKeyFault> ReadKeyFile(int dir, const std::string& folder, const std::string& name,
                                            bool system, std::vector<TSignKey>& keys)
{
    const std::string path = folder + "/" + name;
    struct stat status {};
    // Checked before opening too: opening a device may do something.
    if (::fstatat(dir, name.c_str(), &status, 0) != 0) return Fault(path, TTrustedKeyProblem::CannotRead, errno);
    if (!S_ISREG(status.st_mode)) return Fault(path, TTrustedKeyProblem::NotAFile);
    const TFileDescriptor fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd || ::fstat(fd.Get(), &status) != 0) return Fault(path, TTrustedKeyProblem::CannotRead, errno);
    if (!S_ISREG(status.st_mode)) return Fault(path, TTrustedKeyProblem::NotAFile);
    if (auto fault = Guarded(path, status, system)) return fault;
    std::string text;
    char buffer[1024];
    while (text.size() <= MostKeyFileBytes) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fault(path, TTrustedKeyProblem::CannotRead, errno);
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    TSignKey key{};
    if (const auto problem = TTrustedKeys::ReadKeyText(text, key)) return Fault(path, *problem);
    keys.push_back(key);
    return std::nullopt;
}

}  // namespace

std::optional<TTrustedKeyFault> ReadTrustedFolder(const std::string& folder, bool system, std::vector<TSignKey>& keys)
{
    TFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        const int error = errno;
        struct stat status {};
        // Missing: no keys. A link to nothing where the folder should be is
        // not missing: someone meant a folder there.
        if (error == ENOENT && ::lstat(folder.c_str(), &status) != 0) return std::nullopt;
        if (error == ENOENT || error == ENOTDIR) return Fault(folder, TTrustedKeyProblem::NotAFolder);
        return Fault(folder, TTrustedKeyProblem::CannotRead, error);
    }
    struct stat status {};
    if (::fstat(dir.Get(), &status) != 0) return Fault(folder, TTrustedKeyProblem::CannotRead, errno);
    if (auto fault = Guarded(folder, status, system)) return fault;

    // The listing reads its own descriptor; `dir` stays for the files.
    const int listed = ::dup(dir.Get());
    if (listed < 0) return Fault(folder, TTrustedKeyProblem::CannotRead, errno);
    DIR* stream = ::fdopendir(listed);
    if (stream == nullptr) {
        const int error = errno;
        ::close(listed);
        return Fault(folder, TTrustedKeyProblem::CannotRead, error);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) return Fault(folder, TTrustedKeyProblem::CannotRead, error);
    // In order, so that the same folder always names the same file first.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (auto fault = ReadKeyFile(dir.Get(), folder, name, system, keys)) return fault;
    return std::nullopt;
}
