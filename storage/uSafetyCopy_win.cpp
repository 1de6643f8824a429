// Where safety copies lie on Windows: beside the plan, else in the user's
// own state folder under %LOCALAPPDATA%, made owner-only, never through a
// reparse point.

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "uSafetyCopy.h"
#include "uTempName.h"
#include "uWinFile.h"

using namespace WinFile;

namespace {

// The program's own folder in the user's local application data.
std::wstring ProgramState()
{
    const wchar_t* base = ::_wgetenv(L"LOCALAPPDATA");
    return base != nullptr && base[0] != L'\0' ? std::wstring(base) + L"\\Wakanto" : std::wstring();
}

// Opens one folder of the state folder's path: never a reparse point, always
// a folder, and owned by the user (or the system, for the ones above).
int StepDown(const std::wstring& path, bool make, TOwnerOnly& security)
{
    if (make && !::CreateDirectoryW(LongPath(path).c_str(), security.Attributes()) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        return LastErrno();
    TFileDescriptor fd(OpenFolder(LongPath(path)));
    if (!fd) return errno;
    TFileInfo info;
    if (!Describe(fd.Get(), info)) return errno;
    if (IsLink(info)) return ELOOP;
    if (!IsFolder(info)) return ENOTDIR;
    if (!OwnedByUserOrSystem(HandleOf(fd.Get()))) return EPERM;
    return 0;
}

}  // namespace

std::string SafetyCopy::StateName(const TPlanFileHandle& handle)
{
    return StateNameIn(Narrow(FolderPath(handle.FolderFd)) + "\\", handle.Name);
}

TFileResult SafetyCopy::OpenStateFolder(bool create, TFileDescriptor& folder, std::string& path,
                                        const std::string& leaf)
{
    const std::wstring own = ProgramState();
    std::wstring target = own;
    if (!leaf.empty()) target += L"\\" + Wide(leaf);
    path = Narrow(target);
    if (own.empty()) return Fail(TFileStatus::NotFound, ENOENT);
    TOwnerOnly security;
    std::vector<std::wstring> steps = {own.substr(0, own.rfind(L'\\')), own};
    if (!leaf.empty()) steps.push_back(target);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (const int error = StepDown(steps[i], create && i > 0, security); error != 0)
            return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    folder.Reset(OpenFolder(LongPath(target)));
    if (!folder) return Fail(TFileStatus::CannotOpen, errno);
    return {};
}

bool SafetyCopy::Read(int folderFd, const std::string& name, std::string& content, std::int64_t& time)
{
    const TFileDescriptor fd(OpenFile(PathIn(folderFd, name), GENERIC_READ, OPEN_EXISTING));
    TFileInfo info;
    if (!fd || !Describe(fd.Get(), info) || IsLink(info) || IsFolder(info) || !info.IsDisk) return false;
    if (info.Size > 2 * MaxPlanSize + 64) return false;
    // 100 ns ticks since 1601 to seconds since 1970.
    time = info.Modified / 10'000'000 - 11'644'473'600LL;
    return ReadWhole(fd.Get(), info.Size, content);
}

void SafetyCopy::RemoveLeftovers(int folderFd, const std::string& name)
{
    const std::wstring folder = FolderPath(folderFd);
    if (folder.empty()) return;
    const std::wstring pattern = folder + L"\\" + Wide(TempName::Prefix(name)) + L"*";
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> found;
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
            found.emplace_back(entry.cFileName);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    for (const std::wstring& leftover : found) ::DeleteFileW((folder + L"\\" + leftover).c_str());
}

std::string TKWTools::BackupFolder()
{
    return Narrow(ProgramState()) + "\\" + SafetyCopy::StateLeaf;
}
