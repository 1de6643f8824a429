/*
 * Makes, opens, checks and removes folders by descriptor, so that a path changed meanwhile does
 * not lead the work elsewhere. Make() and Open() both end in an object that holds the folder, its
 * parent and the folder's device and inode. StillNamed() compares that identity with what the name
 * stands for now, and Remove() asks it before it takes the name away. Make() throws on failure;
 * Open() and Remove() explain themselves in `why`, and the smaller calls leave the reason in
 * errno.
 */
#include "OwnFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ToolError.h"
#include "Translate.h"

namespace {

// Gives the object a parent descriptor of its own, so the caller stays free to close the one it
// passed in. The copy is closed on exec like the others here.
TFileDescriptor Duplicate(int fd)
{
    return TFileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

}  // namespace

bool TOwnFolder::Names(int fd, std::vector<std::string>& names)
{
    names.clear();
    // Opening "." anew gives a separate read position. A duplicate would share it with `fd`, and a
    // second listing would begin where the first one stopped.
    TFileDescriptor own(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own) return false;
    DIR* dir = ::fdopendir(own.Get());
    if (dir == nullptr) return false;
    // From here the DIR owns the descriptor and closedir closes it. Releasing it earlier would
    // leak it when fdopendir fails; not releasing it would close it twice.
    own.Release();
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    // closedir may change errno, which callers read for their message, so it is kept and put back.
    // On false, `names` may hold part of the list.
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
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

TOwnFolder TOwnFolder::Make(int parentFd, const std::string& parentShown, const std::string& prefix,
                            mode_t mode)
{
    const auto failed = [&](const std::string& name, int error) {
        return TToolError::Failure(
            Format(_("cannot make the folder {1}: {2}"), {parentShown + "/" + name, std::strerror(error)}));
    };
    // Only a name already taken leads to another try; any other error would come back with the
    // next name too and is thrown at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomName(prefix);
        if (::mkdirat(parentFd, name.c_str(), mode) != 0) {
            if (errno == EEXIST) continue;
            throw failed(name, errno);
        }
        // What was made, and what is opened now: the same folder of this
        // user's, or something a colleague put in its place meanwhile.
        TFileDescriptor fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) throw failed(name, errno);
        struct stat opened {
        }, named{};
        // One look goes through the descriptor and one through the name, without following a link;
        // the same device and inode in both show that the name leads to the folder held.
        if (::fstat(fd.Get(), &opened) != 0 ||
            ::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            throw failed(name, errno);
        // No system call has failed at this point, so errno holds no reason; EEXIST stands in as
        // one, since something else is there under that name.
        if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino || opened.st_uid != ::geteuid() ||
            !S_ISDIR(opened.st_mode))
            throw failed(name, EEXIST);
        TFileDescriptor parent = Duplicate(parentFd);
        if (!parent) throw failed(name, errno);
        return TOwnFolder(std::move(parent), parentShown, std::move(name), std::move(fd), opened.st_dev,
                          opened.st_ino);
    }
    // A hundred names were all taken; no single one is to blame, so the message shows the prefix.
    throw failed(prefix, EEXIST);
}

std::optional<TOwnFolder> TOwnFolder::Open(int parentFd, const std::string& parentShown,
                                           const std::string& name, std::string& why)
{
    const std::string shown = parentShown + "/" + name;
    // O_NOFOLLOW and O_DIRECTORY make the open itself refuse a link or a file, so there is no gap
    // between a check and the opening. O_NONBLOCK keeps it from waiting on something like a pipe.
    TFileDescriptor fd(
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd) {
        // Kept before fstatat, which may overwrite errno.
        const int error = errno;
        // The link is tested first because opening one with these flags can also end in ENOTDIR,
        // and it would then be reported as merely not a folder.
        if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            why = Format(_("{1} is a symbolic link; it is left alone"), {shown});
        else if (error == ENOTDIR)
            why = Format(_("{1} is not a folder; it is left alone"), {shown});
        else
            why = Format(_("cannot open {1}: {2}"), {shown, std::strerror(error)});
        return std::nullopt;
    }
    // Asks the descriptor and not the name, so owner, device and inode belong to the folder that
    // was opened.
    if (::fstat(fd.Get(), &st) != 0) {
        why = Format(_("cannot open {1}: {2}"), {shown, std::strerror(errno)});
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        why = Format(_("{1} belongs to another user; it is left alone"), {shown});
        return std::nullopt;
    }
    TFileDescriptor parent = Duplicate(parentFd);
    if (!parent) {
        why = Format(_("cannot open {1}: {2}"), {shown, std::strerror(errno)});
        return std::nullopt;
    }
    return TOwnFolder(std::move(parent), parentShown, name, std::move(fd), st.st_dev, st.st_ino);
}

