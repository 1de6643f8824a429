// Finding and opening a plan: its path walked once, with the rule for links
// of shared folders, and the handle a save goes through afterwards.

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uFileSteps.h"
#include "uKWTools.h"

using namespace FileSteps;

namespace {

// Symbolic links followed in one path at most, as the kernel allows.
constexpr int MaxLinks = 40;

}  // namespace

TFileResult FileSteps::FindPlan(const std::string& path, int& folderFd, std::string& name, bool followLast)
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
    TFileDescriptor cur(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!cur) return Fail(TFileStatus::CannotOpen, errno);
    // The path as walked so far, for naming a refused link.
    std::string walked = path[0] == '/' ? "/" : "";
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") continue;
        const bool last = rest.empty();
        TFileDescriptor fd(::openat(cur.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            const int error = errno;
            if (last && error == ENOENT) {
                folderFd = cur.Release();
                name = part;
                return Fail(TFileStatus::NotFound, ENOENT);
            }
            return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
        }
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0) return Fail(TFileStatus::CannotOpen, errno);
        const std::string here = walked + (walked.empty() || walked.back() == '/' ? "" : "/") + part;
        if (S_ISLNK(st.st_mode) && (followLast || !last)) {
            // The protected-links rule of shared folders, everywhere.
            if (st.st_uid != ::geteuid() && st.st_uid != 0) return Fail(TFileStatus::UnsafeLink, EPERM, here);
            std::string target(4096, '\0');
            const ssize_t n = ::readlinkat(fd.Get(), "", target.data(), target.size());
            if (n <= 0 || ++links > MaxLinks) return Fail(TFileStatus::CannotOpen, n <= 0 ? errno : ELOOP);
            target.resize(static_cast<std::size_t>(n));
            if (target[0] == '/') {
                cur.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!cur) return Fail(TFileStatus::CannotOpen, errno);
                walked.assign(1, '/');  // (not `= "/"`: GCC 12 warns wrongly of an overlap)
            }
            const std::size_t before = rest.size();
            split(target);
            if (rest.size() == before) return Fail(TFileStatus::NotRegular, EISDIR);  // a link to "/"
            continue;
        }
        if (last) {
            folderFd = cur.Release();
            name = part;
            return {};
        }
        if (!S_ISDIR(st.st_mode)) return Fail(TFileStatus::CannotOpen, ENOTDIR);
        cur = std::move(fd);
        walked = here;
    }
    // Only "." parts: a folder.
    return Fail(TFileStatus::NotRegular, EISDIR);
}

int FileSteps::LockFile(int fd, bool pastAReader)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    const int error = errno;
    // Held by a reader (a read lock needs no write access): that is no
    // program that saves the plan, and keeps nobody out.
    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    if (pastAReader && (error == EAGAIN || error == EACCES) && ::fcntl(fd, F_OFD_GETLK, &held) == 0 &&
        held.l_type == F_RDLCK)
        return 0;
    errno = error == EACCES ? EAGAIN : error;
    return -1;
}

TPlanHolder FileSteps::HolderOf(int fd)
{
    // Record locks (fcntl, OFD and POSIX alike): a write lock first, since a
    // question for a write lock would name any read lock in its way.
    for (const int asked : {F_RDLCK, F_WRLCK}) {
        struct flock held {};
        held.l_type = static_cast<short>(asked);
        held.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_GETLK, &held) == 0 && held.l_type != F_UNLCK)
            return held.l_type == F_WRLCK ? TPlanHolder::Writer : TPlanHolder::Reader;
    }
    // flock(2) locks stand apart and show only to a try. Tried before `fd`
    // takes a lock of its own: where flock is made of record locks (NFS),
    // letting go of the try would let go of that lock too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? TPlanHolder::Reader : TPlanHolder::Nobody;
    ::flock(fd, LOCK_UN);
    return TPlanHolder::Nobody;
}

void FileSteps::Remember(TPlanFileHandle& handle, const struct stat& st)
{
    handle.Device = st.st_dev;
    handle.Inode = st.st_ino;
    handle.Size = st.st_size;
    handle.Modified = Nanoseconds(st.st_mtim);
    handle.Changed = Nanoseconds(st.st_ctim);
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
    if (options.ForWriting) opened.HeldBy = HolderOf(opened.Fd);
    const auto refused = [](TPlanHolder holder) {
        return Fail(holder == TPlanHolder::Writer ? TFileStatus::Locked : TFileStatus::Held, EAGAIN);
    };
    if (options.RefuseHeld && opened.HeldBy != TPlanHolder::Nobody) return refused(opened.HeldBy);
    if (options.Lock && options.RefuseHeld) {
        // Taken only where nobody holds a lock, so that no read lock comes in after the question.
        if (LockFile(opened.Fd, false) != 0) {
            const int error = errno;
            if (error != EAGAIN) return Fail(TFileStatus::CannotOpen, error);
            const TPlanHolder now = HolderOf(opened.Fd);
            return refused(now == TPlanHolder::Nobody ? TPlanHolder::Writer : now);
        }
        opened.Locked = true;
    } else if (options.Lock) {
        if (TFileResult locked = LockPlan(opened); !locked) return locked;
    } else if (options.RefuseLocked && opened.HeldBy == TPlanHolder::Writer) {
        return Fail(TFileStatus::Locked, EAGAIN);
    }
    std::string read;
    if (!ReadWhole(opened.Fd, st.st_size, read)) return Fail(TFileStatus::CannotOpen, errno);
    Remember(opened, st);
    opened.Bytes = read;
    handle = std::move(opened);
    bytes = std::move(read);
    return {};
}

TFileResult TKWTools::LockPlan(TPlanFileHandle& handle)
{
    if (handle.Locked) return {};
    if (handle.Fd < 0 || !handle.Writable) return Fail(TFileStatus::CannotOpen, EBADF);
    if (LockFile(handle.Fd) != 0) {
        const int error = errno;
        return Fail(error == EAGAIN ? TFileStatus::Locked : TFileStatus::CannotOpen, error);
    }
    handle.Locked = true;
    return {};
}

bool TKWTools::IsFileOf(const TPlanFileHandle& handle, const std::string& path)
{
    struct stat st {};
    return handle.IsOpen() && ::stat(path.c_str(), &st) == 0 && st.st_dev == handle.Device &&
           st.st_ino == handle.Inode;
}
