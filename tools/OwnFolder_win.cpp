// TOwnFolder on Windows: every entry is opened relative to the handle of the
// folder that holds it (NtCreateFile with a root directory), so a name is
// looked up in that very folder and never again by a path; reparse points
// (symbolic links, junctions) are opened as themselves, never followed.

#include "OwnFolder.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ToolError.h"
#include "Translate.h"
#include "uWinFile.h"

using namespace WinFile;

namespace {

constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL;
// Values mingw's headers leave out (or keep for a later _WIN32_WINNT).
constexpr auto RenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto DispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

int ErrnoOfStatus(NTSTATUS status)
{
    const DWORD error = ::RtlNtStatusToDosError(status);
    return error == ERROR_DIR_NOT_EMPTY ? ENOTEMPTY : ErrnoOf(error);
}

// `name` (one plain name) in the folder held by `folderFd`. -1 and errno.
int CreateIn(int folderFd, const std::string& name, ACCESS_MASK access, ULONG share, ULONG disposition,
             ULONG options, PSECURITY_DESCRIPTOR security = nullptr)
{
    std::wstring wide = Wide(name);
    if (!IsPlainName(name) || wide.empty() || wide.size() > 32767) {
        errno = EINVAL;
        return -1;
    }
    UNICODE_STRING text;
    text.Buffer = wide.data();
    text.Length = text.MaximumLength = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, HandleOf(folderFd), security);
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS status =
        ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                       disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!NT_SUCCESS(status)) {
        errno = ErrnoOfStatus(status);
        return -1;
    }
    return Adopt(handle);
}

TFileDescriptor Duplicate(int fd)
{
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), HandleOf(fd), ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        copy = INVALID_HANDLE_VALUE;
    return TFileDescriptor(Adopt(copy));
}

bool IsFolderAt(int fd, std::uint64_t volume, std::uint64_t index)
{
    TFileInfo info;
    return Describe(fd, info) && IsFolder(info) && !IsLink(info) && info.Volume == volume && info.Index == index;
}

}  // namespace

bool TOwnFolder::Delete(int fd)
{
    // The name goes at once where the system can (Windows 10 and later, on
    // NTFS), even while another program, Explorer or a virus scanner, still
    // holds the file: else a folder emptied would not be empty yet, and DIR
    // not gone before the batch takes its name.
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    if (::SetFileInformationByHandle(HandleOf(fd), DispositionInfoEx, &now, sizeof now)) return true;
    DWORD error = ::GetLastError();
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (error != ERROR_DIR_NOT_EMPTY &&
        ::SetFileInformationByHandle(HandleOf(fd), FileDispositionInfo, &disposition, sizeof disposition))
        return true;
    if (error != ERROR_DIR_NOT_EMPTY) error = ::GetLastError();
    errno = error == ERROR_DIR_NOT_EMPTY ? ENOTEMPTY : ErrnoOf(error);
    return false;
}

int TOwnFolder::OpenEntry(int folderFd, const std::string& name, unsigned long access, bool shareDelete)
{
    return CreateIn(folderFd, name, access, shareDelete ? ShareAll : ShareAll & ~FILE_SHARE_DELETE, FILE_OPEN, 0);
}

int TOwnFolder::OpenPath(const std::string& path)
{
    // The path as typed is followed, as open() does on POSIX; what is in the
    // folder is not.
    std::wstring wide = LongPath(path);
    // A share's root is opened as \\?\UNC\server\share\, with its separator.
    if (wide.starts_with(L"\\\\?\\UNC\\") && wide.back() != L'\\' &&
        std::count(wide.begin() + 8, wide.end(), L'\\') == 1)
        wide += L'\\';
    const auto open = [&](ACCESS_MASK access) {
        return Adopt(::CreateFileW(wide.c_str(), access | SYNCHRONIZE, ShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    };
    TFileDescriptor fd(open(FolderAccess));
    // What may not be listed or read may still be told a folder or a file
    // (and a folder held to make things in, as O_PATH does on POSIX).
    if (!fd && errno == EACCES) fd.Reset(open(FILE_READ_ATTRIBUTES));
    TFileInfo info;
    if (!fd || !Describe(fd.Get(), info)) return -1;
    if (!IsFolder(info)) {
        errno = ENOTDIR;
        return -1;
    }
    return fd.Release();
}

bool TOwnFolder::KindOf(int fd, const std::string& name, TKind& kind)
{
    const TFileDescriptor entry(CreateIn(fd, name, FILE_READ_ATTRIBUTES, ShareAll, FILE_OPEN, 0));
    TFileInfo info;
    if (!entry || !Describe(entry.Get(), info)) return false;
    kind = IsLink(info) ? TKind::Link : IsFolder(info) ? TKind::Folder : info.IsDisk ? TKind::Regular : TKind::Other;
    return true;
}

bool TOwnFolder::Names(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));  // entries are 8-byte aligned
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(HandleOf(fd), kind, buffer.data(), size)) {
            if (::GetLastError() == ERROR_NO_MORE_FILES) return true;
            errno = LastErrno();
            return false;
        }
        kind = FileFullDirectoryInfo;
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
            const std::string name = Narrow(std::wstring(entry->FileName, entry->FileNameLength / sizeof(wchar_t)));
            if (name != "." && name != "..") names.push_back(name);
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
}

