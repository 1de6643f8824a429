#include "PlanFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolError.h"
#include "uPlanCipher.h"

namespace {

TToolError SystemError(const std::string& what, const std::string& path, int error)
{
    return TToolError::Failure(what + " " + path + ": " + std::strerror(error));
}

TToolError ExistsError(const std::string& path)
{
    return TToolError::Failure(path + " already exists; give --force to replace it");
}

}  // namespace

std::string TPlanFile::ReadBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SystemError("cannot read", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw TToolError::Failure("cannot read " + path + ": not a regular file");
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw SystemError("cannot read", path, error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::string TPlanFile::Decipher(const std::string& path)
{
    return DecryptText(ReadBytes(path), PlanKey);
}

void TPlanFile::Load(const std::string& path, TWorkingWithSingleXML& plan)
{
    if (!plan.ParsePlan(Decipher(path))) throw TToolError::Failure(NotAPlanMessage(path));
    plan.PlanData.FileName = path;
}

void TPlanFile::Write(const std::string& path, const std::string& document, bool force)
{
    WriteBytes(path, EncryptText(document, PlanKey), force);
}

void TPlanFile::WriteBytes(const std::string& path, const std::string& bytes, bool force, unsigned mode)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw TToolError::Failure("cannot write " + path + ": not a regular file");
    TKWTools tools;
    const TReplaceResult result =
        force ? tools.ReplaceFileContent(bytes, path) : tools.CreateFileContent(bytes, path, mode);
    const int error = errno;
    switch (result) {
    case TReplaceResult::Replaced:
        return;
    case TReplaceResult::CannotReplace:
        if (!force && error == EEXIST)
            throw ExistsError(path);
        throw SystemError("cannot write", path, error);
    case TReplaceResult::CannotWrite:
        break;
    }
    throw SystemError("cannot write", path, error);
}

void TPlanFile::RefuseExisting(const std::string& path, bool force)
{
    struct stat st {};
    if (!force && ::lstat(path.c_str(), &st) == 0) throw ExistsError(path);
}

std::string TPlanFile::NotAPlanMessage(const std::string& path)
{
    return path + " does not decipher to a plan (damaged, not a plan file, or made by a build with other cipher constants)";
}
