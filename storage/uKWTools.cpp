#include "uKWTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 1024;
constexpr std::size_t ReadChunk = 64 * 1024;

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

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path that a save must replace: the target of a symbolic link, so that
// the link stays a link.
std::string ResolveLinks(const std::string& fileName)
{
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
    char* real = ::realpath(fileName.c_str(), nullptr);
    if (real == nullptr) return fileName;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already succeeded
    ::close(fd);
}

}  // namespace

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
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only a regular file can be a plan: a device could be read forever.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    text.clear();
    if (st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    bool ok = true;
    char buffer[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

TReplaceResult TKWTools::WriteTempFile(const std::string& text, const std::string& folder, const struct stat* like,
                                       std::string& tempPath, unsigned newMode)
{
    tempPath = folder + "/.wakanto-XXXXXX";
    const int fd = CreateTempFile(tempPath);
    if (fd < 0) return TReplaceResult::CannotReplace;

    mode_t mode = 0;
    if (like != nullptr) {
        mode = like->st_mode & 07777;
        if (::geteuid() == 0) {
            // Keep the owner too when root saves someone else's plan.
            if (::fchown(fd, like->st_uid, like->st_gid) != 0) { /* best effort */ }
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = newMode & 0777 & ~mask;
    }

    bool written = ::fchmod(fd, mode) == 0;
    for (std::size_t pos = 0; pos < text.size() && written;) {
        const std::size_t n = std::min(ReadChunk, text.size() - pos);
        const long w = WriteBlock(fd, text.data() + pos, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) written = false;
        else pos += static_cast<std::size_t>(w);
    }
    if (written && SyncFile(fd) != 0) written = false;
    if (CloseFile(fd) != 0) written = false;
    if (!written) {
        ::unlink(tempPath.c_str());
        return TReplaceResult::CannotWrite;
    }
    return TReplaceResult::Replaced;
}

TReplaceResult TKWTools::ReplaceFileContent(const std::string& text, const std::string& fileName)
{
    const std::string target = ResolveLinks(fileName);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return TReplaceResult::CannotReplace;
    // A plan the user may not write is not replaced behind his back.
    if (exists && ::access(target.c_str(), W_OK) != 0) return TReplaceResult::CannotReplace;

    std::string tempPath;
    const TReplaceResult written = WriteTempFile(text, FolderOf(target), exists ? &old : nullptr, tempPath);
    if (written != TReplaceResult::Replaced) return written;
    if (RenameFile(tempPath, target) != 0) {
        ::unlink(tempPath.c_str());
        return TReplaceResult::CannotReplace;
    }
    SyncFolder(FolderOf(target));
    return TReplaceResult::Replaced;
}

TReplaceResult TKWTools::CreateFileContent(const std::string& text, const std::string& fileName, unsigned mode)
{
    // mkostemp makes the temporary file 0600, so it is never more open than
    // `mode` on the way.
    std::string tempPath;
    const TReplaceResult written = WriteTempFile(text, FolderOf(fileName), nullptr, tempPath, mode);
    if (written != TReplaceResult::Replaced) return written;
    // A hard link never replaces what is there, so the check and the creation
    // are one step: nothing that appeared meanwhile is overwritten.
    const int linked = ::link(tempPath.c_str(), fileName.c_str());
    const int linkError = errno;
    ::unlink(tempPath.c_str());
    if (linked != 0) {
        errno = linkError;
        return TReplaceResult::CannotReplace;
    }
    SyncFolder(FolderOf(fileName));
    return TReplaceResult::Replaced;
}

int TKWTools::CreateTempFile(std::string& pathTemplate)
{
    return ::mkostemp(pathTemplate.data(), O_CLOEXEC);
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

int TKWTools::RenameFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str());
}