TOwnFolder::TOwnFolder(TFileDescriptor parent, std::string parentShown, std::string name, TFileDescriptor fd,
                       std::uint64_t device, std::uint64_t inode)
    : parent_(std::move(parent)),
      parentShown_(std::move(parentShown)),
      name_(std::move(name)),
      fd_(std::move(fd)),
      device_(device),
      inode_(inode)
{
}

TOwnFolder TOwnFolder::Make(int parentFd, const std::string& parentShown, const std::string& prefix, mode_t)
{
    const auto failed = [&](const std::string& name, int error) {
        return TToolError::Failure(
            Format(_("cannot make the folder {1}: {2}"), {Join(parentShown, name), std::strerror(error)}));
    };
    TOwnerOnly security;
    if (security.Attributes() == nullptr) throw failed(prefix, EACCES);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomName(prefix);
        // Made and opened in one step, in the folder held: nothing can be put
        // in its place between, and only its user (and the system) may enter.
        TFileDescriptor fd(CreateIn(parentFd, name, FolderAccess | WRITE_DAC, ShareAll, FILE_CREATE,
                                    FILE_DIRECTORY_FILE, security.Attributes()->lpSecurityDescriptor));
        if (!fd) {
            if (errno == EEXIST) continue;
            throw failed(name, errno);
        }
        TFileInfo info;
        if (!Describe(fd.Get(), info)) throw failed(name, errno);
        if (!IsFolder(info) || IsLink(info) || !OwnedByUserOrSystem(HandleOf(fd.Get()))) throw failed(name, EEXIST);
        TFileDescriptor parent = Duplicate(parentFd);
        if (!parent) throw failed(name, errno);
        return TOwnFolder(std::move(parent), parentShown, std::move(name), std::move(fd), info.Volume, info.Index);
    }
    throw failed(prefix, EEXIST);
}

std::optional<TOwnFolder> TOwnFolder::Open(int parentFd, const std::string& parentShown, const std::string& name,
                                           std::string& why)
{
    const std::string shown = Join(parentShown, name);
    TFileDescriptor fd(CreateIn(parentFd, name, FolderAccess, ShareAll, FILE_OPEN, 0));
    TFileInfo info;
    if (!fd || !Describe(fd.Get(), info)) {
        why = Format(_("cannot open {1}: {2}"), {shown, std::strerror(errno)});
        return std::nullopt;
    }
    if (IsLink(info)) {
        why = Format(_("{1} is a symbolic link; it is left alone"), {shown});
        return std::nullopt;
    }
    if (!IsFolder(info)) {
        why = Format(_("{1} is not a folder; it is left alone"), {shown});
        return std::nullopt;
    }
    if (!OwnedByUserOrSystem(HandleOf(fd.Get()))) {
        why = Format(_("{1} belongs to another user; it is left alone"), {shown});
        return std::nullopt;
    }
    TFileDescriptor parent = Duplicate(parentFd);
    if (!parent) {
        why = Format(_("cannot open {1}: {2}"), {shown, std::strerror(errno)});
        return std::nullopt;
    }
    return TOwnFolder(std::move(parent), parentShown, name, std::move(fd), info.Volume, info.Index);
}

std::string TOwnFolder::Shown() const
{
    return Join(parentShown_, name_);
}

