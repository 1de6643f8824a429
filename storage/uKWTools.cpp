#include "uKWTools.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t BlockSize = 1024;
constexpr std::size_t ReadChunk = 64 * 1024;
// Symbolic links followed in one path at most, as the kernel allows.
constexpr int MaxLinks = 40;

TFileResult Fail(TFileStatus status, int error = 0, std::string detail = {})
{
    return {status, error, std::move(detail)};
}

// Writes all of `size` bytes; a block written only in part is an error.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t Nanoseconds(const timespec& t)
{
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void Remember(TPlanFileHandle& handle, const struct stat& st)
{
    handle.Device = st.st_dev;
    handle.Inode = st.st_ino;
    handle.Size = st.st_size;
    handle.Modified = Nanoseconds(st.st_mtim);
    handle.Changed = Nanoseconds(st.st_ctim);
}

bool SameFile(const TPlanFileHandle& handle, const struct stat& st)
{
    return st.st_dev == handle.Device && st.st_ino == handle.Inode;
}

bool Unchanged(const TPlanFileHandle& handle, const struct stat& st)
{
    return SameFile(handle, st) && st.st_size == handle.Size && Nanoseconds(st.st_mtim) == handle.Modified &&
           Nanoseconds(st.st_ctim) == handle.Changed;
}

// sshfs and other file systems in user space show one link for every file and
// none of the ACLs and attributes the server keeps: a new file could not be
// known to carry them.
bool ShowsLinksAndAttributes(int fd)
{
    struct statfs fs {};
    return ::fstatfs(fd, &fs) != 0 || fs.f_type != FUSE_SUPER_MAGIC;
}

// The safety copy is named after the plan's path, not its device and inode:
// sshfs and other mounts number both anew when mounted again, as after a
// crash. A hash keeps the name short; the plan's own name says whose it is.
std::string BackupName(const TPlanFileHandle& handle)
{
    std::string folder(4096, '\0');
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(handle.FolderFd)).c_str(), folder.data(), folder.size());
    folder.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : folder + "/" + handle.Name) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(hex) + "-" + handle.Name.substr(0, 200);
}

bool IsMyGroup(gid_t gid)
{
    if (gid == ::getegid()) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(0, n), gid) != groups.begin() + std::max(0, n);
}

void SyncFolder(int folderFd)
{
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already succeeded
    ::close(fd);
}

// The start of every temporary name a save of plan `name` makes.
std::string TempPrefix(const std::string& name)
{
    return "." + name + ".wakanto-save-";
}

std::string RandomSuffix()
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += letters[random() % (sizeof letters - 1)];
    return suffix;
}

// Removes what a killed save of this plan left in the folder. Called with the
// plan's lock held, so no save of it can be running.
void RemoveLeftovers(int folderFd, const std::string& name)
{
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    const std::string prefix = TempPrefix(name);
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view(entry->d_name).starts_with(prefix)) found.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& leftover : found) ::unlinkat(folderFd, leftover.c_str(), 0);
}

// Copies the extended attributes of `from` (an access ACL is one) to `to`.
bool CopyAttributes(int from, int to)
{
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // the file system keeps none
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) return false;
        std::string value(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    return true;
}

