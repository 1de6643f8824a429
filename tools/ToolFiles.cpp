/*
 * The POSIX side of the tool's file calls, made directly on the system with paths passed as the
 * bytes they are. A caller opens a path, may ask what the descriptor is, and reads from that same
 * descriptor, so both answers concern one file even if the name is moved meanwhile. The remaining
 * functions look at names, raise the descriptor limit and find the message catalogue.
 */
#include "ToolFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <libintl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef WAKANTO_LOCALEDIR
#define WAKANTO_LOCALEDIR "/usr/share/locale"
#endif

namespace ToolFiles {

TFileDescriptor OpenToRead(const std::string& path)
{
    // O_NOCTTY keeps a terminal named as the path from becoming the controlling one.
    return TFileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
}

bool Describe(int fd, TKind& kind)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    kind.Folder = S_ISDIR(st.st_mode);
    kind.Regular = S_ISREG(st.st_mode);
    kind.Size = st.st_size;
    // Any permission bit for group or others counts: 0600 gives false, 0640 and 0610 give true.
    kind.OthersMayRead = (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    return true;
}

bool NameTaken(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool Identity(const std::string& path, std::uint64_t& device, std::uint64_t& inode)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

bool ReadUpTo(int fd, std::size_t most, std::string& bytes)
{
    // Straight into the string, with no buffer of its own to wipe after a secret.
    for (;;) {
        const std::size_t have = bytes.size();
        // Grows by a whole chunk, then shrinks to what arrived, so a failed or interrupted read
        // leaves no padding behind.
        bytes.resize(have + 64 * 1024);
        const ssize_t n = ::read(fd, bytes.data() + have, 64 * 1024);
        bytes.resize(have + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // The limit is checked after each chunk, so `bytes` can pass `most` by up to 64 KiB; a
        // caller tells by size() > most.
        if (n == 0 || bytes.size() > most) return true;
    }
}

void RoomForOpenFiles(std::size_t files)
{
    rlimit limit {};
    const rlim_t needed = static_cast<rlim_t>(files) + 64;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= needed) return;
    // For 1000 files 1064 are wanted; a hard limit of 1050 gives 1050.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void BindCatalogue(const char* domain)
{
    std::string folder = WAKANTO_LOCALEDIR;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink writes no terminating zero, so its length is used.
        const std::string program(self, static_cast<std::size_t>(n));
        const std::string beside = program.substr(0, program.rfind('/') + 1);
        for (const char* below : {"share/locale", "../share/locale"}) {
            struct stat st {};
            if (::stat((beside + below).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                folder = beside + below;
                break;
            }
        }
    }
    ::bindtextdomain(domain, folder.c_str());
}

}  // namespace ToolFiles
