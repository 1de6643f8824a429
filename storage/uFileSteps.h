#pragma once
// Pieces the units of TKWTools share: opening and replacing plans, and the
// plain atomic write. Not for use outside storage/.

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "uFileDescriptor.h"
#include "uKWTools.h"

// A file being written before it is put in place: unnamed (O_TMPFILE) until
// linked in, or named from the start where the file system has no unnamed
// files. Whatever has not been put in place goes with it.
struct TKWTools::TTempFile {
    TFileDescriptor Fd;
    std::string Name;    // its name in the folder, once it has one
    bool Named = false;  // made with a name, or linked in
    int FolderFd = -1;

    ~TTempFile()
    {
        Fd.Reset();  // closed before it is unlinked: sshfs hides an open file it is asked to remove
        if (Named) ::unlinkat(FolderFd, Name.c_str(), 0);
    }
};

namespace FileSteps {

// Plans are read and written 64 KiB at a time.
inline constexpr std::size_t PlanChunk = 64 * 1024;

inline TFileResult Fail(TFileStatus status, int error = 0, std::string detail = {})
{
    return {status, error, std::move(detail)};
}

inline std::int64_t Nanoseconds(const timespec& t)
{
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

mode_t CurrentUmask();

// Reads at most `size` bytes from the start of `fd`; false (and errno) on a read error.
bool ReadWhole(int fd, off_t size, std::string& bytes);

// Flushes the folder's entries, after a name in it has changed. Best effort:
// the change itself has already been made.
void SyncFolder(int folderFd);

// A name of an entry in a folder, never a path: not empty, no slash, not . or ..
inline bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Walks `path` one name at a time from the root or the working folder,
// following only symbolic links that belong to the caller or to root. Ends
// with the plan's folder open (O_PATH) and its name in it; the name itself
// may not exist. Without `followLast` a link at the end is the name itself.
TFileResult FindPlan(const std::string& path, int& folderFd, std::string& name, bool followLast = true);

// Keeps the identity and stamp of `st` as the plan's own.
void Remember(TPlanFileHandle& handle, const struct stat& st);

// Takes the plan's lock on `fd`: a write lock of its own open file, so it
// needs `fd` open for writing. A reader's read lock keeps nobody out unless
// `pastAReader` is false: then it is not taken either. -1 and errno (EAGAIN
// when another program holds it).
int LockFile(int fd, bool pastAReader = true);
// Who else holds a lock on the file open as `fd`, without taking one: the one
// answer the program and the tool both go by. Asked before `fd` takes a lock
// of its own.
TPlanHolder HolderOf(int fd);

// Copies the extended attributes of `from` (an access ACL is one) to `to`.
bool CopyAttributes(int from, int to);
// Removes from `to` the extended attributes that `from` has not: a file made
// in a folder with a default ACL carries that ACL, which is not the plan's.
bool StripAttributes(int from, int to);

}  // namespace FileSteps
