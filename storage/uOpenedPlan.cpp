#include "uOpenedPlan.h"

#include <cerrno>

namespace {

// The file's bytes in `envelope`; an envelope that cannot close the plan
// writes nothing.
bool Enclose(TPlanEnvelope* envelope, const std::string& document, std::string& bytes)
{
    if (!envelope) return MakeClassicEnvelope()->Close(document, bytes);
    return envelope->Close(document, bytes);
}

// Whether a safety copy holds a save of its own plan: the plan the save
// was writing (`saved`) is a complete plan, and written from the one before
// it (parsed last, so that the caller's plan is left holding it): a save
// raises the counter by one, seal and unseal keep it. A copy planted beside
// a damaged plan to bring an older one back has no such pair.
bool SavedFrom(const std::string& saved, const TParsePlan& parse, const std::string& before)
{
    const std::optional<std::uint32_t> next = parse(saved);
    if (!next) return false;
    const std::optional<std::uint32_t> counter = parse(before);
    return counter && (*next == *counter || *next == *counter + 1u);
}

}  // namespace

namespace {

// A sealed plan's envelope that did not give a document.
TLoadOutcome Refused(TEnvelopeStatus status)
{
    switch (status) {
    case TEnvelopeStatus::NeedsSecret:
        return TLoadOutcome::NeedsSecret;
    case TEnvelopeStatus::WrongSecret:
        return TLoadOutcome::WrongSecret;
    case TEnvelopeStatus::Unsupported:
        return TLoadOutcome::Unsupported;
    case TEnvelopeStatus::Damaged:
        return TLoadOutcome::Damaged;
    case TEnvelopeStatus::Ok:
        break;
    }
    return TLoadOutcome::NotAPlan;
}

TLoadOutcome Parsed(bool isPlan)
{
    return isPlan ? TLoadOutcome::Ok : TLoadOutcome::NotAPlan;
}

}  // namespace

void TOpenedPlan::Close()
{
    Handle.Close();
    SealedBytes.clear();
}

TPlanLoad TOpenedPlan::Load(TKWTools& tools, const std::string& path, const TOpenOptions& options,
                            const TParsePlan& parse, const TRestoreQuestion& restore)
{
    Close();
    Envelope.reset();
    TPlanLoad load;
    TPlanFileHandle opened;
    std::string bytes;
    load.File = tools.OpenPlan(path, options, opened, bytes);
    if (!load.File) return load;
    std::unique_ptr<TPlanEnvelope> envelope = MakeEnvelopeFor(bytes);
    if (!envelope) {
        load.Sealed = true;
        load.Outcome = TLoadOutcome::Unsupported;
        return load;
    }
    if (envelope->IsSealed()) {
        // Its header is checked now; the document waits for the secret.
        load.Sealed = true;
        load.Outcome = Refused(envelope->Open(bytes, {}, load.Document));
        if (load.Outcome == TLoadOutcome::NeedsSecret) {
            Handle = std::move(opened);
            Envelope = std::move(envelope);
            SealedBytes = std::move(bytes);
        }
        return load;
    }
    envelope->Open(bytes, {}, load.Document);
    load.Outcome = Parsed(parse(load.Document).has_value());
    if (!load) {
        // A save that wrote into the plan itself and was cut short left a
        // copy of the plan as it was before.
        std::string copy, after;
        std::int64_t copyTime = 0;
        if (tools.FindSafetyCopy(opened, bytes, copy, after, copyTime) && !IsSealedPlan(copy) &&
            !IsSealedPlan(after)) {
            std::string document, saved;
            envelope->Open(after, {}, saved);
            envelope->Open(copy, {}, document);
            if (SavedFrom(saved, parse, document) && (!restore || restore(copyTime))) {
                load.Outcome = TLoadOutcome::FromSafetyCopy;
                load.Document = std::move(document);
            }
            WipeText(document);
        }
    }
    if (load) {
        Handle = std::move(opened);
        Envelope = std::move(envelope);
    }
    return load;
}

