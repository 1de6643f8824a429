#pragma once
// What the program remembers of the sealed plans it has opened and saved:
// the highest counter of each (the key that vouched for it, its employee,
// its year), so that an older genuine copy put back in a plan's place is
// seen. Classic plans are not remembered: whoever can read one can write it
// any counter.
//
// A record that cannot be read as the program writes it is neither taken
// for "nothing seen" nor a reason to refuse: the user is told and asked,
// and the record is written anew from its whole lines once a plan opens.

#include <cstdint>
#include <optional>
#include <string>

#include "UWorkingWithSimpleXml.h"
#include "uCounterLedger.h"

// Which plan the opened `plan` is; nothing for a classic one.
std::optional<TPlanIdentity> CounterIdentity(const TWorkingWithSingleXML& plan);

struct TCounterCheck {
    enum class TVerdict {
        Fine,     // as new as anything seen of it, or not remembered
        Lower,    // older than a plan seen before
        Damaged,  // the record cannot be read: nobody can tell
    };
    TVerdict Verdict = TVerdict::Fine;
    std::int32_t Remembered = 0, Found = 0;
    std::string Path;  // the record
};

// The opened plan's counter against what the program remembers of it.
TCounterCheck CheckOwnCounter(const TWorkingWithSingleXML& plan);

// Remembers `counter` for the opened plan: raised to it, or with `anyway`
// set to it (an older plan its user chose to keep).
TFileResult RememberOwnCounter(const TWorkingWithSingleXML& plan, std::int32_t counter, bool anyway = false);
