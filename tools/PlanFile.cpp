#include "PlanFile.h"

#include <cstring>
#include <sys/stat.h>

#include "ToolError.h"
#include "uPlanCipher.h"

namespace {

TToolError ExistsError(const std::string& path)
{
    return TToolError::Failure(path + " already exists; give --force to replace it");
}

// One line for a failed read or write, from the cause the storage gave.
TToolError FileError(const std::string& what, const std::string& path, const TFileResult& result)
{
    const std::string head = what + " " + path + ": ";
    switch (result.Status) {
    case TFileStatus::Exists:
        return ExistsError(path);
    case TFileStatus::NotRegular:
        return TToolError::Failure(head + "not a regular file");
    case TFileStatus::TooLarge:
        return TToolError::Failure(head + "larger than " + std::to_string(MaxPlanSize / (1024 * 1024)) +
                                   " MiB, too large for a plan");
    case TFileStatus::UnsafeLink:
        return TToolError::Failure(head + "the symbolic link " + result.Detail +
                                   " belongs to another user; it is not followed");
    case TFileStatus::Locked:
        return TToolError::Failure(head + "the plan is open in wakanto");
    default:
        return TToolError::Failure(head + (result.Error != 0 ? std::strerror(result.Error) : "failed"));
    }
}

}  // namespace

std::string TPlanFile::ReadBytes(const std::string& path)
{
    TPlanFileHandle handle;
    std::string bytes;
    const TFileResult read = TKWTools().OpenPlan(path, {false, false}, handle, bytes);
    if (!read) throw FileError("cannot read", path, read);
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
    TKWTools tools;
    TFileResult written;
    if (force) {
        // Opened and locked like the program does: a plan open there is not replaced.
        TPlanFileHandle handle;
        std::string old;
        written = tools.OpenPlan(path, {}, handle, old);
        if (written)
            written = tools.ReplacePlan(handle, bytes, TSaveMode::Overwrite);
        else if (written.Status == TFileStatus::NotFound)
            written = tools.CreatePlan(path, bytes, mode);
    } else {
        written = tools.CreatePlan(path, bytes, mode);
    }
    if (!written) throw FileError("cannot write", path, written);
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