bool ReadWhole(int fd, off_t size, std::string& bytes)
{
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // it shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// Walks `path` one name at a time from the root or the working folder,
// following only symbolic links that belong to the caller or to root. Ends
// with the plan's folder open (O_PATH) and its name in it; the name itself
// may not exist. Without `followLast` a link at the end is the name itself.
TFileResult FindPlan(const std::string& path, int& folderFd, std::string& name, bool followLast = true)
{
    if (path.empty() || path.back() == '/') return Fail(TFileStatus::NotRegular, EISDIR);
    std::deque<std::string> rest;
    const auto split = [&rest](const std::string& text) {
        std::deque<std::string> parts;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t slash = std::min(text.find('/', at), text.size());
            if (slash > at) parts.push_back(text.substr(at, slash - at));
            at = slash + 1;
        }
        rest.insert(rest.begin(), parts.begin(), parts.end());
    };
    split(path);
    int cur = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cur < 0) return Fail(TFileStatus::CannotOpen, errno);
    // The path as walked so far, for naming a refused link.
    std::string walked = path[0] == '/' ? "/" : "";
    const auto fail = [&cur](TFileResult result) {
        ::close(cur);
        return result;
    };
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") continue;
        const bool last = rest.empty();
        const int fd = ::openat(cur, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (last && error == ENOENT) {
                folderFd = cur;
                name = part;
                return Fail(TFileStatus::NotFound, ENOENT);
            }
            return fail(Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            return fail(Fail(TFileStatus::CannotOpen, error));
        }
        const std::string here = walked + (walked.empty() || walked.back() == '/' ? "" : "/") + part;
        if (S_ISLNK(st.st_mode) && (followLast || !last)) {
            // The protected-links rule of shared folders, everywhere.
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                ::close(fd);
                return fail(Fail(TFileStatus::UnsafeLink, EPERM, here));
            }
            std::string target(4096, '\0');
            const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
            ::close(fd);
            if (n <= 0 || ++links > MaxLinks) return fail(Fail(TFileStatus::CannotOpen, n <= 0 ? errno : ELOOP));
            target.resize(static_cast<std::size_t>(n));
            if (target[0] == '/') {
                ::close(cur);
                cur = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (cur < 0) return Fail(TFileStatus::CannotOpen, errno);
                walked = "/";
            }
            const std::size_t before = rest.size();
            split(target);
            if (rest.size() == before) return fail(Fail(TFileStatus::NotRegular, EISDIR));  // a link to "/"
            continue;
        }
        if (last) {
            ::close(fd);
            folderFd = cur;
            name = part;
            return {};
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            return fail(Fail(TFileStatus::CannotOpen, ENOTDIR));
        }
        ::close(cur);
        cur = fd;
        walked = here;
    }
    // Only "." parts: a folder.
    return fail(Fail(TFileStatus::NotRegular, EISDIR));
}

}  // namespace

TPlanFileHandle& TPlanFileHandle::operator=(TPlanFileHandle&& other) noexcept
{
    if (this == &other) return *this;
    Close();
    FolderFd = std::exchange(other.FolderFd, -1);
    Fd = std::exchange(other.Fd, -1);
    Writable = other.Writable;
    Name = std::move(other.Name);
    Device = other.Device;
    Inode = other.Inode;
    Size = other.Size;
    Modified = other.Modified;
    Changed = other.Changed;
    Bytes = std::move(other.Bytes);
    return *this;
}

void TPlanFileHandle::Close()
{
    if (Fd >= 0) ::close(Fd);
    if (FolderFd >= 0) ::close(FolderFd);
    Fd = FolderFd = -1;
}

struct TKWTools::TTempFile {
    int Fd = -1;
    std::string Name;    // its name in the folder, once it has one
    bool Named = false;  // made with a name, or linked in
    int FolderFd = -1;

    ~TTempFile()
    {
        if (Fd >= 0) ::close(Fd);
        if (Named) ::unlinkat(FolderFd, Name.c_str(), 0);
    }
};

