#include "Staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

#include "PlanFile.h"
#include "ToolError.h"
#include "Translate.h"

namespace {

constexpr const char* AccessAcl = "system.posix_acl_access";
constexpr const char* DefaultAcl = "system.posix_acl_default";

// An extended attribute of `fd`: nothing where it has none or the file system
// keeps none; false (and errno) when it cannot be read.
bool ReadAttribute(int fd, const char* name, std::optional<std::string>& value)
{
    value.reset();
    const ssize_t length = ::fgetxattr(fd, name, nullptr, 0);
    if (length < 0) return errno == ENODATA || errno == ENOTSUP;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    const ssize_t got = ::fgetxattr(fd, name, bytes.data(), bytes.size());
    if (got < 0) return false;
    bytes.resize(static_cast<std::size_t>(got));
    value = std::move(bytes);
    return true;
}

// Gives `fd` the attribute `value`, or none; false (and errno) on failure.
bool WriteAttribute(int fd, const char* name, const std::optional<std::string>& value)
{
    if (value) return ::fsetxattr(fd, name, value->data(), value->size(), 0) == 0;
    return ::fremovexattr(fd, name) == 0 || errno == ENODATA || errno == ENOTSUP;
}

mode_t Umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

TStaging::TStaging(std::string dir, std::ostream& err) : dir_(std::move(dir)), err_(err)
{
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    const auto slash = dir_.find_last_of('/');
    parent_ = slash == std::string::npos ? "." : slash == 0 ? "/" : dir_.substr(0, slash);
    base_.assign(dir_, slash == std::string::npos ? 0 : slash + 1);
    // Appended piece by piece: GCC 12 at -O2 warns falsely (-Wrestrict) on "." + std::string&&.
    prefix_.assign(1, '.');
    prefix_.append(base_).append(".new-batch-");
}

void TStaging::Start()
{
    if (base_ == "." || base_ == ".." || base_ == "/") Fail(EINVAL);
    parentFd_.Reset(::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd_ && errno == EACCES)
        parentFd_.Reset(::open(parent_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd_) Fail(errno);

    struct stat st {};
    if (::fstatat(parentFd_.Get(), base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link is not a folder to fill: it is refused as a file would be.
        if (!S_ISDIR(st.st_mode)) Fail(EEXIST);
        const TFileDescriptor there(
            ::openat(parentFd_.Get(), base_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        std::vector<std::string> names;
        if (!there || !TOwnFolder::Names(there.Get(), names) || !names.empty())
            throw TToolError::Failure(Format(_("{1} is not empty; give a new or an empty folder"), {dir_}));
        if (::fstat(there.Get(), &st) != 0) Fail(errno);
        wanted_.Existing = true;
        wanted_.Mode = st.st_mode & 07777;
        wanted_.Group = st.st_gid;
        if (!ReadAttribute(there.Get(), AccessAcl, wanted_.AccessAcl) ||
            !ReadAttribute(there.Get(), DefaultAcl, wanted_.DefaultAcl))
            Fail(errno);
    } else if (errno != ENOENT) {
        Fail(errno);
    }

    RemoveLeftovers();
    staging_ = TOwnFolder::Make(parentFd_.Get(), parent_, prefix_, 0700);
    // Held while the batch is made: a later run takes a folder whose lock it
    // can take for a killed run's leftover. Without locks (some network file
    // systems) no run takes another's folder for a leftover.
    staging_->Lock();
    const int fd = staging_->Fd();
    if (::fstat(fd, &st) != 0) Fail(errno);
    if (wanted_.Existing) {
        if (st.st_gid != wanted_.Group && ::fchown(fd, static_cast<uid_t>(-1), wanted_.Group) != 0)
            throw TToolError::Failure(
                Format(_("cannot keep the group of {1}: {2}"), {dir_, std::strerror(errno)}));
        // Setgid now, so that the files made in it take DIR's group.
        if ((wanted_.Mode & S_ISGID) != 0 && ::fchmod(fd, 0700 | S_ISGID) != 0) Fail(errno);
        if (!WriteAttribute(fd, DefaultAcl, wanted_.DefaultAcl)) Fail(errno);
    } else {
        // The group, setgid and default ACL a new folder takes from its parent,
        // as mkdir gives them.
        wanted_.Mode = st.st_mode & S_ISGID;
        wanted_.Group = st.st_gid;
        if (!ReadAttribute(fd, DefaultAcl, wanted_.DefaultAcl)) Fail(errno);
        // mkdir with 0777 makes the default ACL the folder's access ACL too.
        wanted_.AccessAcl = wanted_.DefaultAcl;
    }
}

void TStaging::WritePrivate(const std::string& name, const std::string& bytes) const
{
    TPlanFile::WriteOtherAt(Fd(), name, Shown(name), bytes, 0600);
    // Made in a folder with a default ACL, the file carries its entries,
    // shut only by the mask: they go, so that no chmod opens them.
    const TFileDescriptor file(::openat(Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file || !WriteAttribute(file.Get(), AccessAcl, std::nullopt))
        throw TToolError::Failure(Format(_("cannot write {1}: {2}"), {Shown(name), std::strerror(errno)}));
}

void TStaging::Finish()
{
    const int fd = staging_->Fd();
    mode_t mode = wanted_.Mode;
    if (!WriteAttribute(fd, AccessAcl, wanted_.AccessAcl)) Fail(errno);
    if (!wanted_.Existing) {
        struct stat st {};
        if (wanted_.AccessAcl && ::fstat(fd, &st) != 0) Fail(errno);
        mode |= wanted_.AccessAcl ? st.st_mode & 0777 : 0777 & ~Umask();
    }
    // Last, so that setting the ACL has not taken setgid away.
    if (::fchmod(fd, mode) != 0) Fail(errno);
    if (!staging_->StillNamed())
        throw TToolError::Failure(
            Format(_("{1} was replaced while the batch was made; nothing was put at {2}"),
                   {staging_->Shown(), dir_}));
    if (::renameat(parentFd_.Get(), staging_->Name().c_str(), parentFd_.Get(), base_.c_str()) != 0)
        Fail(errno);
    struct stat made {
    }, there{};
    if (::fstat(fd, &made) != 0 ||
        ::fstatat(parentFd_.Get(), base_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        made.st_dev != there.st_dev || made.st_ino != there.st_ino) {
        // Swapped between the look and the rename: what now is at DIR is not
        // the batch, and the batch goes.
        throw TToolError::Failure(
            Format(_("{1} was replaced while the batch was made; nothing was put at {2}"),
                   {staging_->Shown(), dir_}));
    }
    staging_.reset();
}
