/*
 * Moves plan files between disk and memory and turns the status that the storage layer returns
 * into a TToolError with a one-line translated message. Load brings the classic and the sealed
 * route to one outcome and then judges it in a single switch. Save writes back through the plan
 * object that Load filled, so a Load with Rewrite has to come first. The Write functions need no
 * such object and take finished text. Read and write failures meet in FileError, where the
 * caller's pattern names the operation and the status supplies the reason.
 */
#include "PlanFile.h"

#include <cstring>
#include <ostream>

#include "PlanSecrets.h"
#include "ToolError.h"
#include "ToolFiles.h"
#include "uPlainFile.h"
#include "Translate.h"

namespace {

// Shared by RefuseExisting, which looks before the work, and FileError, which reports the same
// clash found while writing, so both word it alike.
TToolError ExistsError(const std::string& path)
{
    return TToolError::Failure(Format(_("{1} already exists; give --force to replace it"), {path}));
}

// One line for a failed read or write, from the cause the storage gave;
// `what` is a translated pattern with the path as {1} and the reason as {2}.
TToolError FileError(const char* what, const std::string& path, const TFileResult& result)
{
    const auto failure = [&](const std::string& reason) { return TToolError::Failure(Format(what, {path, reason})); };
    switch (result.Status) {
    // `what` goes unused here: the message is a whole sentence with its own advice.
    case TFileStatus::Exists:
        return ExistsError(path);
    case TFileStatus::NotRegular:
        return failure(_("not a regular file"));
    case TFileStatus::TooLarge:
        // Integer division: a limit that is not a multiple of 1048576 bytes would be shown rounded
        // down.
        return failure(Format(_("larger than {1} MiB, too large for a plan"),
                              {std::to_string(MaxPlanSize / (1024 * 1024))}));
    case TFileStatus::UnsafeLink:
        return failure(Format(_("the symbolic link {1} belongs to another user; it is not followed"), {result.Detail}));
    case TFileStatus::Locked:
        return failure(_("the plan is open in wakanto"));
    case TFileStatus::Held:
        return failure(_("another program has the plan open (it holds a lock on it)"));
    case TFileStatus::CannotCopy:
        return failure(Format(_("cannot make its safety copy in {1}: {2}"),
                              {result.Detail, std::strerror(result.Error)}));
    // With an error number of 0 strerror would describe success, so a general word stands in for
    // it.
    default:
        return failure(result.Error != 0 ? std::strerror(result.Error) : _("failed"));
    }
}

}  // namespace

// `path` serves the messages alone; the file written is the one `plan` was loaded from.
void TPlanFile::Save(const std::string& path, TWorkingWithSingleXML& plan, const std::string& document)
{
    const TFileResult saved = plan.SaveDocument(document, TSaveMode::IfUnchanged);
    // Tested before the general failure because FileError has no wording of its own for a
    // conflict.
    if (saved.IsConflict())
        throw TToolError::Failure(Format(_("cannot write {1}: {2}"), {path, _("it was changed since it was read")}));
    if (!saved) throw FileError(_("cannot write {1}: {2}"), path, saved);
}

