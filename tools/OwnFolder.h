#pragma once
// A folder the tool makes for its own work (new-batch's staging folder, the
// report's scratch folder), held by a descriptor from the moment it is made:
// everything in it is written and removed through that descriptor, never by
// a path a colleague could swap for a link.
//
//   TOwnFolder folder = TOwnFolder::Make(parentFd, "/shared", ".plans.new-batch-");
//   ... openat(folder.Fd(), "file", ...) ...
//   folder.Remove(looksOurs, err);

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "uFileDescriptor.h"

class TOwnFolder {
public:
    // Makes `prefix` followed by six random letters and digits in the folder
    // held by `parentFd` (shown as `parentShown`), with `mode` less the umask,
    // and opens it without following a link, checked by device and inode
    // against what was made and its owner. Throws TToolError.
    static TOwnFolder Make(int parentFd, const std::string& parentShown, const std::string& prefix,
                           mode_t mode);

    // Opens the entry `name` of the folder held by `parentFd` as a folder of
    // this user's own: nothing when it is a link, not a folder or another
    // user's, and `why` says which.
    static std::optional<TOwnFolder> Open(int parentFd, const std::string& parentShown,
                                          const std::string& name, std::string& why);

    // The names in the folder held by `fd`, without . and ..; false (and
    // errno) when it cannot be read.
    static bool Names(int fd, std::vector<std::string>& names);

    // Whether `name` could be one that Make made from `prefix`.
    static bool IsMadeName(const std::string& name, const std::string& prefix);

    // Opens the folder at `path` as the user gave it, to list it or to make
    // folders in it; -1 and errno (ENOTDIR when it is something else).
    static int OpenPath(const std::string& path);

    // What an entry of a folder is, looked at without following it.
    enum class TKind { Regular, Link, Folder, Other };
    // False (and errno) when it cannot be looked at.
    static bool KindOf(int fd, const std::string& name, TKind& kind);

    // `name` in `folder` as the user sees it, with the system's separator.
    static std::string Join(const std::string& folder, const std::string& name);

#ifdef _WIN32
    // Opens `name` in the folder held by `folderFd` itself (never by a path
    // taken again), never following a reparse point, with the Windows rights
    // `access`; others may open it alike, and delete it when `shareDelete`.
    // -1 and errno.
    static int OpenEntry(int folderFd, const std::string& name, unsigned long access, bool shareDelete = true);

    // Deletes what `fd` holds once it is closed (a folder only while empty).
    // False and errno.
    static bool Delete(int fd);

    // Renames the folder held, by its handle, to `name` beside it, never over
    // anything. False and errno.
    bool Rename(const std::string& name);
#endif

    TOwnFolder(TOwnFolder&&) = default;
    TOwnFolder& operator=(TOwnFolder&&) = default;

    int Fd() const { return fd_.Get(); }
    int ParentFd() const { return parent_.Get(); }
    const std::string& Name() const { return name_; }
    // For messages: the parent as shown, and the name.
    std::string Shown() const;

    // Holds an exclusive lock on the folder while this runs, so that another
    // run can tell a live folder from a leftover. False where the file system
    // keeps no such locks or another process holds it.
    bool Lock();

    // Whether the name in the parent still is this folder (not a link or
    // anything else put in its place).
    bool StillNamed() const;

    // Empties the folder through its descriptor and removes its name, but
    // only when every entry is a regular file of this user for which
    // `ours(name)` is true; else leaves it all and says why in `why`. True
    // when the folder is gone.
    bool Remove(const std::function<bool(const std::string&)>& ours, std::string& why);

private:
    // Identity is 64-bit on both systems: ino_t is 16 bits under mingw, and a
    // Windows file is named by its volume serial and 64-bit index.
    TOwnFolder(TFileDescriptor parent, std::string parentShown, std::string name, TFileDescriptor fd,
               std::uint64_t device, std::uint64_t inode);

    // `prefix` followed by six random letters and digits.
    static std::string RandomName(const std::string& prefix);

    TFileDescriptor parent_;
    std::string parentShown_, name_;
    TFileDescriptor fd_;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
#ifdef _WIN32
    // A second handle with the right to delete, shared with nobody who wants
    // the same: Windows' lock on a folder.
    TFileDescriptor lock_;
#endif
};
