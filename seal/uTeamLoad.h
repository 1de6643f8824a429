#pragma once
// The team's load: how many employees are away on each day of one year, made
// by the people who hand plans out from the plans they can read, signed with
// their key, and shown to each employee beside his own days. It names nobody:
// a count per day, the team's size, the limit and the date it was made.
//
// Each counted plan adds one entry: its own days as counted (the whole year
// as a bitmap), sealed to that employee's key alone, so that his program can
// take them out of the count and no colleague can read them. Every entry has
// the same size and the entries are in random order; a plan without an
// employee key gets an entry sealed to a throw-away key, so that the number
// of entries is the team's size and says nothing more.
//
// File layout, numbers little-endian:
//   0   8   magic "\x89WKTEAM\n"
//   8   1   version, 1
//   9   4   year (signed), one a plan can have (1..9999)
//   13  8   made at, seconds since 1970 (UTC)
//   21  4   team size N (MinTeamSize to MostTeamSize)
//   25  4   limit, employees away at most on a day (report's --max-away, 0
//           included); 0xFFFFFFFF for none
//   29  2   D, the days of the year (365 or 366)
//   31  2*D employees away on each day, 1 January first, each at most N
//   ..  N*E entries, E = TeamEntrySize: a sealed box (crypto_box_seal) of the
//           year's bitmap, bit (d % 8) of byte (d / 8) for day d from 0,
//           the bits past D clear; sealed to the employee's Ed25519 key
//           converted to X25519 (crypto_sign_ed25519_pk_to_curve25519)
//   ..  32  the signer's Ed25519 public key
//   ..  64  its signature of every byte before it

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uSealedPlan.h"
#include "uSecret.h"

class TWorkingWithSingleXML;
struct TTrustedKeysRead;
struct TPlanYear;

// Fewer would let a colleague tell who is away from the counts.
inline constexpr std::uint32_t MinTeamSize = 3;
// The counts are 16-bit; this also bounds what a reader reads of a file.
inline constexpr std::uint32_t MostTeamSize = 65535;
inline constexpr std::size_t TeamBitmapSize = 46;  // 366 bits
inline constexpr std::size_t TeamEntrySize = TeamBitmapSize + 48;  // + crypto_box_SEALBYTES

// The file's name beside the plans of `year`: "zespol-2027.kwgt".
std::string TeamLoadFileName(std::int32_t year);

// One day's state of the year, day 0 being 1 January.
using TYearDays = std::vector<bool>;

struct TTeamLoad {
    std::int32_t Year = 0;
    std::int64_t MadeAt = 0;
    std::uint32_t TeamSize = 0;
    std::optional<std::uint32_t> MaxAway;
    std::vector<std::uint16_t> Away;  // one per day of the year
    std::vector<std::string> Entries;  // TeamEntrySize bytes each
    TSignKey Signer{};
};

// One plan as the people who hand plans out counted it.
struct TTeamMember {
    TYearDays Days;                     // its chosen days, one per day of the year
    std::optional<TSignKey> Employee;   // the statement's employee key, if vouched
};

// TooLarge: more than MostTeamSize; BadSigner: `signer` is not 64 bytes;
// BadYear: a year no plan can have (PlanYearInRange).
enum class TTeamLoadMade { Ok, TooSmall, NoSodium, TooLarge, BadSigner, BadYear };
// The signed file for `members` (entries shuffled), signed with the Ed25519
// secret key `signer` (64 bytes). Days past the year's end are ignored.
TTeamLoadMade MakeTeamLoad(std::int32_t year, std::int64_t madeAt, const std::vector<TTeamMember>& members,
                           std::optional<std::uint32_t> maxAway, const TSecretBytes& signer, std::string& bytes,
                           TRandomBytes random = {});

// A plan's chosen days as the team's count takes them: chosen as the
// calendar shows them (TPlanYear::IsChosen), one per day of its year. For a
// plan the calendar cannot lay out, none chosen.
TYearDays TeamDaysOf(const TPlanYear& year);
TYearDays TeamDaysOf(const TWorkingWithSingleXML& plan);

// The structure, the counts within the team's size and the signature by the
// key the file names; false for anything else. Trust is decided apart.
bool ReadTeamLoad(std::string_view bytes, TTeamLoad& load);

// The entry the employee of a sealed plan opened with its password can open:
// his days as counted. None where no entry is his (or the plan is classic).
std::optional<TYearDays> OwnDaysIn(const TTeamLoad& load, const TSealedEnvelope& opened);

// What the program or the tool shows of the file beside an opened plan.
enum class TTeamLoadState {
    Shown,          // signed by a trusted key, of the plan's year
    Missing,        // no file beside the plan
    Unreadable,     // not a regular file, too large, or could not be read
    Damaged,        // not a team file, or its signature does not hold
    NoTrustedKeys,  // nothing to check the signer against
    Untrusted,      // signed by a key not trusted here, or the keys were refused
    OtherYear,      // of another year than the plan's
};

struct TTeamLoadView {
    TTeamLoadState State = TTeamLoadState::Missing;
    TTeamLoad Load;  // Shown, or OtherYear (to name its year); else empty
    // The employee's own days as counted, to take out of Load.Away; from the
    // plan as loaded where no entry is his (OwnGuessed: the figure may be
    // one off).
    TYearDays Own;
    bool OwnGuessed = false;
    // Colleagues away on day d: Load.Away[d] less his own day as counted.
    std::uint32_t OthersAway(std::size_t day) const;
    // The others away on day d already reach the limit: ticking it goes over.
    bool Full(std::size_t day) const { return Load.MaxAway && OthersAway(day) >= *Load.MaxAway; }
};

// The file TeamLoadFileName(plan's year) in the plan's folder, judged by
// `trusted`; never follows a link, never reads more than a team file can be.
TTeamLoadView TeamLoadBeside(const TWorkingWithSingleXML& plan, const TTrustedKeysRead& trusted);
