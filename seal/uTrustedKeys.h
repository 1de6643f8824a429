#pragma once
// The keys of the people who hand plans out that this computer trusts:
// public key files as `wakanto-plan keygen` writes them, in
// /etc/wakanto/trusted-keys and in wakanto/trusted-keys under the user's
// $XDG_CONFIG_HOME (~/.config when unset). Where there are such keys, the
// program opens only plans that one of them vouches for; where there are
// none, the password alone shows that a plan is its employee's.

#include <string>
#include <vector>

#include "uPlanEnvelope.h"
#include "uSealedPlan.h"

struct TTrustedKeys {
    // The system-wide folder; tests point it elsewhere.
    static std::string SystemFolder;

    // The folders, the system one first.
    static std::vector<std::string> Folders();
    // Every signing public key found in them; files that are not one are
    // passed over.
    static std::vector<TSignKey> Read();
};

enum class TTrust {
    NoTrustedKeys,  // nothing to check against: the password is enough
    Vouched,        // a trusted key vouches for this employee and year
    NotVouched,     // classic, or made without a key that vouches
    Untrusted,      // vouched for by a key not trusted here
    OtherEmployee,  // the statement names another employee or year
};

// What the trusted `keys` make of an opened plan: its `envelope` (a classic
// one or a sealed one) and its own employee id and year.
TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const std::vector<TSignKey>& keys);
