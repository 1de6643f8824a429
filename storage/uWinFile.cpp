/*
 * Reaches Win32 files through int descriptors, errno values and UTF-8 names. A path becomes UTF-16
 * in Wide, is made absolute by LongPath or placed in an open folder by PathIn, and is opened by
 * OpenFile, whose handle Adopt gives to a C runtime descriptor; the other steps get the handle
 * back with HandleOf. A failed conversion or folder lookup travels as an empty string until
 * OpenFile turns it into -1 and ENOENT. The access checks compare owners and DACL entries with the
 * user's SID and a few well-known ones, and give the strict answer when the security data cannot
 * be read.
 */
#include "uWinFile.h"

#include <aclapi.h>
#include <cerrno>
#include <io.h>
#include <fcntl.h>
#include <sddl.h>
#include <string_view>

namespace {

// Far past any plan's end, so the plan's bytes are never in the locked range.
constexpr std::uint64_t LockOffset = std::uint64_t{1} << 62;

std::int64_t Ticks(const LARGE_INTEGER& t)
{
    return t.QuadPart;
}

// The user's SID as text ("S-1-5-21-..."), empty when it cannot be had.
std::wstring UserSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    // Asked twice: the first call has no buffer and fails, but leaves the size needed in `size`;
    // the second fills the buffer.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    std::wstring text;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR sid = nullptr;
        // The TOKEN_USER points at a SID stored in the same buffer, so the buffer has to live
        // until the text is made.
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return text;
}

}  // namespace

TKWTools::TTempFile::~TTempFile()
{
    // Closed before the delete: while a handle is open, a deleted file can keep its name in the
    // folder. PathIn asks FolderFd for the folder's present path, so that descriptor must still be
    // open here.
    Fd.Reset();
    if (Named) ::DeleteFileW(WinFile::PathIn(FolderFd, Name).c_str());
}

std::wstring WinFile::Wide(const std::string& utf8)
{
    if (utf8.empty()) return {};
    // The flag makes malformed UTF-8 fail, giving an empty result instead of replacement
    // characters that would name some other file. The length is passed explicitly, so `n` counts
    // no terminator.
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

std::string WinFile::Narrow(const std::wstring& wide)
{
    if (wide.empty()) return {};
    // Without flags a lone surrogate is replaced, not refused, so unlike Wide this does not report
    // malformed text.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n > 0 ? n : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring WinFile::LongPath(const std::string& utf8)
{
    return LongPath(Wide(utf8));
}

std::wstring WinFile::LongPath(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.starts_with(L"\\\\?\\")) return path;
    // The first call counts the terminator, the second does not: for C:\w\plans\a.xml they return
    // 17 and 16, hence the resize to `got`.
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(got);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

int WinFile::ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EAGAIN;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    // An error without a case still reads as a failure; 0 comes from ERROR_SUCCESS alone.
    default: return EIO;
    }
}

int WinFile::LastErrno()
{
    // To be called straight after the failing call, since later system calls may replace the
    // thread's last error.
    return ErrnoOf(::GetLastError());
}

HANDLE WinFile::HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int WinFile::Adopt(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE) {
        errno = LastErrno();
        return -1;
    }
    // From here the descriptor owns the handle, and closing the descriptor closes both. Binary
    // mode keeps the C runtime from translating line ends.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

std::wstring WinFile::FolderPath(int folderFd)
{
    const HANDLE handle = HandleOf(folderFd);
    if (handle == INVALID_HANDLE_VALUE) return {};
    // Asked with a buffer that is already large: Wine does not tell the size
    // needed (ERROR_MORE_DATA), Windows does (a return as large as the buffer).
    for (DWORD size = 1024; size <= 65536; size *= 4) {
        std::wstring path(size, L'\0');
        const DWORD got = ::GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (got == 0 && ::GetLastError() != ERROR_MORE_DATA) return {};
        // On success the length leaves out the terminator and is below `size`; a larger value is
        // the size needed, and the loop tries again with 4096, 16384 and finally 65536 characters.
        if (got != 0 && got < size) {
            path.resize(got);
            return path;
        }
    }
    return {};
}

