// Replacing an opened plan (examine its name, choose the way, carry it out)
// and creating a new one, with the safety copy an in-place write keeps.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "uFileSteps.h"
#include "uKWTools.h"
#include "uSafetyCopy.h"
#include "uSaveChoice.h"

using namespace FileSteps;

// The new file of a rename, or why it was refused before anything was touched.
struct TKWTools::TNewPlanFile {
    TFileResult Result;
    bool Refused = false;
};

namespace {

bool SameFile(const TPlanFileHandle& handle, const struct stat& st)
{
    return st.st_dev == handle.Device && st.st_ino == handle.Inode;
}

bool SameStamp(const TPlanFileHandle& handle, const struct stat& st)
{
    return st.st_size == handle.Size && Nanoseconds(st.st_mtim) == handle.Modified &&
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

bool IsMyGroup(gid_t gid)
{
    if (gid == ::getegid()) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(0, n), gid) != groups.begin() + std::max(0, n);
}

}  // namespace

bool FileSteps::CopyAttributes(int from, int to)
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

namespace {

// The names of the extended attributes of `fd`, each ended by a zero byte;
// false when they cannot be listed, though the file system keeps some.
bool AttributeNames(int fd, std::string& names)
{
    names.clear();
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(size));
    size = ::flistxattr(fd, names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
    return true;
}

}  // namespace

