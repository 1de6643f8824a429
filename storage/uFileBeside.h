#pragma once
// A small file that lies beside a plan (the team's load), read through the
// plan's folder handle: never through a link or reparse point, never from a
// fifo or device, never more than its reader expects.

#include <cstddef>
#include <string>

enum class TBesideRead {
    Read,
    Missing,     // no such name beside the plan
    Unreadable,  // a link, not a regular file, over `most` bytes, or a read error
};

// `name` in the folder held by `folderFd`, or where that is -1, in the folder
// of `planPath`. Reads one byte past what the file's size said, to see a file
// that grows while read.
TBesideRead ReadFileBeside(int folderFd, const std::string& planPath, const std::string& name, std::size_t most,
                           std::string& bytes);