std::wstring WinFile::PathIn(int folderFd, const std::string& name)
{
    std::wstring folder = FolderPath(folderFd);
    if (folder.empty()) return {};
    // A drive's root already ends in a backslash (\\?\C:\), other folders do not.
    if (folder.back() != L'\\') folder += L'\\';
    return folder + Wide(name);
}

int WinFile::OpenFile(const std::wstring& path, DWORD access, DWORD creation, DWORD flags)
{
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Sharing everything lets others read, rename or delete the file while it is open here;
    // exclusion between writers comes from LockFile. The reparse flag opens a link itself, so
    // Describe and IsLink can recognise it.
    return Adopt(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               creation, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr));
}

int WinFile::OpenFolder(const std::wstring& path)
{
    // CreateFileW opens a folder only with backup semantics. Plain files open with it too, so
    // IsFolder has to tell them apart. READ_CONTROL allows the owner and DACL to be read later.
    return OpenFile(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS);
}

bool WinFile::Describe(int fd, TFileInfo& info)
{
    const HANDLE handle = HandleOf(fd);
    BY_HANDLE_FILE_INFORMATION by{};
    info.IsDisk = ::GetFileType(handle) == FILE_TYPE_DISK;
    // A console, pipe or device has no such data: the call succeeds with the other fields left as
    // they were.
    if (!info.IsDisk) return true;
    if (!::GetFileInformationByHandle(handle, &by)) {
        errno = LastErrno();
        return false;
    }
    FILE_BASIC_INFO basic{};
    // A second query, because the first structure has no change time.
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        errno = LastErrno();
        return false;
    }
    info.Volume = by.dwVolumeSerialNumber;
    // Widened to 64 bits before the shift, as shifting a 32-bit value by 32 is undefined. High 1
    // and low 2 give 0x100000002.
    info.Index = (std::uint64_t{by.nFileIndexHigh} << 32) | by.nFileIndexLow;
    info.Size = static_cast<std::int64_t>((std::uint64_t{by.nFileSizeHigh} << 32) | by.nFileSizeLow);
    info.Modified = Ticks(basic.LastWriteTime);
    info.Changed = Ticks(basic.ChangeTime);
    info.Attributes = by.dwFileAttributes;
    info.Links = by.nNumberOfLinks;
    return true;
}

