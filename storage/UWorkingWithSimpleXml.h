#pragma once
// The plan document: one employee's vacation plan for one year, loaded from
// an enciphered plan file and written back to the same file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uGuardedText.h"
#include "uOpenedPlan.h"

// Unsorted, keeps insertion order and duplicates.
using TStringList = std::vector<std::string>;

struct TPlanCommonData {
    std::int32_t IdYear = 0;
    std::string FileName;
    bool CheckRange = false;
    std::string Comment;
    TStringList FreeDays;
};

struct TEmployeeCommonData {
    std::string IdEmployee;
    std::string Name;
    std::string Surname;
    TGuardedText Pwd;  // kept out of the ordinary heap while the plan is open
    std::int32_t ThisYearDays = 0;
    std::int32_t LastYearDays = 0;
    std::int32_t Checksum = 0;
    TStringList SelectedDays;
    TStringList UnchangeableDays;
};

// Shows a message (caption, text; both UTF-8) and returns once it was seen.
using TInformHandler = std::function<void(const std::string& caption, const std::string& text)>;

// Asks a question (caption, text; both UTF-8); true when answered yes.
using TAskHandler = std::function<bool(const std::string& caption, const std::string& text)>;

// Parses the decimal or "$"-hexadecimal integer texts that plan files hold.
bool TryStrToInt(const std::string& text, std::int32_t& value);

class TWorkingWithSingleXML {
public:
    TWorkingWithSingleXML();

    std::unique_ptr<TKWTools> Tools;
    TPlanCommonData PlanData;
    TEmployeeCommonData EmployeeData;

    // The plan file as loaded: its folder, name and identity, and its lock,
    // held until the document goes. Loading and saving go through it.
    TOpenedPlan File;

    // Where load and save failures are reported; writes to stderr by default.
    TInformHandler Inform;
    // Asked before a plan is put back from the safety copy of a save that was
    // cut short; says yes by default.
    TAskHandler Ask;
    // Whether the safety copy parsed into `copy` may be offered at all (the
    // program's: not older than a plan it has seen); every one by default.
    std::function<bool(const TWorkingWithSingleXML& copy)> MayRestore;

    // Whether LoadPlan takes the plan's lock. Without it, a plan whose lock
    // another program holds is still refused, and LockPlan takes it later
    // (the program does once the password is accepted).
    bool LockOnLoad = true;

    // A sealed plan is only found and checked here: nothing is parsed until
    // OpenSealedPlan has its password or key. Where another program holds a
    // lock on the plan that is not the plan's own (a reader's), it says so
    // through Inform and goes on.
    bool LoadPlan(const std::string& fileName);
    // Opens the sealed plan that LoadPlan found, with its password or a
    // private key, and parses it. WrongSecret is left to the caller to word;
    // every other failure has been reported through Inform.
    TEnvelopeStatus OpenSealedPlan(const TEnvelopeSecret& secret);
    // Takes the loaded plan's lock; false (and the message shown) when
    // another program holds it.
    bool LockPlan();
    bool ParsePlan(const std::string& text);
    // Writes the document into the plan file it was loaded from. Where that
    // file is no longer as loaded, IfUnchanged stops with the conflict. Every
    // failure and conflict has been reported through Inform.
    TFileResult SavePlan(TSaveMode mode = TSaveMode::IfUnchanged);
    // Writes the document to another path: a new file, or over a plan there
    // (unless it is open in another program).
    TFileResult SavePlanAs(const std::string& fileName);

    // What the front ends need of the plan file, so that none reaches into
    // File or Tools. The tool words a load's outcome itself: LoadFile and
    // UnsealFile load as LoadPlan and OpenSealedPlan do, but show nothing
    // and ask nothing (a safety copy is taken whenever it is the plan's own).
    TPlanLoad LoadFile(const std::string& fileName, const TOpenOptions& options);
    TPlanLoad UnsealFile(const TEnvelopeSecret& secret);
    // Writes the plain `document` as it stands (seal and unseal keep a
    // plan's document byte for byte) in the envelope the plan holds now.
    TFileResult SaveDocument(const std::string& document, TSaveMode mode);
    // The envelope the plan came in (none before a load); the next save goes
    // in the one given to SetEnvelope.
    const TPlanEnvelope* Envelope() const { return File.Envelope.get(); }
    void SetEnvelope(std::unique_ptr<TPlanEnvelope> envelope) { File.Envelope = std::move(envelope); }
    bool IsSealed() const { return File.IsSealed(); }
    // Lets the plan go, and its lock with it.
    void ClosePlan() { File.Close(); }

    // The plain tag document that SavePlan enciphers (CHECKSUM one higher).
    std::string BuildDocument() const;
    // The counter that document holds.
    std::int32_t SavedCounter() const;

private:
    // What a load (or the opening of a sealed plan) gave, shown through
    // Inform where it failed; true when the plan is in the document.
    bool Loaded(const TPlanLoad& load, const std::string& fileName);
    // Says, before the password is asked, that another program holds a lock
    // on the plan just loaded, where one does.
    void NoteHolder(const std::string& fileName) const;
    // Parses a document found on the plan road into this one.
    TParsePlan Parser();
    // The question asked through Ask before the plan at `fileName` is put
    // back from its safety copy.
    TRestoreQuestion RestoreQuestion(const std::string& fileName);
    enum class TFileStep { Load, Save };
    // Every message the document shows about its file, in one place.
    void Report(const TFileResult& result, const std::string& fileName, TFileStep step) const;
};
