#pragma once
// The highest save counter seen of each plan: a plan put back to an older
// genuine copy has a lower counter than one seen before. The program keeps
// its own record in the user's state folder (wakanto/counters), HR keeps one
// with report --ledger. One line each, after a first line of its own:
//
//   wakanto-counters-1
//   SIGNER YEAR COUNTER EMPLOYEE
//
// SIGNER the 32 bytes of the key that vouched for the plan in hex (zeros
// where none did), YEAR and COUNTER decimal (32 bits, signed), EMPLOYEE the
// employee id's bytes in hex (at most 255 bytes).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "uKWTools.h"

// Which plan: the key that vouched for it, its employee and its year.
struct TPlanIdentity {
    std::string Signer;  // 32 bytes; zeros where no key vouched for it
    std::string IdEmployee;
    std::int32_t Year = 0;
    auto operator<=>(const TPlanIdentity&) const = default;
};

enum class TLedgerRead {
    Read,
    Missing,     // nothing there yet: nothing seen
    Damaged,     // not a record this program writes, or too large; Parse kept the whole lines
    Unsafe,      // a link, no regular file, another user's, or writable by others
    Unreadable,  // the system refused (the errno says why)
};

class TCounterLedger {
public:
    // Far more than a staff of plans over many years takes.
    static constexpr std::int64_t MaxSize = 16 * 1024 * 1024;

    // Takes every whole, well-formed line; false when anything else was
    // there (the lines that were whole are kept all the same).
    bool Parse(std::string_view text);
    std::string Text() const;

    std::optional<std::int32_t> Highest(const TPlanIdentity& plan) const;
    // Raises the record of `plan` to `counter`; true when that changed it.
    bool Raise(const TPlanIdentity& plan, std::int32_t counter);
    // Sets it to `counter`, lower or not: an older plan someone chose to keep.
    void Set(const TPlanIdentity& plan, std::int32_t counter) { highest_[plan] = counter; }

    // Reads `name` in the folder (not through a link), a regular file of the
    // user's that nobody else may write, at most MaxSize; `error` the errno
    // where the system refused.
    TLedgerRead Read(int folderFd, const std::string& name, int& error);
    TLedgerRead ReadFile(const std::string& path, int& error);
    // Puts the record at `name` in the folder whole or not at all, mode 0600.
    TFileResult Write(int folderFd, const std::string& name) const;
    TFileResult WriteFile(const std::string& path) const;

private:
    std::map<TPlanIdentity, std::int32_t> highest_;
};

// The program's own record in the user's state folder.
namespace OwnCounters {

// Its name in the state folder.
inline const std::string Name = "counters";

// Reads it; Missing where the state folder or the record is not there yet.
// `path` names the record.
TLedgerRead Read(TCounterLedger& ledger, std::string& path);

// Reads it under a lock of the folder (another run may be at it), lets
// `change` change it and writes it back when that says so. A damaged
// record is written anew from the lines that were whole.
TFileResult Update(const std::function<bool(TCounterLedger&)>& change);

}  // namespace OwnCounters