TPlanLoad TPlanFile::Load(const std::string& path, TWorkingWithSingleXML& plan, std::ostream& err, TPlanUse use,
                          TPlanSecrets* secrets)
{
    TPlanLoad load = plan.LoadFile(path, use == TPlanUse::Rewrite ? ReplaceWholePlan : InspectPlan);
    // Runs before the outcome is judged, so a readable unsealed file gets its warning even if it
    // then proves not to be a plan.
    if (load.File && !load.Sealed && secrets) secrets->NoteClassic(path);
    // Records that an attempt with `secrets` was made, not that it succeeded. It has to be kept
    // because `load` is overwritten next and may come back as NeedsSecret again.
    const bool unsealed = load.Outcome == TLoadOutcome::NeedsSecret && secrets;
    if (unsealed) load = secrets->Open(path, plan);
    // Every outcome worded here, once.
    switch (load.Outcome) {
    case TLoadOutcome::FileError:
        // Read it could be; written it could not.
        if (load.File.Status == TFileStatus::Locked || load.File.Status == TFileStatus::Held)
            throw FileError(_("cannot write {1}: {2}"), path, load.File);
        throw FileError(_("cannot read {1}: {2}"), path, load.File);
    // Reached without `secrets`, or after Open returned the same outcome. The throw must stay
    // ahead of the fallthrough, since the next case dereferences `secrets`.
    case TLoadOutcome::NeedsSecret:
        if (!unsealed)
            throw TToolError::Failure(
                Format(_("{1} is a sealed plan; this command does not read sealed plans"), {path}));
        [[fallthrough]];  // an empty password
    case TLoadOutcome::WrongSecret:
        throw TToolError::Failure(secrets->KeyFile()
                                      ? Format(_("{1} is not sealed for the key {2}"), {path, *secrets->KeyFile()})
                                      : Format(_("wrong password for {1}"), {path}));
    case TLoadOutcome::Unsupported:
        throw TToolError::Failure(Format(_("{1} is a sealed plan; this build cannot open it"), {path}));
    case TLoadOutcome::Damaged:
        throw TToolError::Failure(
            Format(_("{1} is damaged or was changed by someone without its password or key; nothing was read"),
                   {path}));
    case TLoadOutcome::NotAPlan:
        // Under ReadAnyDocument the load is returned with this outcome, and the caller has to look
        // at it.
        if (use != TPlanUse::ReadAnyDocument) throw TToolError::Failure(NotAPlanMessage(path));
        break;
    case TLoadOutcome::FromSafetyCopy:
        err << "wakanto-plan: "
            << Format(_("warning: the last save of {1} was cut short; read the plan as it was before that save, "
                        "from its safety copy"),
                      {path})
            << '\n';
        break;
    case TLoadOutcome::Ok:
        break;
    }
    // The throwing cases have left by now, so this is reached for Ok, a safety copy, or a document
    // accepted under ReadAnyDocument.
    plan.PlanData.FileName = path;
    return load;
}

void TPlanFile::Write(const std::string& path, const std::string& document, TExisting existing,
                      TPlanEnvelope* envelope)
{
    TKWTools tools;
    const TFileResult written = TOpenedPlan::Write(tools, path, document, existing, NewPlanMode, envelope);
    if (!written) throw FileError(_("cannot write {1}: {2}"), path, written);
}

void TPlanFile::WriteOther(const std::string& path, const std::string& bytes, TExisting existing, unsigned mode)
{
    const TFileResult written = WriteFileAtomically(path, bytes, {.Replace = existing == TExisting::Replace, .Mode = mode});
    if (!written) throw FileError(_("cannot write {1}: {2}"), path, written);
}

void TPlanFile::WriteAt(int folderFd, const std::string& name, const std::string& shown, const std::string& document,
                        TPlanEnvelope* envelope)
{
    TKWTools tools;
    const TFileResult written = TOpenedPlan::WriteAt(tools, folderFd, name, document, NewPlanMode, envelope);
    // Reports `shown`, because `name` means nothing to a reader without the folder behind the
    // descriptor.
    if (!written) throw FileError(_("cannot write {1}: {2}"), shown, written);
}

void TPlanFile::WriteOtherAt(int folderFd, const std::string& name, const std::string& shown, const std::string& bytes,
                             unsigned mode)
{
    const TFileResult written = TKWTools().WriteFileAt(folderFd, name, bytes, {false, mode});
    if (!written) throw FileError(_("cannot write {1}: {2}"), shown, written);
}

void TPlanFile::RefuseExisting(const std::string& path, TExisting existing)
{
    // An early look only: the name can still be taken afterwards, and then the write itself
    // reports it. With Replace the disk is not looked at here.
    if (existing == TExisting::Refuse && ToolFiles::NameTaken(path)) throw ExistsError(path);
}

std::string TPlanFile::NotAPlanMessage(const std::string& path)
{
    return Format(_("{1} is not a plan that can be opened: damaged or saved by another program"), {path});
}
