#include "uSaveChoice.h"

#include <cerrno>

namespace {

TSaveChoice Refuse(TFileStatus status, int error = 0)
{
    return {TSaveWay::Refuse, {status, error, {}}, false};
}

}  // namespace

// A plan is saved in one of two ways.
//
// Replace by rename: the new plan is written to a new file in the plan's
// folder, flushed, and renamed over the plan's name. The old plan is never
// touched, and a crash leaves one or the other whole. But the new file is the
// saver's own, so this way is taken only where it can be given all the plan
// has: owner and group, mode, ACLs and other attributes, and no second name
// (a hard link would go on holding the old plan).
//
// Copy then write in place: a complete copy of the old plan is first written
// and flushed in the backup folder, then the plan itself is rewritten. The
// file keeps all it has; a crash half way leaves the copy to be found again.
//
// Otherwise the save is refused, and the reason says why: the plan is no
// longer as it was loaded and the user has not asked to overwrite it, or its
// name holds what cannot be saved over.
TSaveChoice ChooseSaveWay(const TSaveFacts& facts)
{
    if (!facts.Open) return Refuse(TFileStatus::Gone, ENOENT);
    if (!facts.Writable) return Refuse(TFileStatus::CannotReplace, EBADF);
    const bool asLoaded = facts.Mode == TSaveMode::IfUnchanged;
    switch (facts.AtName) {
    case TAtName::Nothing:
        if (asLoaded) return Refuse(TFileStatus::Gone, ENOENT);
        break;
    case TAtName::Link:
        if (asLoaded) return Refuse(TFileStatus::Link);
        break;  // the link itself is replaced, never followed
    case TAtName::Unreadable:
        return Refuse(TFileStatus::CannotReplace, facts.Error);
    case TAtName::NotRegular:
        return Refuse(asLoaded ? TFileStatus::Replaced : TFileStatus::CannotReplace, EISDIR);
    case TAtName::Regular:
        // Another file at the name is never written into: the name is
        // replaced. Where files are numbered by their path (sshfs), a file
        // changed since loading may be another one.
        if (!asLoaded && (!facts.SameFile || (!facts.ShowsAttributes && !facts.SameStamp))) {
            if (facts.RenameRefused) return {TSaveWay::Refuse, *facts.RenameRefused, false};
            return {TSaveWay::ReplaceByRename, {}, false};
        }
        if (!asLoaded) break;
        if (!facts.SameFile) return Refuse(TFileStatus::Replaced);
        if (facts.ReadError != 0) return Refuse(TFileStatus::CannotReplace, facts.ReadError);
        if (!facts.SameBytes) return Refuse(TFileStatus::Changed);
        break;
    }

    if (facts.AtName != TAtName::Regular) {
        // No file there to write into: the new file gets the loaded plan's attributes.
        if (facts.RenameRefused) return {TSaveWay::Refuse, *facts.RenameRefused, false};
        return {TSaveWay::ReplaceByRename, {}, true};
    }
    if (!facts.RenameRefused && facts.OneName && facts.ShowsAttributes && facts.MayOwn)
        return {TSaveWay::ReplaceByRename, {}, false};
    // Written into only as far as the saver may write it now.
    if (!facts.WritableNow) return Refuse(TFileStatus::CannotReplace, EACCES);
    return {TSaveWay::CopyThenWriteInPlace, {}, false};
}