int TOwnFolder::OpenPath(const std::string& path)
{
    // Without O_NOFOLLOW a link to a folder is followed, as the path is the user's own choice. The
    // caller gets a plain descriptor and has to close it. One opened with O_PATH below serves as a
    // starting point for openat and mkdirat but cannot itself be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    // A folder the user may make things in but not list is still one to hold.
    if (fd < 0 && errno == EACCES) return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// Describes a link itself and not its target. `kind` is left unset on false; pipes, sockets and
// devices count as Other.
bool TOwnFolder::KindOf(int fd, const std::string& name, TKind& kind)
{
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    kind = S_ISREG(st.st_mode)   ? TKind::Regular
           : S_ISLNK(st.st_mode) ? TKind::Link
           : S_ISDIR(st.st_mode) ? TKind::Folder
                                 : TKind::Other;
    return true;
}

std::string TOwnFolder::Shown() const
{
    return parentShown_ + "/" + name_;
}

// Returns at once instead of waiting for another holder. The lock belongs to the open folder, so
// it lasts until the descriptor is closed and needs no unlocking, even when the process dies.
bool TOwnFolder::Lock()
{
    return ::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0;
}

// Holding the folder open keeps its inode number from being given to another, so equal numbers
// mean the same folder. One moved away and replaced under the old name fails the comparison.
bool TOwnFolder::StillNamed() const
{
    struct stat st {};
    return ::fstatat(parent_.Get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           st.st_dev == device_ && st.st_ino == inode_;
}

// Works in three steps: list and check every entry, remove the files, then remove the name. With
// two files of the tool's and one foreign file, the check ends it and all three stay.
bool TOwnFolder::Remove(const std::function<bool(const std::string&)>& ours, std::string& why)
{
    std::vector<std::string> names;
    if (!Names(fd_.Get(), names)) {
        why = Format(_("cannot read {1}: {2}"), {Shown(), std::strerror(errno)});
        return false;
    }
    // Everything is looked at before anything goes: a folder that holds
    // something the tool would not have written is not the tool's to empty.
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd_.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            why = Format(_("cannot read {1}: {2}"), {Shown() + "/" + name, std::strerror(errno)});
            return false;
        }
        // `ours` is asked last, so it sees only names of regular files that belong to this user; a
        // subfolder or a link is refused without asking it.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || !ours(name)) {
            why =
                Format(_("{1} holds {2}, which this tool did not write; it is left alone"), {Shown(), name});
            return false;
        }
    }
    for (const std::string& name : names) {
        // An entry that has gone since the listing counts as removed. Without AT_REMOVEDIR the
        // call does not remove a folder that took a file's place.
        if (::unlinkat(fd_.Get(), name.c_str(), 0) != 0 && errno != ENOENT) {
            why = Format(_("cannot remove {1}: {2}"), {Shown() + "/" + name, std::strerror(errno)});
            return false;
        }
    }
    // The name goes only while it still is this folder; a folder that is not
    // empty is never removed, so nothing put there meanwhile goes with it.
    if (!StillNamed()) {
        why = Format(_("{1} is no longer the folder this tool made; it is left alone"), {Shown()});
        return false;
    }
    // Acts on the parent, since a folder's name is an entry there. The object still holds its
    // descriptors afterwards, but StillNamed() is then false.
    if (::unlinkat(parent_.Get(), name_.c_str(), AT_REMOVEDIR) != 0) {
        why = Format(_("cannot remove {1}: {2}"), {Shown(), std::strerror(errno)});
        return false;
    }
    return true;
}