bool WinFile::IsLink(const TFileInfo& info)
{
    return (info.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool WinFile::IsFolder(const TFileInfo& info)
{
    // A junction or folder link opened as itself carries this bit as well as the reparse bit, so a
    // caller that wants a real folder asks IsLink too.
    return (info.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WinFile::ReadWhole(int fd, std::int64_t size, std::string& bytes)
{
    const HANDLE handle = HandleOf(fd);
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Each read names its own offset, so the result does not depend on the handle's file
        // position. 150000 bytes arrive as 65536, 65536 and 18928.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done);
        at.OffsetHigh = static_cast<DWORD>(std::uint64_t{done} >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, PlanChunk));
        DWORD got = 0;
        if (!::ReadFile(handle, bytes.data() + done, want, &got, &at)) {
            // A read with an explicit offset at the end of the file reports this error, which here
            // means a shorter file and not a failure.
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            errno = LastErrno();
            return false;
        }
        if (got == 0) break;  // it shrank meanwhile
        done += got;
    }
    bytes.resize(done);
    return true;
}

int WinFile::LockFile(int fd)
{
    OVERLAPPED at{};
    // The offset 2^62 is split into two halves: 0 here and 0x40000000 in the high part.
    at.Offset = static_cast<DWORD>(LockOffset);
    at.OffsetHigh = static_cast<DWORD>(LockOffset >> 32);
    if (::LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EAGAIN : ErrnoOf(error);
    return -1;
}

bool WinFile::LockedByAnother(int fd)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(LockOffset);
    at.OffsetHigh = static_cast<DWORD>(LockOffset >> 32);
    // A shared lock is enough to collide with LockFile's exclusive one, and two callers asking at
    // once do not collide with each other. Any failure counts as locked.
    if (!::LockFileEx(HandleOf(fd), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
    ::UnlockFileEx(HandleOf(fd), 0, 1, 0, &at);
    return false;
}

WinFile::TOwnerOnly::TOwnerOnly()
{
    const std::wstring sid = UserSid();
    // Descriptor stays null, so Attributes() returns null; a caller must check that before relying
    // on the restriction.
    if (sid.empty()) return;
    // Protected (no inherited entries): full access for the user and SYSTEM,
    // passed on to what is made inside.
    const std::wstring sddl = L"O:" + sid + L"D:P(A;OICI;FA;;;" + sid + L")(A;OICI;FA;;;SY)";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &Descriptor, nullptr))
        Descriptor = nullptr;
    Security.nLength = sizeof Security;
    Security.lpSecurityDescriptor = Descriptor;
}

DWORD WinFile::KeepToOwner(HANDLE handle)
{
    TOwnerOnly security;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (security.Attributes() == nullptr ||
        !::GetSecurityDescriptorDacl(security.Attributes()->lpSecurityDescriptor, &present, &dacl, &defaulted) ||
        !present)
        return ERROR_INVALID_SECURITY_DESCR;
    // The DACL points into `security`, which must live through this call. Without the protected
    // flag the folder's inherited entries would be merged in again. The result is a Win32 code,
    // not an errno.
    return ::SetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, dacl, nullptr);
}

WinFile::TOwnerOnly::~TOwnerOnly()
{
    if (Descriptor != nullptr) ::LocalFree(Descriptor);
}

bool WinFile::OwnedBySystem(HANDLE handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    // `owner` points into `descriptor`, so both tests come before the descriptor is freed.
    const bool system = ::IsWellKnownSid(owner, WinLocalSystemSid) || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    ::LocalFree(descriptor);
    return system;
}

bool WinFile::OwnedByUserOrSystem(HANDLE handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    bool trusted = ::IsWellKnownSid(owner, WinLocalSystemSid) || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    if (!trusted) {
        LPWSTR text = nullptr;
        if (::ConvertSidToStringSidW(owner, &text)) {
            trusted = UserSid() == text;
            ::LocalFree(text);
        }
    }
    ::LocalFree(descriptor);
    return trusted;
}

bool WinFile::OthersGranted(HANDLE handle, DWORD access)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return true;
    const std::wstring user = UserSid();
    // An entry may hold GENERIC_ALL instead of the single rights, so it counts whatever was asked
    // for.
    access |= GENERIC_ALL;
    bool granted = dacl == nullptr;  // no DACL at all lets everyone in
    // Stops at the first grant to anyone else. A DACL with no entries lets nobody in, so the loop
    // does not run and the answer is false.
    for (DWORD i = 0; !granted && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) {
            granted = true;
            break;
        }
        const auto* header = static_cast<ACE_HEADER*>(entry);
        // An entry only passed on to what is made inside grants nothing here.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & access) == 0) continue;
        // The SID is stored inside the entry itself, beginning at this field.
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
            ::IsWellKnownSid(sid, WinCreatorOwnerSid))
            continue;
        // Windows' installer service may change what is installed under Program Files.
        constexpr std::wstring_view TrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
        LPWSTR text = nullptr;
        const bool mine = ::ConvertSidToStringSidW(sid, &text) && (user == text || TrustedInstaller == text);
        if (text != nullptr) ::LocalFree(text);
        // A SID that could not be turned into text leaves `mine` false and so counts as someone
        // else.
        granted = !mine;
    }
    ::LocalFree(descriptor);
    return granted;
}

bool WinFile::GuardedAsOwn(HANDLE handle)
{
    // Rights to delete the file, change its DACL or take ownership count as writing, because each
    // lets the holder replace the contents or grant itself more.
    constexpr DWORD Writes = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | WRITE_DAC |
                             WRITE_OWNER | DELETE | GENERIC_WRITE;
    return OwnedByUserOrSystem(handle) && !OthersGranted(handle, Writes);
}

bool WinFile::IsPlainName(const std::string& name)
{
    // The colon is refused because it can start a drive path (C:x) or name an alternate stream
    // (plan:x). Dots inside a name are fine: a..b passes.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}
