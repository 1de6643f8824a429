/*
 * Splits a path into its folder and last name, opens the folder, and hands the write on relative
 * to that descriptor.
 */
#include "uPlainFile.h"

#include <cerrno>
#include <fcntl.h>

#include "uFileSteps.h"

using namespace FileSteps;

TFileResult TKWTools::WriteFile(const std::string& path, const std::string& bytes, const TPlainWrite& how)
{
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return Fail(TFileStatus::NotRegular, EISDIR);
    // "a.csv" goes to ".", "/a.csv" to "/", and "out/a.csv" to "out"; without the case for slash
    // 0, the folder would be an empty string, which open refuses.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const TFileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        const int error = errno;
        return Fail(error == ENOENT || error == ENOTDIR ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    }
    return WriteFileIn(folderFd.Get(), name, bytes, how);
}

TFileResult TKWTools::WriteFileAt(int folderFd, const std::string& name, const std::string& bytes,
                                  const TPlainWrite& how)
{
    // No path is split here, so a name that IsPlainName turns down ends with EINVAL.
    if (!IsPlainName(name)) return Fail(TFileStatus::NotRegular, EINVAL);
    return PutNewFile(folderFd, name, bytes, how.Mode, how.Replace);
}
