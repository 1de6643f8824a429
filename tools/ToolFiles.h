#pragma once
// The few file calls the tool makes by a path the user gave (a staff list,
// a key, a passphrase file, a name that must be new), one unit per system:
// on Windows paths are UTF-8 turned into UTF-16, never the ANSI code page.

#include <cstdint>
#include <string>

#include "uFileDescriptor.h"

namespace ToolFiles {

// Opened to be read; empty (and errno) when it cannot be.
TFileDescriptor OpenToRead(const std::string& path);

struct TKind {
    bool Folder = false;
    bool Regular = false;  // a file on a disk: not a pipe, device or console
    std::int64_t Size = 0;
    // Whether anyone but its owner (and the system) may read it: group or
    // others on POSIX, an entry of the security descriptor on Windows.
    bool OthersMayRead = false;
};
// What the open `fd` is; false (and errno) when it cannot be told.
bool Describe(int fd, TKind& kind);

// Whether anything, a dangling link too, has this name.
bool NameTaken(const std::string& path);

// The file's identity (device and inode, or volume and index), following
// links; false when it cannot be had.
bool Identity(const std::string& path, std::uint64_t& device, std::uint64_t& inode);

// Reads the rest of `fd` into `bytes`, at most `most` bytes and one past
// them (so a caller sees a file over its limit); false (and errno) on error.
bool ReadUpTo(int fd, std::size_t most, std::string& bytes);

// Asks for room for `files` more open descriptors than the usual few (seal
// keeps every plan open until all are sealed). Windows' C runtime has a
// fixed limit, which a file too many meets as "too many open files".
void RoomForOpenFiles(std::size_t files);

// Binds the message catalogue of `domain`: share/locale beside the program,
// else ../share/locale (which also serves the build tree), else where it is
// installed.
void BindCatalogue(const char* domain);

}  // namespace ToolFiles
