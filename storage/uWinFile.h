#pragma once
// Pieces the Windows units of TKWTools share, the twin of uFileSteps.h: the
// layer keeps the same int descriptors as on POSIX, each one a C runtime
// descriptor owning a Win32 HANDLE, and talks to the system in UTF-16 only.
// For the Windows units of storage, seal and the tool.

#include <windows.h>

#include <cstdint>
#include <string>

#include "uFileDescriptor.h"
#include "uKWTools.h"

// A file being written before it is put in place: always named on Windows
// (no unnamed files); whatever has not been put in place goes with it.
struct TKWTools::TTempFile {
    TFileDescriptor Fd;
    std::string Name;
    bool Named = false;
    int FolderFd = -1;

    ~TTempFile();
};

namespace WinFile {

inline constexpr std::size_t PlanChunk = 64 * 1024;

inline TFileResult Fail(TFileStatus status, int error = 0, std::string detail = {})
{
    return {status, error, std::move(detail)};
}

std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// `path` made absolute, with backslashes, and prefixed so that the system
// takes it past MAX_PATH: \\?\C:\... or \\?\UNC\server\share\...
std::wstring LongPath(const std::string& utf8);
std::wstring LongPath(std::wstring path);
// The errno closest to a Win32 error, so results read as on POSIX.
int ErrnoOf(DWORD error);
int LastErrno();

HANDLE HandleOf(int fd);
// A descriptor owning `handle` (closed here on failure); -1 and errno.
int Adopt(HANDLE handle);

// The folder's path now, taken from its handle, not from the name it was
// opened by (\\?\ form).
std::wstring FolderPath(int folderFd);
std::wstring PathIn(int folderFd, const std::string& name);

// Opens `path` never following a reparse point at its end. -1 and errno.
int OpenFile(const std::wstring& path, DWORD access, DWORD creation, DWORD flags = 0);
// Opens a folder (to hold it, list it or name files in it). -1 and errno.
int OpenFolder(const std::wstring& path);

// Identity and stamp of an open file: volume serial and 64-bit file index
// (ino_t and off_t are too narrow under mingw).
struct TFileInfo {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    std::int64_t Size = 0;
    std::int64_t Modified = 0;  // 100 ns since 1601
    std::int64_t Changed = 0;
    DWORD Attributes = 0;
    DWORD Links = 0;
    bool IsDisk = true;  // not a console, pipe or device
};
bool Describe(int fd, TFileInfo& info);
bool IsLink(const TFileInfo& info);
bool IsFolder(const TFileInfo& info);

bool ReadWhole(int fd, std::int64_t size, std::string& bytes);

// The plan's lock: one byte far past the end of any plan (MaxPlanSize), so
// that a lock, which Windows enforces on the bytes it covers, never keeps a
// reader from reading the plan. -1 and errno (EAGAIN when another holds it).
int LockFile(int fd);
bool LockedByAnother(int fd);

// A security descriptor that lets only the user (and the system) in, for the
// program's own folders and the copies in them.
class TOwnerOnly {
public:
    TOwnerOnly();
    ~TOwnerOnly();
    TOwnerOnly(const TOwnerOnly&) = delete;
    TOwnerOnly& operator=(const TOwnerOnly&) = delete;
    SECURITY_ATTRIBUTES* Attributes() { return Descriptor != nullptr ? &Security : nullptr; }

private:
    PSECURITY_DESCRIPTOR Descriptor = nullptr;
    SECURITY_ATTRIBUTES Security{};
};

// Whether the file's owner is the user, the Administrators or SYSTEM.
bool OwnedByUserOrSystem(HANDLE handle);
// Whether it is the Administrators or SYSTEM.
bool OwnedBySystem(HANDLE handle);
// The twin of "the user's own, and nobody else may write it": owned by the
// user (or the Administrators or SYSTEM), and no one else granted any write
// access by its security descriptor.
bool GuardedAsOwn(HANDLE handle);
// Whether its security descriptor grants any of `access` (or GENERIC_ALL) to
// anyone but the user, the Administrators and SYSTEM; true where it cannot
// be read or has no DACL.
bool OthersGranted(HANDLE handle, DWORD access);

bool IsPlainName(const std::string& name);

}  // namespace WinFile
