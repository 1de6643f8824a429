/*
 * Opens a name relative to a folder handle, checks what was opened and reads it into `bytes`. The
 * checks use the open descriptor, not the path, so a rename in between cannot swap in another
 * file. `bytes` holds the file only on Read; a failure midway leaves it partly filled.
 */
#include "uFileBeside.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>

#include "uFileDescriptor.h"

TBesideRead ReadFileBeside(int folderFd, const std::string& planPath, const std::string& name, std::size_t most,
                           std::string& bytes)
{
    TFileDescriptor ownFolder;
    if (folderFd < 0) {
        const std::size_t slash = planPath.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : planPath.substr(0, slash);
        ownFolder.Reset(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!ownFolder) return TBesideRead::Missing;
        folderFd = ownFolder.Get();
    }
    // O_NONBLOCK keeps the open of a fifo from waiting for a writer; fstat then turns it away.
    const TFileDescriptor file(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) return errno == ENOENT ? TBesideRead::Missing : TBesideRead::Unreadable;
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > most)
        return TBesideRead::Unreadable;
    const auto size = static_cast<std::size_t>(st.st_size);
    // For a size of 100 the buffer is 101: a 101st byte means the file grew and is refused, while
    // a shrunken file is cut to what came.
    bytes.assign(size + 1, '\0');
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return TBesideRead::Unreadable;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > size) return TBesideRead::Unreadable;
    bytes.resize(have);
    return TBesideRead::Read;
}
