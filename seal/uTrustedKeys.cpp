#include "uTrustedKeys.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uFileDescriptor.h"
#include "uSealKeys.h"

std::string TTrustedKeys::SystemFolder = "/etc/wakanto/trusted-keys";
uid_t TTrustedKeys::SystemOwner = 0;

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

constexpr std::size_t MostKeyFileBytes = 4096;  // far more than a key file holds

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

std::optional<TTrustedKeyFault> ReadFolder(const std::string& folder, bool system, std::vector<TSignKey>& keys)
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

}  // namespace

std::optional<TTrustedKeyProblem> TTrustedKeys::ReadKeyText(std::string_view text, TSignKey& key)
{
    if (text.size() > MostKeyFileBytes) return TTrustedKeyProblem::TooLarge;
    if (KeyTextIsBlank(text)) return TTrustedKeyProblem::Empty;
    if (ReadSignerPublicKeyText(text, key)) return std::nullopt;
    TPublicKey older{};
    if (ReadPublicKeyText(text, older)) return TTrustedKeyProblem::OlderKind;
    return TTrustedKeyProblem::NotAKey;
}

TTrustedKeysRead TTrustedKeys::Read()
{
    TTrustedKeysRead read;
    const std::vector<std::string> folders = Folders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const bool system = i == 0;
        if ((read.Fault = ReadFolder(folders[i], system, read.Keys))) {
            read.Fault->System = system;
            read.Keys.clear();
            break;
        }
    }
    return read;
}

TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const std::vector<TSignKey>& keys)
{
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(envelope);
    if (sealed == nullptr || !sealed->Statement()) return TTrust::NotVouched;
    const TPlanStatement& statement = *sealed->Statement();
    if (std::none_of(keys.begin(), keys.end(),
                     [&](const TSignKey& key) { return StatementSignedBy(statement, key); }))
        return TTrust::Untrusted;
    if (statement.IdEmployee != idEmployee || statement.Year != year) return TTrust::OtherEmployee;
    return TTrust::Vouched;
}

TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const TTrustedKeysRead& trusted)
{
    if (trusted.Fault) return TTrust::FaultyKeys;
    if (trusted.Keys.empty()) return TTrust::NoTrustedKeys;
    return CheckTrust(envelope, idEmployee, year, trusted.Keys);
}

TTrust CheckTrust(const TWorkingWithSingleXML& plan, const std::vector<TSignKey>& keys)
{
    return CheckTrust(plan.Envelope(), plan.EmployeeData.IdEmployee, plan.PlanData.IdYear, keys);
}

TTrust CheckTrust(const TWorkingWithSingleXML& plan, const TTrustedKeysRead& trusted)
{
    return CheckTrust(plan.Envelope(), plan.EmployeeData.IdEmployee, plan.PlanData.IdYear, trusted);
}

const TPlanStatement* StatementOf(const TWorkingWithSingleXML& plan)
{
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(plan.Envelope());
    return sealed != nullptr && sealed->Statement() ? &*sealed->Statement() : nullptr;
}

bool HasRecipientSlot(const TWorkingWithSingleXML& plan)
{
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(plan.Envelope());
    return sealed != nullptr && sealed->HasRecipient();
}
