// The trusted-keys folders on Windows: the computer's under %ProgramData%,
// the user's under %LOCALAPPDATA%, each read only when its owner is the
// user (or the Administrators or SYSTEM) and nobody else may write it. A
// reparse point is never followed.

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "uTrustedFolders.h"
#include "uWinFile.h"

using namespace WinFile;

namespace {

std::string FromEnvironment(const wchar_t* name, const char* below)
{
    const wchar_t* value = ::_wgetenv(name);
    return value != nullptr && value[0] != L'\0' ? Narrow(value) + below : std::string();
}

TTrustedKeyFault Fault(std::string path, TTrustedKeyProblem problem, int error = 0)
{
    return {std::move(path), problem, error};
}

// Whom a folder or file may belong to, and that nobody else may write it.
// Any user may make folders in %ProgramData%: the computer's folder and its
// keys must be the Administrators' or SYSTEM's, never a user's.
std::optional<TTrustedKeyFault> Guarded(const std::string& path, int fd, bool system)
{
    const HANDLE handle = HandleOf(fd);
    const bool owned = system && TTrustedKeys::SystemOwner == 0 ? OwnedBySystem(handle) : OwnedByUserOrSystem(handle);
    if (!owned) return Fault(path, TTrustedKeyProblem::WrongOwner);
    if (!GuardedAsOwn(handle)) return Fault(path, TTrustedKeyProblem::WritableByOthers);
    return std::nullopt;
}

}  // namespace

std::string TTrustedKeys::SystemFolder = FromEnvironment(L"ProgramData", "\\Wakanto\\trusted-keys");
unsigned TTrustedKeys::SystemOwner = 0;

std::vector<std::string> TTrustedKeys::Folders()
{
    std::vector<std::string> folders{SystemFolder};
    if (std::string own = FromEnvironment(L"LOCALAPPDATA", "\\Wakanto\\trusted-keys"); !own.empty())
        folders.push_back(own);
    return folders;
}

std::optional<TTrustedKeyFault> ReadTrustedFolder(const std::string& folder, bool system, std::vector<TSignKey>& keys)
{
    if (folder.empty()) return std::nullopt;
    const std::wstring path = LongPath(folder);
    TFileDescriptor dir(OpenFile(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS));
    if (!dir) {
        const int error = errno;
        if (error == ENOENT) return std::nullopt;
        return Fault(folder, TTrustedKeyProblem::CannotRead, error);
    }
    TFileInfo info;
    if (!Describe(dir.Get(), info)) return Fault(folder, TTrustedKeyProblem::CannotRead, errno);
    if (IsLink(info) || !IsFolder(info)) return Fault(folder, TTrustedKeyProblem::NotAFolder);
    if (auto fault = Guarded(folder, dir.Get(), system)) return fault;

    std::vector<std::wstring> names, notFiles;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((FolderPath(dir.Get()) + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return Fault(folder, TTrustedKeyProblem::CannotRead, LastErrno());
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        names.push_back(name);
        // Known before opening: opening something else may do something.
        constexpr DWORD NotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if ((entry.dwFileAttributes & NotAFile) != 0) notFiles.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    for (const std::wstring& wide : names) {
        const std::string name = Narrow(wide);
        const std::string file = folder + "\\" + name;
        if (std::find(notFiles.begin(), notFiles.end(), wide) != notFiles.end())
            return Fault(file, TTrustedKeyProblem::NotAFile);
        TFileDescriptor fd(OpenFile(PathIn(dir.Get(), name), GENERIC_READ | READ_CONTROL, OPEN_EXISTING));
        TFileInfo about;
        if (!fd || !Describe(fd.Get(), about)) return Fault(file, TTrustedKeyProblem::CannotRead, errno);
        if (IsLink(about) || IsFolder(about) || !about.IsDisk) return Fault(file, TTrustedKeyProblem::NotAFile);
        if (auto fault = Guarded(file, fd.Get(), system)) return fault;
        std::string text;
        if (!ReadWhole(fd.Get(), std::min<std::int64_t>(about.Size, MostKeyFileBytes + 1), text))
            return Fault(file, TTrustedKeyProblem::CannotRead, errno);
        TSignKey key{};
        if (const auto problem = TTrustedKeys::ReadKeyText(text, key)) return Fault(file, *problem);
        keys.push_back(key);
    }
    return std::nullopt;
}