TPlanLoad TOpenedPlan::Unseal(TKWTools& tools, const TEnvelopeSecret& secret, const TParsePlan& parse,
                              const TRestoreQuestion& restore)
{
    TPlanLoad load;
    load.Sealed = true;
    if (!IsSealed() || SealedBytes.empty()) {
        load.Outcome = TLoadOutcome::Unsupported;
        return load;
    }
    const TEnvelopeStatus status = Envelope->Open(SealedBytes, secret, load.Document);
    if (status == TEnvelopeStatus::Damaged) {
        load.Outcome = TLoadOutcome::Damaged;
        // The same secret opens the copy that a save cut short left behind.
        // The plan the save was writing is opened first, so that the
        // envelope is left as the plan before it has it.
        std::string copy, after, document, saved;
        std::int64_t copyTime = 0;
        if (tools.FindSafetyCopy(Handle, SealedBytes, copy, after, copyTime) && IsSealedPlan(copy) &&
            IsSealedPlan(after) && Envelope->Open(after, secret, saved) == TEnvelopeStatus::Ok &&
            Envelope->Open(copy, secret, document) == TEnvelopeStatus::Ok && SavedFrom(saved, parse, document) &&
            (!restore || restore(copyTime))) {
            load.Outcome = TLoadOutcome::FromSafetyCopy;
            load.Document = std::move(document);
        }
        WipeText(document);
        return load;
    }
    if (status != TEnvelopeStatus::Ok) {
        load.Outcome = Refused(status);
        return load;
    }
    load.Outcome = Parsed(parse(load.Document).has_value());
    SealedBytes.clear();
    return load;
}

TFileResult TOpenedPlan::Save(TKWTools& tools, const std::string& document, TSaveMode mode)
{
    if (!IsOpen()) return {TFileStatus::NotFound, ENOENT, {}};
    std::string bytes;
    if (!Enclose(Envelope.get(), document, bytes)) return {TFileStatus::CannotWrite, 0, {}};
    return tools.ReplacePlan(Handle, bytes, mode);
}

TFileResult TOpenedPlan::SaveAs(TKWTools& tools, const std::string& document, const std::string& path)
{
    // The plan's own file, chosen again under the same or another name.
    if (TKWTools::IsFileOf(Handle, path))
        return Save(tools, document, TSaveMode::Overwrite);

    const TFileResult result = Write(tools, path, document, TExisting::Replace, NewPlanMode, Envelope.get());
    if (result) {
        // Opened and locked as a loaded plan is; should that fail, no later
        // save goes to the plan left behind.
        TPlanFileHandle saved;
        std::string bytes;
        tools.OpenPlan(path, {}, saved, bytes);
        Handle = std::move(saved);
    }
    return result;
}

TFileResult TOpenedPlan::Write(TKWTools& tools, const std::string& path, const std::string& document, TExisting existing,
                               unsigned mode, TPlanEnvelope* envelope)
{
    std::string bytes;
    if (!Enclose(envelope, document, bytes)) return {TFileStatus::CannotWrite, 0, {}};
    if (existing == TExisting::Replace) {
        // Opened and locked as the program opens a plan, so that one open
        // there, or only held by a reader's lock, is not replaced.
        TPlanFileHandle there;
        std::string old;
        const TFileResult opened = tools.OpenPlan(path, ReplaceWholePlan, there, old);
        if (opened) return tools.ReplacePlan(there, bytes, TSaveMode::Overwrite);
        if (opened.Status != TFileStatus::NotFound) return opened;
    }
    return tools.CreatePlan(path, bytes, mode);
}

TFileResult TOpenedPlan::WriteAt(TKWTools& tools, int folderFd, const std::string& name, const std::string& document,
                                 unsigned mode, TPlanEnvelope* envelope)
{
    std::string bytes;
    if (!Enclose(envelope, document, bytes)) return {TFileStatus::CannotWrite, 0, {}};
    return tools.CreatePlanAt(folderFd, name, bytes, mode);
}