bool TOwnFolder::Lock()
{
    if (lock_) return true;
    // The right to delete, shared with nobody: a second run asking for the
    // same is refused (a sharing violation) while this one holds it.
    TFileDescriptor lock(CreateIn(parent_.Get(), name_, DELETE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, FILE_DIRECTORY_FILE));
    if (!lock || !IsFolderAt(lock.Get(), device_, inode_)) return false;
    lock_ = std::move(lock);
    return true;
}

bool TOwnFolder::StillNamed() const
{
    const TFileDescriptor named(CreateIn(parent_.Get(), name_, FILE_READ_ATTRIBUTES, ShareAll, FILE_OPEN, 0));
    return named && IsFolderAt(named.Get(), device_, inode_);
}

bool TOwnFolder::Rename(const std::string& name)
{
    TFileDescriptor own;
    if (!lock_) {
        own.Reset(CreateIn(parent_.Get(), name_, DELETE | FILE_READ_ATTRIBUTES, ShareAll, FILE_OPEN,
                           FILE_DIRECTORY_FILE));
        if (!own) return false;
        if (!IsFolderAt(own.Get(), device_, inode_)) {
            errno = EEXIST;
            return false;
        }
    }
    const std::wstring wide = Wide(name);
    if (!IsPlainName(name) || wide.empty()) {
        errno = EINVAL;
        return false;
    }
    // Renamed by its handle: the folder held goes, whatever its name holds now.
    const std::size_t bytes = wide.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + bytes) / sizeof(std::uint64_t) + 1);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = HandleOf(parent_.Get());
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(rename->FileName, wide.data(), bytes);
    IO_STATUS_BLOCK io{};
    // Through ntdll: Wine's SetFileInformationByHandle takes no FileRenameInfo.
    const NTSTATUS status = ::NtSetInformationFile(HandleOf(lock_ ? lock_.Get() : own.Get()), &io, rename,
                                                   static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t)),
                                                   RenameInformation);
    if (!NT_SUCCESS(status)) {
        errno = ErrnoOfStatus(status);
        return false;
    }
    name_ = name;
    return true;
}

bool TOwnFolder::Remove(const std::function<bool(const std::string&)>& ours, std::string& why)
{
    std::vector<std::string> names;
    if (!Names(fd_.Get(), names)) {
        why = Format(_("cannot read {1}: {2}"), {Shown(), std::strerror(errno)});
        return false;
    }
    // Everything is looked at before anything goes, and what goes is what
    // was looked at: each entry is deleted through the handle it was checked by.
    std::vector<TFileDescriptor> entries;
    for (const std::string& name : names) {
        TFileDescriptor entry(CreateIn(fd_.Get(), name, DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, ShareAll,
                                       FILE_OPEN, 0));
        TFileInfo info;
        if (!entry || !Describe(entry.Get(), info)) {
            why = Format(_("cannot read {1}: {2}"), {Join(Shown(), name), std::strerror(errno)});
            return false;
        }
        if (IsLink(info) || IsFolder(info) || !info.IsDisk || !OwnedByUserOrSystem(HandleOf(entry.Get())) ||
            !ours(name)) {
            why = Format(_("{1} holds {2}, which this tool did not write; it is left alone"), {Shown(), name});
            return false;
        }
        entries.push_back(std::move(entry));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!Delete(entries[i].Get())) {
            why = Format(_("cannot remove {1}: {2}"), {Join(Shown(), names[i]), std::strerror(errno)});
            return false;
        }
    }
    entries.clear();  // closed: the files are gone
    if (!StillNamed()) {
        why = Format(_("{1} is no longer the folder this tool made; it is left alone"), {Shown()});
        return false;
    }
    // Deleted through a handle of this very folder; a folder that is not
    // empty is never removed, so nothing put there meanwhile goes with it.
    TFileDescriptor other;
    if (!lock_)
        other.Reset(CreateIn(parent_.Get(), name_, DELETE | FILE_READ_ATTRIBUTES, ShareAll, FILE_OPEN,
                             FILE_DIRECTORY_FILE));
    const int remover = lock_ ? lock_.Get() : other.Get();
    int error = remover < 0 ? errno : 0;
    if (remover >= 0 && !IsFolderAt(remover, device_, inode_)) error = EEXIST;
    if (error == 0 && !Delete(remover)) error = errno;
    if (error != 0) {
        why = Format(_("cannot remove {1}: {2}"), {Shown(), std::strerror(error)});
        return false;
    }
    other.Reset();
    lock_.Reset();
    fd_.Reset();
    return true;
}