bool TKWTools::SaveTextToFile(const std::string& text, const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t pos = 0; pos < text.size() && ok; pos += BlockSize) {
        const std::size_t n = std::min(BlockSize, text.size() - pos);
        ok = WriteAll(fd, text.data() + pos, n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool TKWTools::LoadTextFromFile(std::string& text, const std::string& fileName)
{
    TPlanFileHandle handle;
    std::string bytes;
    if (!OpenPlan(fileName, {true, false}, handle, bytes)) return false;
    text = std::move(bytes);
    return true;
}

TFileResult TKWTools::OpenPlan(const std::string& path, const TOpenOptions& options, TPlanFileHandle& handle,
                               std::string& bytes)
{
    TPlanFileHandle opened;
    TFileResult found = FindPlan(path, opened.FolderFd, opened.Name);
    if (!found) return found;
    // Never blocks on a named pipe or device: it is refused below.
    const int access = options.ForWriting ? O_RDWR : O_RDONLY;
    opened.Fd = ::openat(opened.FolderFd, opened.Name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened.Fd < 0) {
        const int error = errno;
        if (error == EISDIR) return Fail(TFileStatus::NotRegular, error);
        return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    }
    opened.Writable = options.ForWriting;
    struct stat st {};
    if (::fstat(opened.Fd, &st) != 0) return Fail(TFileStatus::CannotOpen, errno);
    if (!S_ISREG(st.st_mode)) return Fail(TFileStatus::NotRegular);
    if (st.st_size > MaxPlanSize) return Fail(TFileStatus::TooLarge, EFBIG);
    if (options.Lock && ::flock(opened.Fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        return Fail(error == EWOULDBLOCK ? TFileStatus::Locked : TFileStatus::CannotOpen, error);
    }
    std::string read;
    if (!ReadWhole(opened.Fd, st.st_size, read)) return Fail(TFileStatus::CannotOpen, errno);
    Remember(opened, st);
    opened.Bytes = read;
    handle = std::move(opened);
    bytes = std::move(read);
    return {};
}

int TKWTools::OpenUnnamedTempFile(int folderFd)
{
    return ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

int TKWTools::CreateTempFile(int folderFd, const std::string& name)
{
    return ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

long TKWTools::WriteBlock(int fd, const char* data, unsigned long size)
{
    return static_cast<long>(::write(fd, data, size));
}

int TKWTools::SyncFile(int fd)
{
    return ::fsync(fd);
}

int TKWTools::CloseFile(int fd)
{
    return ::close(fd);
}

int TKWTools::LinkTempFile(int fd, int folderFd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW);
}

int TKWTools::RenameFile(int folderFd, const std::string& from, const std::string& to)
{
    return ::renameat(folderFd, from.c_str(), folderFd, to.c_str());
}

TFileResult TKWTools::MakeTempFile(int folderFd, const std::string& planName, TTempFile& temp)
{
    temp.FolderFd = folderFd;
    temp.Name = TempPrefix(planName) + RandomSuffix();
    temp.Fd = OpenUnnamedTempFile(folderFd);
    if (temp.Fd >= 0) return {};
    // Where the file system has no unnamed files, a named one; a killed save
    // leaves it behind and the next save of the plan removes it.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        for (int attempt = 0; attempt < 10 && temp.Fd < 0; ++attempt) {
            temp.Fd = CreateTempFile(folderFd, temp.Name);
            if (temp.Fd < 0 && errno == EEXIST) temp.Name = TempPrefix(planName) + RandomSuffix();
            else break;
        }
        temp.Named = temp.Fd >= 0;
    }
    if (temp.Fd < 0) return Fail(TFileStatus::CannotReplace, errno);
    return {};
}

TFileResult TKWTools::WriteTempFile(TTempFile& temp, const std::string& bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const long w = WriteBlock(temp.Fd, bytes.data() + pos, std::min(ReadChunk, bytes.size() - pos));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return Fail(TFileStatus::CannotWrite, w < 0 ? errno : EIO);
        pos += static_cast<std::size_t>(w);
    }
    if (SyncFile(temp.Fd) != 0) return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::NameTempFile(TTempFile& temp, int folderFd)
{
    if (!temp.Named) {
        if (LinkTempFile(temp.Fd, folderFd, temp.Name) != 0) return Fail(TFileStatus::CannotReplace, errno);
        temp.Named = true;
    }
    const int fd = std::exchange(temp.Fd, -1);
    if (CloseFile(fd) != 0) return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::ReplaceByRename(TPlanFileHandle& handle, int likeFd, const std::string& bytes,
                                      bool& inPlaceInstead)
{
    inPlaceInstead = false;
    TTempFile temp;
    if (TFileResult made = MakeTempFile(handle.FolderFd, handle.Name, temp); !made) {
        // A folder the user may not write: the plan itself may still be written.
        inPlaceInstead = made.Error == EACCES || made.Error == EPERM;
        return made;
    }
    struct stat like {};
    if (likeFd >= 0 && ::fstat(likeFd, &like) == 0) {
        struct stat mine {};
        const bool owned = ::fstat(temp.Fd, &mine) == 0 && mine.st_uid == like.st_uid && mine.st_gid == like.st_gid;
        const bool kept = (owned || ::fchown(temp.Fd, like.st_uid, like.st_gid) == 0) &&
                          ::fchmod(temp.Fd, like.st_mode & 07777) == 0 && CopyAttributes(likeFd, temp.Fd);
        if (!kept) {
            inPlaceInstead = true;
            return Fail(TFileStatus::CannotReplace, errno);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(temp.Fd, 0666 & ~mask) != 0) return Fail(TFileStatus::CannotReplace, errno);
    }
    if (TFileResult written = WriteTempFile(temp, bytes); !written) return written;
    if (TFileResult named = NameTempFile(temp, handle.FolderFd); !named) return named;
    if (likeFd >= 0 && likeFd == handle.Fd) {
        // The loaded plan has left its name (moved away, or a link put there).
        // sshfs will not put a file over a name it still shows for a file
        // open here, so the loaded one is let go; the new one is locked below.
        ::close(std::exchange(handle.Fd, -1));
    }
    if (RenameFile(handle.FolderFd, temp.Name, handle.Name) != 0) return Fail(TFileStatus::CannotReplace, errno);
    temp.Named = false;
    SyncFolder(handle.FolderFd);
    return {};
}

std::string TKWTools::BackupFolder()
{
    // The freedesktop state folder: $XDG_STATE_HOME, else ~/.local/state.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/wakanto/backups";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/state/wakanto/backups";
}

std::string TKWTools::BackupPath(const TPlanFileHandle& handle)
{
    return BackupFolder() + "/" + BackupName(handle);
}

TFileResult TKWTools::WriteAt(int fd, const std::string& bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) return Fail(TFileStatus::CannotWrite, errno);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const long w = WriteBlock(fd, bytes.data() + pos, std::min(ReadChunk, bytes.size() - pos));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return Fail(TFileStatus::CannotWrite, w < 0 ? errno : EIO);
        pos += static_cast<std::size_t>(w);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || SyncFile(fd) != 0)
        return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::ReplaceInPlace(int targetFd, const std::string& backupName, const std::string& bytes)
{
    struct stat st {};
    std::string old;
    if (::fstat(targetFd, &st) != 0 || !ReadWhole(targetFd, st.st_size, old))
        return Fail(TFileStatus::CannotReplace, errno);

    // First a complete copy of the old plan, flushed, in the backup folder.
    const std::string folder = BackupFolder();
    for (std::size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return Fail(TFileStatus::CannotReplace, errno, folder);
    TFileResult copied;
    {
        TTempFile temp;
        copied = MakeTempFile(folderFd, backupName, temp);
        if (copied) copied = WriteTempFile(temp, old);
        if (copied) copied = NameTempFile(temp, folderFd);
        if (copied && RenameFile(folderFd, temp.Name, backupName) != 0) copied = Fail(TFileStatus::CannotReplace, errno);
        if (copied) temp.Named = false;
    }
    if (!copied) {
        ::close(folderFd);
        return Fail(TFileStatus::CannotReplace, copied.Error, folder);
    }
    SyncFolder(folderFd);

    TFileResult written = WriteAt(targetFd, bytes);
    if (!written) {
        // Put the old plan back; should that fail too, the copy stays.
        if (WriteAt(targetFd, old)) ::unlinkat(folderFd, backupName.c_str(), 0);
        ::close(folderFd);
        return written;
    }
    ::unlinkat(folderFd, backupName.c_str(), 0);
    ::close(folderFd);
    return {};
}

TFileResult TKWTools::ReplacePlan(TPlanFileHandle& handle, const std::string& bytes, TSaveMode mode)
{
    if (!handle.IsOpen()) return Fail(TFileStatus::Gone, ENOENT);
    if (!handle.Writable) return Fail(TFileStatus::CannotReplace, EBADF);

    // What the name holds now, against what was loaded. A regular file there
    // is opened afresh: on sshfs that is what fetches its attributes from the
    // server rather than from a cache, and an in-place write must go into the
    // file now at the name, not into one the server has since unlinked.
    struct stat now {};
    int targetFd = -1;
    const auto closeTarget = [&targetFd] {
        if (targetFd >= 0) ::close(targetFd);
    };
    int error = ::fstatat(handle.FolderFd, handle.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (error == 0 && S_ISREG(now.st_mode)) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        targetFd = ::openat(handle.FolderFd, handle.Name.c_str(), O_RDWR | flags);
        if (targetFd < 0 && (errno == EACCES || errno == EPERM))  // enough to copy its attributes
            targetFd = ::openat(handle.FolderFd, handle.Name.c_str(), O_RDONLY | flags);
        if (targetFd < 0) {
            error = errno;
        } else if (::fstat(targetFd, &now) != 0) {
            error = errno;
            closeTarget();
            targetFd = -1;
        }
    }
    if (error == ENOENT) {
        if (mode == TSaveMode::IfUnchanged) return Fail(TFileStatus::Gone, ENOENT);
    } else if (error == ELOOP || (error == 0 && S_ISLNK(now.st_mode))) {
        if (mode == TSaveMode::IfUnchanged) return Fail(TFileStatus::Link);
        // the link itself is replaced, never followed
    } else if (error != 0) {
        closeTarget();
        return Fail(TFileStatus::CannotReplace, error);
    } else if (!S_ISREG(now.st_mode)) {
        return Fail(mode == TSaveMode::IfUnchanged ? TFileStatus::Replaced : TFileStatus::CannotReplace, EISDIR);
    } else if (mode == TSaveMode::IfUnchanged) {
        std::string bytesNow;
        TFileResult found;
        if (!SameFile(handle, now)) found = Fail(TFileStatus::Replaced);
        else if (!Unchanged(handle, now)) found = Fail(TFileStatus::Changed);
        else if (!ReadWhole(targetFd, now.st_size, bytesNow)) found = Fail(TFileStatus::CannotReplace, errno);
        else if (bytesNow != handle.Bytes) found = Fail(TFileStatus::Changed);
        if (!found) {
            closeTarget();
            return found;
        }
    }

    RemoveLeftovers(handle.FolderFd, handle.Name);

    // A new file keeps everything only where the saver may give it the
    // plan's owner and group and the plan has no other name. (`now` is the
    // file at the name, as opened above.)
    const bool renameKeepsAll =
        targetFd < 0 || (now.st_nlink == 1 && ShowsLinksAndAttributes(targetFd) &&
                         (::geteuid() == 0 || (now.st_uid == ::geteuid() && IsMyGroup(now.st_gid))));
    TFileResult result;
    bool inPlace = !renameKeepsAll;
    if (renameKeepsAll) {
        // A plan whose name now holds a link or nothing gets the loaded plan's attributes.
        result = ReplaceByRename(handle, targetFd >= 0 ? targetFd : handle.Fd, bytes, inPlace);
        inPlace = inPlace && targetFd >= 0;
    }
    if (inPlace) {
        // Written into only as far as we may write it now.
        const bool mayWrite = (::fcntl(targetFd, F_GETFL) & O_ACCMODE) == O_RDWR;
        result = mayWrite ? ReplaceInPlace(targetFd, BackupName(handle), bytes) : Fail(TFileStatus::CannotReplace, EACCES);
    }
    closeTarget();
    if (!result) return result;
    // A safety copy that a killed save of this plan left has served its turn.
    ::unlink(BackupPath(handle).c_str());

    if (::fstatat(handle.FolderFd, handle.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !SameFile(handle, now)) {
        // The plan is now another file: ours, and locked like the old one.
        const int fd = ::openat(handle.FolderFd, handle.Name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            if (handle.Fd >= 0) ::close(handle.Fd);
            handle.Fd = fd;
        }
    }
    if (::fstat(handle.Fd, &now) == 0) Remember(handle, now);
    handle.Bytes = bytes;
    return {};
}

TFileResult TKWTools::CreatePlan(const std::string& path, const std::string& bytes, unsigned mode)
{
    TPlanFileHandle handle;
    const TFileResult found = FindPlan(path, handle.FolderFd, handle.Name, false);
    if (found) return Fail(TFileStatus::Exists, EEXIST);
    if (found.Status != TFileStatus::NotFound || handle.FolderFd < 0) return found;

    TTempFile temp;
    if (TFileResult made = MakeTempFile(handle.FolderFd, handle.Name, temp); !made) return made;
    // The temporary file is 0600 until now.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(temp.Fd, mode & 0777 & ~mask) != 0) return Fail(TFileStatus::CannotReplace, errno);
    if (TFileResult written = WriteTempFile(temp, bytes); !written) return written;
    // A link never replaces what is there, so the check and the creation are
    // one step: nothing that appeared meanwhile is overwritten.
    int linked = 0;
    if (temp.Named) {
        linked = ::linkat(handle.FolderFd, temp.Name.c_str(), handle.FolderFd, handle.Name.c_str(), 0);
    } else {
        linked = LinkTempFile(temp.Fd, handle.FolderFd, handle.Name);
    }
    if (linked != 0) return Fail(errno == EEXIST ? TFileStatus::Exists : TFileStatus::CannotReplace, errno);
    const int fd = std::exchange(temp.Fd, -1);
    if (CloseFile(fd) != 0) {
        const int error = errno;
        ::unlinkat(handle.FolderFd, handle.Name.c_str(), 0);
        return Fail(TFileStatus::CannotWrite, error);
    }
    SyncFolder(handle.FolderFd);
    return {};
}
