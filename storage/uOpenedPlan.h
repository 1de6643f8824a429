#pragma once
// A plan file as the program and the tool open it: found and read through
// the plan road, deciphered and parsed into a plan document, and written back
// through the same road. It says what happened and shows nothing: the plan
// document words the outcome for the windows, the tool for its own users.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uGuardedText.h"
#include "uKWTools.h"
#include "uPlanEnvelope.h"

// How a load ended, in one value: what both front ends word.
enum class TLoadOutcome {
    Ok,
    FromSafetyCopy,  // the plan as it was before a save that was cut short
    NeedsSecret,     // sealed: its password or a private key opens it
    WrongSecret,     // the password or key given does not open it
    Damaged,         // sealed, and cut short or changed
    Unsupported,     // sealed, and this build opens no sealed plans
    NotAPlan,        // opened, but does not parse as a plan
    FileError,       // the file could not be opened or read: File says why
};

// How loading a plan went.
struct TPlanLoad {
    TLoadOutcome Outcome = TLoadOutcome::FileError;
    TFileResult File;  // opening and reading the file: why, at FileError
    // The plain document that was parsed (the plan's own, or its safety
    // copy's); the plan's own where nothing parsed.
    std::string Document;
    // The file is a sealed plan. It loads in two steps: Load checks its
    // header and stops at NeedsSecret, Unseal opens and parses it.
    bool Sealed = false;

    // The plan is in the document.
    bool IsPlan() const { return Outcome == TLoadOutcome::Ok || Outcome == TLoadOutcome::FromSafetyCopy; }
    explicit operator bool() const { return IsPlan(); }

    TPlanLoad() = default;
    // The document holds the plan's password.
    ~TPlanLoad() { WipeText(Document); }
    TPlanLoad(const TPlanLoad&) = default;
    TPlanLoad& operator=(const TPlanLoad&) = default;
    TPlanLoad(TPlanLoad&&) = default;
    TPlanLoad& operator=(TPlanLoad&&) = default;
};

// Parses a plain document into the caller's plan and gives the save counter
// it holds; nothing where the document is not a plan. The opened plan reads
// no document itself: the plan document does, through this.
using TParsePlan = std::function<std::optional<std::uint32_t>(const std::string& document)>;

// Asked before a plan is put back from its safety copy, once the copy has
// been parsed through TParsePlan, with the time it was made (seconds); true
// puts it back.
using TRestoreQuestion = std::function<bool(std::int64_t copyTime)>;

class TOpenedPlan {
public:
    // Lets go of any plan opened before (and its lock), then opens the plan
    // at `path`, deciphers it and parses it through `parse`. Where the plan does
    // not parse, the safety copy of the save that left it so is tried, once
    // `restore` (when given) says yes. The plan stays open (and locked, when
    // asked) only when it loaded.
    TPlanLoad Load(TKWTools& tools, const std::string& path, const TOpenOptions& options,
                   const TParsePlan& parse, const TRestoreQuestion& restore = {});

    // Takes the plan's lock, for a plan loaded without it; see TKWTools::LockPlan.
    TFileResult Lock(TKWTools& tools) { return tools.LockPlan(Handle); }

    // The second step for a sealed plan that Load left at NeedsSecret: opens
    // it with `secret` and parses it through `parse`, from the safety copy of the
    // save that left it damaged where that copy opens and `restore` (when
    // given) says yes. The plan stays open.
    TPlanLoad Unseal(TKWTools& tools, const TEnvelopeSecret& secret, const TParsePlan& parse,
                     const TRestoreQuestion& restore = {});

    // Writes the plain `document` into the plan file as loaded, in the
    // envelope it came in; see TKWTools::ReplacePlan.
    TFileResult Save(TKWTools& tools, const std::string& document, TSaveMode mode);

    // Writes `document` to `path`: over the plan loaded when `path` names it,
    // else as Write does with Replace. The saved file is then the opened plan.
    TFileResult SaveAs(TKWTools& tools, const std::string& document, const std::string& path);

    // Writes the plain `document`, in `envelope` (classic when none), as a
    // new plan file at `path` that gets `mode` less the umask; with Replace
    // over the plan there instead, unless another program holds a lock of
    // any kind on it (RefuseHeld). The tool makes its plans this way.
    static TFileResult Write(TKWTools& tools, const std::string& path, const std::string& document, TExisting existing,
                             unsigned mode = NewPlanMode, TPlanEnvelope* envelope = nullptr);
    // The same, new, at `name` in the folder held open by `folderFd`.
    static TFileResult WriteAt(TKWTools& tools, int folderFd, const std::string& name, const std::string& document,
                               unsigned mode = NewPlanMode, TPlanEnvelope* envelope = nullptr);

    bool IsOpen() const { return Handle.IsOpen(); }
    bool IsSealed() const { return Envelope && Envelope->IsSealed(); }
    // Lets the plan go, and its lock with it.
    void Close();

    TPlanFileHandle Handle;
    // The envelope the plan came in, and its next save goes in; seal and
    // unseal put another one here.
    std::unique_ptr<TPlanEnvelope> Envelope;

private:
    std::string SealedBytes;  // a sealed plan between Load and Unseal
};
