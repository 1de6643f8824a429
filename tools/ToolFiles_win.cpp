/*
 * The Windows side of the same calls, working through Win32 handles and UTF-16 paths, with errors
 * turned into errno where a caller expects it. OpenToRead hands out a C runtime descriptor, and
 * Describe and ReadUpTo go back to the handle beneath it. RoomForOpenFiles has nothing to do here.
 */
#include "ToolFiles.h"

#include <cerrno>
#include <io.h>
#include <libintl.h>

#include "uWinFile.h"

namespace ToolFiles {

using namespace WinFile;

// READ_CONTROL is asked for so that Describe can read the security descriptor, and
// FILE_FLAG_BACKUP_SEMANTICS because without it a folder could not be opened, and so not
// recognised as one.
TFileDescriptor OpenToRead(const std::string& path)
{
    // A path the user named: a link on it is followed, as on POSIX.
    return TFileDescriptor(Adopt(::CreateFileW(LongPath(path).c_str(), GENERIC_READ | READ_CONTROL,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
}

bool Describe(int fd, TKind& kind)
{
    TFileInfo info;
    if (!WinFile::Describe(fd, info)) return false;
    // A pipe or console is neither Folder nor Regular.
    kind.Folder = info.IsDisk && IsFolder(info);
    kind.Regular = info.IsDisk && !kind.Folder;
    kind.Size = info.Size;
    kind.OthersMayRead = kind.Regular && OthersGranted(HandleOf(fd), FILE_READ_DATA | GENERIC_READ);
    return true;
}

bool NameTaken(const std::string& path)
{
    // The attributes are those of a link itself, not of its target, so a dangling link counts as
    // taken.
    return ::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Identity(const std::string& path, std::uint64_t& device, std::uint64_t& inode)
{
    // Volume and index come from an open handle, so a file that cannot be opened for reading has
    // no identity here, whereas stat on POSIX needs no such right.
    const TFileDescriptor fd(OpenToRead(path));
    TFileInfo info;
    if (!fd || !WinFile::Describe(fd.Get(), info) || !info.IsDisk) return false;
    device = info.Volume;
    inode = info.Index;
    return true;
}

bool ReadUpTo(int fd, std::size_t most, std::string& bytes)
{
    // Reading from the handle bypasses the C runtime's text mode, so line ends arrive unchanged.
    const HANDLE handle = HandleOf(fd);
    for (;;) {
        const std::size_t have = bytes.size();
        bytes.resize(have + 64 * 1024);
        DWORD got = 0;
        if (!::ReadFile(handle, bytes.data() + have, 64 * 1024, &got, nullptr)) {
            bytes.resize(have);
            const DWORD error = ::GetLastError();
            // The writing end of a pipe closed: its end, as on POSIX.
            if (error == ERROR_BROKEN_PIPE) return true;
            errno = ErrnoOf(error);
            return false;
        }
        bytes.resize(have + got);
        // As on POSIX the limit is checked after a chunk, so `bytes` may exceed it by up to 64
        // KiB.
        if (got == 0 || bytes.size() > most) return true;
    }
}

void RoomForOpenFiles(std::size_t)
{
}

void BindCatalogue(const char* domain)
{
    // Paths in UTF-16: the program may lie in a folder with Polish letters.
    std::wstring self(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    self.resize(n);
    const std::wstring beside = self.substr(0, self.find_last_of(L"\\/") + 1);
    for (const wchar_t* below : {L"share\\locale", L"..\\share\\locale"}) {
        const std::wstring folder = beside + below;
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path
        // would pass for a folder.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            ::wbindtextdomain(domain, folder.c_str());
            // The first folder found wins; with neither there, nothing is bound and libintl's
            // default applies.
            return;
        }
    }
}

}  // namespace ToolFiles
