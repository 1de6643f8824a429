/*
 * Builds a full path for the name, in the held folder or beside the plan, then opens it and reads
 * it whole. Type and size are judged on the open file, before any byte is read.
 */
#include "uFileBeside.h"

#include <cerrno>

#include "uWinFile.h"

using namespace WinFile;

TBesideRead ReadFileBeside(int folderFd, const std::string& planPath, const std::string& name, std::size_t most,
                           std::string& bytes)
{
    // Checked before the name is joined into a path below.
    if (!IsPlainName(name)) return TBesideRead::Unreadable;
    std::wstring path;
    if (folderFd >= 0) {
        path = PathIn(folderFd, name);
    } else {
        // Either slash may come last, and it is kept: "plans\a" with the name "b" gives "plans\b".
        const std::size_t slash = planPath.find_last_of("/\\");
        path = LongPath(slash == std::string::npos ? name : planPath.substr(0, slash + 1) + name);
    }
    const TFileDescriptor file(OpenFile(path, GENERIC_READ, OPEN_EXISTING));
    if (!file) return errno == ENOENT ? TBesideRead::Missing : TBesideRead::Unreadable;
    TFileInfo info;
    if (!Describe(file.Get(), info) || !info.IsDisk || IsLink(info) || IsFolder(info) || info.Size < 0 ||
        static_cast<std::uint64_t>(info.Size) > most)
        return TBesideRead::Unreadable;
    // At most the size it had when opened: Windows has no fifo to grow forever.
    if (!ReadWhole(file.Get(), info.Size, bytes)) return TBesideRead::Unreadable;
    return TBesideRead::Read;
}
