// The safety copy of a save that writes into a plan: beside the plan where
// its folder can hold it, with the plan's owner, group, mode and ACL, so that
// whoever opens the plan next finds it; else in the user's state folder. A
// copy holds the plan before the save and the plan the save writes, so that
// it is taken only for the very plan that save left half-written.

#include "uSafetyCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "uFileSteps.h"
#include "uTempName.h"

using namespace FileSteps;

namespace {

// One step down the state folder's path: `own` folders are the program's
// (made when missing, with `make`) and must be the user's; the others the
// user's or root's. Never a link.
int StepDown(TFileDescriptor& cur, const std::string& part, bool own, bool make)
{
    if (make && ::mkdirat(cur.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    TFileDescriptor next(::openat(cur.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return errno;
    struct stat st {};
    if (::fstat(next.Get(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != ::geteuid() && (own || st.st_uid != 0)) return EPERM;
    cur = std::move(next);
    return 0;
}

// The program's own folder in the freedesktop state folder ($XDG_STATE_HOME,
// else ~/.local/state): the folder that must exist already, and the folders
// below it that are the program's to make, its own one last.
struct TStateLocation {
    std::string Base;
    std::vector<std::string> Own;

    std::string Path() const
    {
        std::string path = Base;
        for (const std::string& part : Own) path += "/" + part;
        return path;
    }
};

TStateLocation ProgramState()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return {state, {"wakanto"}};
    const char* home = std::getenv("HOME");
    return {home != nullptr ? home : "", {".local", "state", "wakanto"}};
}

std::vector<std::string> Parts(const std::string& path)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at && path.compare(at, slash - at, ".") != 0) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

}  // namespace

// Named after the plan's path, not its device and inode: sshfs and other
// mounts number both anew when mounted again, as after a crash. A hash keeps
// the name short; the plan's own name says whose it is.
std::string SafetyCopy::StateName(const TPlanFileHandle& handle)
{
    std::string folder(4096, '\0');
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(handle.FolderFd)).c_str(), folder.data(), folder.size());
    folder.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return StateNameIn(folder + "/", handle.Name);
}

TFileResult SafetyCopy::OpenStateFolder(bool create, TFileDescriptor& folder, std::string& path,
                                        const std::string& leaf)
{
    TStateLocation location = ProgramState();
    if (!leaf.empty()) location.Own.push_back(leaf);
    path = location.Path();
    if (location.Base.empty() || location.Base[0] != '/') return Fail(TFileStatus::NotFound, ENOENT);

    TFileDescriptor cur(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!cur) return Fail(TFileStatus::CannotOpen, errno);
    for (const std::string& part : Parts(location.Base))
        if (const int error = StepDown(cur, part, false, false); error != 0)
            return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    for (const std::string& part : location.Own)
        if (const int error = StepDown(cur, part, true, create); error != 0)
            return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    folder = std::move(cur);
    return {};
}

bool SafetyCopy::Read(int folderFd, const std::string& name, std::string& content, std::int64_t& time)
{
    const TFileDescriptor fd(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size > 2 * MaxPlanSize + 64) return false;
    time = st.st_mtim.tv_sec;
    return ReadWhole(fd.Get(), st.st_size, content);
}

void SafetyCopy::RemoveLeftovers(int folderFd, const std::string& name)
{
    TFileDescriptor fd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return;
    DIR* dir = ::fdopendir(fd.Get());
    if (dir == nullptr) return;
    fd.Release();  // the listing owns it now
    const std::string prefix = TempName::Prefix(name);
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view(entry->d_name).starts_with(prefix)) found.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& leftover : found) ::unlinkat(folderFd, leftover.c_str(), 0);
}

std::string TKWTools::BackupFolder()
{
    return ProgramState().Path() + "/" + SafetyCopy::StateLeaf;
}

TFileResult TKWTools::PutCopyBeside(const TPlanFileHandle& handle, int planFd, const std::string& name,
                                    const std::string& content)
{
    struct stat like {};
    if (::fstat(planFd, &like) != 0) return Fail(TFileStatus::CannotCopy, errno);
    TTempFile temp;
    if (TFileResult made = MakeTempFile(handle.FolderFd, name, temp); !made) return made;
    const int fd = temp.Fd.Get();
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return Fail(TFileStatus::CannotCopy, errno);
    // The plan's owner and group as far as this user may give them, and
    // never more open than the plan.
    [[maybe_unused]] const bool owned =
        mine.st_uid == like.st_uid || ::fchown(fd, like.st_uid, static_cast<gid_t>(-1)) == 0;
    const bool grouped = mine.st_gid == like.st_gid || ::fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0;
    const mode_t mode = like.st_mode & (grouped ? 0777 : 0707);
    if (!StripAttributes(planFd, fd)) return Fail(TFileStatus::CannotCopy, errno);
    // A mount that lets none but its owner change a mode (sshfs) leaves the
    // copy as private as it was made.
    if (::fchmod(fd, mode) != 0 && (errno != EPERM || (mine.st_mode & 0077) != 0))
        return Fail(TFileStatus::CannotCopy, errno);
    if (grouped && !CopyAttributes(planFd, fd)) return Fail(TFileStatus::CannotCopy, errno);
    if (TFileResult written = WriteTempFile(temp, content); !written) return written;
    if (TFileResult named = NameTempFile(temp, handle.FolderFd); !named) return named;
    if (RenameFile(handle.FolderFd, temp.Name, name) != 0) return Fail(TFileStatus::CannotCopy, errno);
    temp.Named = false;
    SyncFolder(handle.FolderFd);
    return {};
}

TFileResult TKWTools::PutSafetyCopy(const TPlanFileHandle& handle, int planFd, const std::string& content,
                                    TFileDescriptor& folder, std::string& name)
{
    name = SafetyCopy::BesideName(handle.Name);
    if (PutCopyBeside(handle, planFd, name, content)) {
        folder.Reset(::fcntl(handle.FolderFd, F_DUPFD_CLOEXEC, 0));
        if (folder) return {};
        ::unlinkat(handle.FolderFd, name.c_str(), 0);
    }
    // The plan's folder cannot hold it: the user's own state folder.
    std::string path;
    if (TFileResult opened = SafetyCopy::OpenStateFolder(true, folder, path); !opened)
        return Fail(TFileStatus::CannotCopy, opened.Error, path);
    name = SafetyCopy::StateName(handle);
    if (TFileResult put = PutNewFile(folder.Get(), name, content, 0600, true); !put)
        return Fail(TFileStatus::CannotCopy, put.Error, path);
    return {};
}
