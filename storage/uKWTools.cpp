#include "uKWTools.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "uFileSteps.h"
#include "uTempName.h"

using namespace FileSteps;

namespace {

// SaveTextToFile writes as the design has it, a kilobyte at a time.
constexpr std::size_t TextChunk = 1024;

// Whether files made in the folder take its default ACL rather than the umask.
bool HasDefaultAcl(int folderFd)
{
    const TFileDescriptor fd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fgetxattr(fd.Get(), "system.posix_acl_default", nullptr, 0) > 0;
}

}  // namespace

mode_t FileSteps::CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool FileSteps::ReadWhole(int fd, off_t size, std::string& bytes)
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

void FileSteps::SyncFolder(int folderFd)
{
    const TFileDescriptor fd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.Get());
}

bool TKWTools::SaveTextToFile(const std::string& text, const std::string& fileName)
{
    TFileDescriptor fd(::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) return false;
    const bool written = static_cast<bool>(WriteBlocks(fd.Get(), text, TextChunk));
    const bool closed = fd.Close();
    return written && closed;
}

int TKWTools::OpenUnnamedTempFile(int folderFd)
{
    return ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, TempFileMode);
}

int TKWTools::CreateTempFile(int folderFd, const std::string& name)
{
    return ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, TempFileMode);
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
    return TFileDescriptor(fd).Close() ? 0 : -1;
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

TFileResult TKWTools::WriteBlocks(int fd, std::string_view bytes, std::size_t chunk)
{
    while (!bytes.empty()) {
        const long w = WriteBlock(fd, bytes.data(), std::min(chunk, bytes.size()));
        if (w < 0 && errno == EINTR) continue;
        // A block that writes nothing would never end: the disk is as good as full.
        if (w <= 0) return Fail(TFileStatus::CannotWrite, w < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return {};
}

TFileResult TKWTools::MakeTempFile(int folderFd, const std::string& name, TTempFile& temp)
{
    temp.FolderFd = folderFd;
    temp.Name = TempName::Prefix(name) + TempName::RandomSuffix();
    int fd = OpenUnnamedTempFile(folderFd);
    int error = fd < 0 ? errno : 0;
    // Where the file system has no unnamed files, a named one; a killed save
    // of a plan leaves it behind and the next save of the plan removes it.
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            fd = CreateTempFile(folderFd, temp.Name);
            error = fd < 0 ? errno : 0;
            if (error != EEXIST) break;
            temp.Name = TempName::Prefix(name) + TempName::RandomSuffix();
        }
        temp.Named = fd >= 0;
    }
    if (fd < 0) return Fail(TFileStatus::CannotReplace, error);
    temp.Fd.Reset(fd);
    return {};
}

TFileResult TKWTools::WriteTempFile(TTempFile& temp, const std::string& bytes)
{
    if (TFileResult written = WriteBlocks(temp.Fd.Get(), bytes, PlanChunk); !written) return written;
    if (SyncFile(temp.Fd.Get()) != 0) return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::NameTempFile(TTempFile& temp, int folderFd)
{
    if (!temp.Named) {
        if (LinkTempFile(temp.Fd.Get(), folderFd, temp.Name) != 0) return Fail(TFileStatus::CannotReplace, errno);
        temp.Named = true;
    }
    if (CloseFile(temp.Fd.Release()) != 0) return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::PutNewFile(int folderFd, const std::string& name, const std::string& bytes, unsigned mode,
                                 bool replace)
{
    TTempFile temp;
    // Made with `mode`, so that a default ACL of the folder rules as for any
    // file made there; else the umask is taken off.
    TempFileMode = mode & 0777;
    const TFileResult made = MakeTempFile(folderFd, name, temp);
    TempFileMode = 0600;
    if (!made) return made;
    if (!HasDefaultAcl(folderFd) && ::fchmod(temp.Fd.Get(), mode & 0777 & ~CurrentUmask()) != 0)
        return Fail(TFileStatus::CannotReplace, errno);
    if (TFileResult written = WriteTempFile(temp, bytes); !written) return written;
    if (replace) {
        if (TFileResult named = NameTempFile(temp, folderFd); !named) return named;
        if (RenameFile(folderFd, temp.Name, name) != 0) {
            const int error = errno;
            return Fail(error == EISDIR ? TFileStatus::NotRegular : TFileStatus::CannotReplace, error);
        }
        temp.Named = false;
    } else {
        // A link never replaces what is there, so the check and the creation
        // are one step: nothing that appeared meanwhile is overwritten.
        const int linked = temp.Named ? ::linkat(folderFd, temp.Name.c_str(), folderFd, name.c_str(), 0)
                                      : LinkTempFile(temp.Fd.Get(), folderFd, name);
        if (linked != 0) {
            const int error = errno;
            return Fail(error == EEXIST ? TFileStatus::Exists : TFileStatus::CannotReplace, error);
        }
        if (CloseFile(temp.Fd.Release()) != 0) {
            const int error = errno;
            ::unlinkat(folderFd, name.c_str(), 0);
            return Fail(TFileStatus::CannotWrite, error);
        }
    }
    SyncFolder(folderFd);
    return {};
}
