#pragma once
// The keys of the people who hand plans out that this computer trusts:
// public key files as `wakanto-plan keygen` writes them, in
// /etc/wakanto/trusted-keys and in wakanto/trusted-keys under the user's
// $XDG_CONFIG_HOME (~/.config when unset). Where there are such keys, the
// program opens only plans that one of them vouches for; where there are
// none, the password alone shows that a plan is its employee's.
//
// The folders fail closed and are guarded as sshd guards its files: a
// folder that is missing holds no keys, but one that cannot be read, that
// someone else owns or may write, or that holds anything but a signing
// public key stops every opening, so that nobody can make this computer
// trust a key, or forget one, by planting or spoiling a file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UWorkingWithSimpleXml.h"
#include "uPlanEnvelope.h"
#include "uSealedPlan.h"

// Why a trusted-keys folder or a file in it was refused.
enum class TTrustedKeyProblem {
    CannotRead,        // the folder or file exists but cannot be read (Error holds errno)
    NotAFolder,        // the folder's path is a file, or a link to nothing
    NotAFile,          // an entry that is no regular file: a folder, a pipe, a device
    WrongOwner,        // the system folder's things not root's, the user's not the user's or root's
    WritableByOthers,  // group or others may write it
    Empty,             // a file with nothing but blanks in it
    TooLarge,          // far larger than a key file
    OlderKind,         // a key of the first kind, which vouches for no plan
    NotAKey,           // anything else: a private key, a note, a damaged key
};

struct TTrustedKeyFault {
    std::string Path;  // the folder or the file
    TTrustedKeyProblem Problem = TTrustedKeyProblem::NotAKey;
    int Error = 0;        // errno, for CannotRead
    bool System = false;  // in the system folder
};

struct TTrustedKeysRead {
    std::vector<TSignKey> Keys;
    std::optional<TTrustedKeyFault> Fault;  // the first refusal; then Keys are not to be used
};

struct TTrustedKeys {
    // The system-wide folder; tests point it elsewhere.
    static std::string SystemFolder;
    // Who must own the system folder and its files: root; tests that do not
    // run as root make it their own user. On Windows 0 stands for the
    // Administrators or SYSTEM, and tests make it 1 to allow their own user.
    static unsigned SystemOwner;

    // The folders, the system one first.
    static std::vector<std::string> Folders();
    // Every key in them, or the first thing that was refused.
    static TTrustedKeysRead Read();

    // The key in the text of one file of a folder, or why it is none.
    static std::optional<TTrustedKeyProblem> ReadKeyText(std::string_view text, TSignKey& key);
};

enum class TTrust {
    NoTrustedKeys,  // nothing to check against: the password is enough
    Vouched,        // a trusted key vouches for this employee and year
    NotVouched,     // classic, or made without a key that vouches
    Untrusted,      // vouched for by a key not trusted here
    OtherEmployee,  // the statement names another employee or year
    FaultyKeys,     // the trusted keys themselves were refused: nothing opens
};

// What the `keys` make of an opened plan: its `envelope` (a classic one or
// a sealed one) and its own employee id and year. Every key is checked;
// with none, no plan is vouched for (Untrusted where another key signed it).
// The one decision of whether a plan is its employee's: the program checks
// the keys it trusts, the tool the key given with --key.
TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const std::vector<TSignKey>& keys);
// The same, for what TTrustedKeys::Read found: FaultyKeys where it refused
// something, whatever the plan; NoTrustedKeys where it found none.
TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const TTrustedKeysRead& trusted);
// Both for a plan loaded into its document.
TTrust CheckTrust(const TWorkingWithSingleXML& plan, const std::vector<TSignKey>& keys);
TTrust CheckTrust(const TWorkingWithSingleXML& plan, const TTrustedKeysRead& trusted);

// The statement of a vouched plan, to name what it says; none for a classic
// plan or one made without a key that vouches.
const TPlanStatement* StatementOf(const TWorkingWithSingleXML& plan);
// Whether the plan's envelope lets a recipient key open it too.
bool HasRecipientSlot(const TWorkingWithSingleXML& plan);