bool FileSteps::StripAttributes(int from, int to)
{
    std::string theirs, mine;
    if (!AttributeNames(from, theirs) || !AttributeNames(to, mine)) return false;
    for (std::size_t at = 0; at < mine.size(); at = mine.find('\0', at) + 1) {
        const std::string name = mine.c_str() + at;
        if (name.starts_with("security.")) continue;  // the system's own labels
        if ((std::string(1, '\0') + theirs).find('\0' + name + '\0') != std::string::npos) continue;
        if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

namespace {

// Looks at what the plan's name holds now, against what was loaded. A regular
// file there is opened afresh into `atName`: on sshfs that is what fetches
// its attributes from the server rather than from a cache, and an in-place
// write must go into the file now at the name, not into one the server has
// since unlinked.
TSaveFacts ExamineName(const TPlanFileHandle& handle, TSaveMode mode, TFileDescriptor& atName)
{
    TSaveFacts facts;
    facts.Mode = mode;
    facts.Open = handle.IsOpen();
    facts.Writable = handle.Writable;
    if (!facts.Open || !facts.Writable) return facts;

    struct stat now {};
    int error = ::fstatat(handle.FolderFd, handle.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (error == 0 && S_ISREG(now.st_mode)) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        atName.Reset(::openat(handle.FolderFd, handle.Name.c_str(), O_RDWR | flags));
        facts.WritableNow = static_cast<bool>(atName);
        if (!atName && (errno == EACCES || errno == EPERM))  // enough to copy its attributes
            atName.Reset(::openat(handle.FolderFd, handle.Name.c_str(), O_RDONLY | flags));
        if (!atName) {
            error = errno;
        } else if (::fstat(atName.Get(), &now) != 0) {
            error = errno;
            atName.Reset();
        }
    }
    if (error == ENOENT) {
        facts.AtName = TAtName::Nothing;
    } else if (error == ELOOP || (error == 0 && S_ISLNK(now.st_mode))) {
        facts.AtName = TAtName::Link;
    } else if (error != 0) {
        facts.AtName = TAtName::Unreadable;
        facts.Error = error;
    } else if (!S_ISREG(now.st_mode)) {
        facts.AtName = TAtName::NotRegular;
    }
    if (facts.AtName != TAtName::Regular) {
        atName.Reset();
        return facts;
    }

    facts.SameFile = SameFile(handle, now);
    facts.SameStamp = SameStamp(handle, now);
    // Another program is known by what it wrote: a new mode, owner or times
    // alone (chmod, touch, a backup tool) leave the plan as it was loaded.
    // Only a file of the loaded size is read, so a huge one costs nothing.
    if (mode == TSaveMode::IfUnchanged && facts.SameFile) {
        std::string bytesNow;
        if (static_cast<std::size_t>(now.st_size) != handle.Bytes.size()) facts.SameBytes = false;
        else if (!ReadWhole(atName.Get(), now.st_size, bytesNow)) facts.ReadError = errno;
        else facts.SameBytes = bytesNow == handle.Bytes;
    }
    facts.OneName = now.st_nlink == 1;
    facts.ShowsAttributes = ShowsLinksAndAttributes(atName.Get());
    facts.MayOwn = ::geteuid() == 0 || (now.st_uid == ::geteuid() && IsMyGroup(now.st_gid));
    return facts;
}

// The loaded plan has left its name (moved away, or a link put there). sshfs
// will not put a file over a name it still shows for a file open here, so the
// loaded one is let go; the new one is locked once it is in place.
// Removes what killed saves of this plan left: temporary files beside the
// plan and in the state folder. Called with the plan's lock held, so no save
// of it can be running.
void RemoveSaveLeftovers(const TPlanFileHandle& handle)
{
    SafetyCopy::RemoveLeftovers(handle.FolderFd, handle.Name);
    SafetyCopy::RemoveLeftovers(handle.FolderFd, SafetyCopy::BesideName(handle.Name));
    TFileDescriptor state;
    std::string path;
    if (SafetyCopy::OpenStateFolder(false, state, path))
        SafetyCopy::RemoveLeftovers(state.Get(), SafetyCopy::StateName(handle));
}

void LetGoOfLoadedPlan(TPlanFileHandle& handle)
{
    TFileDescriptor(std::exchange(handle.Fd, -1)).Reset();
}

// After a save: the file at the plan's name is the plan now, locked like the
// old one and remembered as saved.
void TakeUpSavedPlan(TPlanFileHandle& handle, const std::string& bytes)
{
    // A safety copy that a killed save of this plan left has served its turn.
    ::unlinkat(handle.FolderFd, SafetyCopy::BesideName(handle.Name).c_str(), 0);
    TFileDescriptor state;
    std::string path;
    if (SafetyCopy::OpenStateFolder(false, state, path))
        ::unlinkat(state.Get(), SafetyCopy::StateName(handle).c_str(), 0);

    struct stat now {};
    if (::fstatat(handle.FolderFd, handle.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !SameFile(handle, now)) {
        // The plan is now another file: ours, and locked like the old one.
        const int fd = ::openat(handle.FolderFd, handle.Name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            if (handle.Locked) LockFile(fd);
            TFileDescriptor(std::exchange(handle.Fd, fd)).Reset();
        }
    }
    if (::fstat(handle.Fd, &now) == 0) Remember(handle, now);
    handle.Bytes = bytes;
}

}  // namespace

TFileResult TKWTools::ReplacePlan(TPlanFileHandle& handle, const std::string& bytes, TSaveMode mode)
{
    TFileDescriptor atName;  // the regular file at the plan's name now, if any
    TSaveFacts facts = ExamineName(handle, mode, atName);
    TSaveChoice choice = ChooseSaveWay(facts);
    if (choice.Way == TSaveWay::Refuse) return choice.Reason;

    RemoveSaveLeftovers(handle);
    TFileResult result;
    if (choice.Way == TSaveWay::ReplaceByRename) {
        TTempFile temp;
        // With no file at the name, or another than the loaded one, the new
        // one gets the loaded plan's attributes.
        const bool asLoaded = facts.SameFile && (facts.ShowsAttributes || facts.SameStamp);
        const TNewPlanFile made = MakeNewPlanFile(handle, atName && asLoaded ? atName.Get() : handle.Fd, temp);
        if (made.Refused) {
            // Nothing has been touched: the way is chosen again, knowing that.
            facts.RenameRefused = made.Result;
            choice = ChooseSaveWay(facts);
        } else {
            result = made.Result ? ReplaceByRename(handle, temp, bytes, choice.LetGoOfLoaded) : made.Result;
        }
    }
    if (choice.Way == TSaveWay::CopyThenWriteInPlace) result = ReplaceInPlace(handle, atName.Get(), bytes);
    else if (choice.Way == TSaveWay::Refuse) result = choice.Reason;
    atName.Reset();
    if (!result) return result;

    TakeUpSavedPlan(handle, bytes);
    return {};
}

TKWTools::TNewPlanFile TKWTools::MakeNewPlanFile(const TPlanFileHandle& handle, int likeFd, TTempFile& temp)
{
    if (TFileResult made = MakeTempFile(handle.FolderFd, handle.Name, temp); !made) {
        // A folder the user may not write: the plan itself may still be written.
        return {made, made.Error == EACCES || made.Error == EPERM};
    }
    struct stat like {};
    if (likeFd >= 0 && ::fstat(likeFd, &like) == 0) {
        struct stat mine {};
        const bool owned =
            ::fstat(temp.Fd.Get(), &mine) == 0 && mine.st_uid == like.st_uid && mine.st_gid == like.st_gid;
        // Exactly the plan's own ACL: none that the folder's default gave the new file.
        const bool kept = (owned || ::fchown(temp.Fd.Get(), like.st_uid, like.st_gid) == 0) &&
                          StripAttributes(likeFd, temp.Fd.Get()) && ::fchmod(temp.Fd.Get(), like.st_mode & 07777) == 0 &&
                          CopyAttributes(likeFd, temp.Fd.Get());
        if (!kept) return {Fail(TFileStatus::CannotReplace, errno), true};
    } else if (::fchmod(temp.Fd.Get(), NewPlanMode & ~CurrentUmask()) != 0) {
        return {Fail(TFileStatus::CannotReplace, errno), false};
    }
    return {};
}

TFileResult TKWTools::ReplaceByRename(TPlanFileHandle& handle, TTempFile& temp, const std::string& bytes,
                                      bool letGoOfLoaded)
{
    if (TFileResult written = WriteTempFile(temp, bytes); !written) return written;
    if (TFileResult named = NameTempFile(temp, handle.FolderFd); !named) return named;
    if (letGoOfLoaded) LetGoOfLoadedPlan(handle);
    if (RenameFile(handle.FolderFd, temp.Name, handle.Name) != 0) return Fail(TFileStatus::CannotReplace, errno);
    temp.Named = false;
    SyncFolder(handle.FolderFd);
    return {};
}

TFileResult TKWTools::WriteAt(int fd, const std::string& bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) return Fail(TFileStatus::CannotWrite, errno);
    if (TFileResult written = WriteBlocks(fd, bytes, PlanChunk); !written) return written;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || SyncFile(fd) != 0)
        return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::ReplaceInPlace(const TPlanFileHandle& handle, int targetFd, const std::string& bytes)
{
    struct stat st {};
    std::string old;
    if (::fstat(targetFd, &st) != 0 || !ReadWhole(targetFd, st.st_size, old))
        return Fail(TFileStatus::CannotReplace, errno);

    // First a complete, flushed copy of the old plan, and of what is to be written.
    TFileDescriptor copyFolder;
    std::string copyName;
    if (TFileResult copied = PutSafetyCopy(handle, targetFd, SafetyCopy::Compose(old, bytes), copyFolder, copyName);
        !copied)
        return copied;

    TFileResult written = WriteAt(targetFd, bytes);
    // Where the new plan failed, the old one is put back; should that fail
    // too, the copy stays.
    if (written || WriteAt(targetFd, old)) ::unlinkat(copyFolder.Get(), copyName.c_str(), 0);
    return written;
}

TFileResult TKWTools::CreatePlan(const std::string& path, const std::string& bytes, unsigned mode)
{
    TPlanFileHandle handle;
    const TFileResult found = FindPlan(path, handle.FolderFd, handle.Name, false);
    if (found) return Fail(TFileStatus::Exists, EEXIST);
    if (found.Status != TFileStatus::NotFound || handle.FolderFd < 0) return found;
    return PutNewFile(handle.FolderFd, handle.Name, bytes, mode, false);
}

TFileResult TKWTools::CreatePlanAt(int folderFd, const std::string& name, const std::string& bytes, unsigned mode)
{
    if (!IsPlainName(name)) return Fail(TFileStatus::NotRegular, EINVAL);
    return PutNewFile(folderFd, name, bytes, mode, false);
}
