/*
 * Builds, parses and shows the signed file of daily absence counts. MakeTeamLoad adds up the
 * members' days, seals each member's bitmap into an entry, shuffles the entries and signs the
 * whole. ReadTeamLoad checks layout, signature and counts before it hands anything out.
 * TeamLoadBeside joins the reading side: it fetches the file from the plan's folder, parses it,
 * judges the signer and then the year, and takes the employee's own days from OwnDaysIn, or from
 * the plan when no entry opens. Writer and reader rely on the same offsets and bit order, so they
 * must change together.
 */
#include "uTeamLoad.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sodium.h>

#include "UWorkingWithSimpleXml.h"
#include "uFileBeside.h"
#include "uLittleEndian.h"
#include "uPlanLimits.h"
#include "uPlanYear.h"
#include "uTrustedKeys.h"

namespace {

constexpr char Magic[] = "\x89WKTEAM\n";
constexpr std::size_t MagicBytes = 8;
constexpr std::uint8_t Version = 1;
// Magic 8, version 1, year 4, time 8, team size 4, limit 4 and day count 2 make 31, the offset of
// the first daily count.
constexpr std::size_t FixedBytes = 31;
constexpr std::uint32_t NoLimit = 0xFFFFFFFF;
constexpr std::size_t TrailerBytes = crypto_sign_PUBLICKEYBYTES + crypto_sign_BYTES;
// What a reader ever reads: the largest team of a leap year.
constexpr std::size_t MostFileBytes = FixedBytes + 2 * 366 + std::size_t{MostTeamSize} * TeamEntrySize + TrailerBytes;

// Ties the header's plain numbers to libsodium's: 46 + 48 = 94 bytes an entry, and 46 * 8 = 368
// bits, enough for 366 days.
static_assert(TeamEntrySize == TeamBitmapSize + crypto_box_SEALBYTES);
static_assert(TeamBitmapSize * 8 >= 366 && crypto_box_SEEDBYTES == 32);
static_assert(sizeof Magic - 1 == MagicBytes);

// For the years a plan can have (PlanYearInRange), which chrono's year holds.
std::size_t DaysOfYear(std::int32_t year)
{
    return std::chrono::year{year}.is_leap() ? 366 : 365;
}

std::string Bitmap(const TYearDays& days, std::size_t count)
{
    // Starts all clear and always full size, so a short `days` still gives an entry like the
    // others. Day 10 sets bit 2 of byte 1.
    std::string bitmap(TeamBitmapSize, '\0');
    for (std::size_t d = 0; d < std::min(count, days.size()); ++d)
        if (days[d]) bitmap[d / 8] = static_cast<char>(bitmap[d / 8] | (1 << (d % 8)));
    return bitmap;
}

// Where random bytes come from: libsodium, or the known-answer tests' own.
class TRandom {
public:
    explicit TRandom(TRandomBytes random) : random_(std::move(random)) {}
    void Fill(unsigned char* buffer, std::size_t size) const
    {
        if (random_) random_(buffer, size);
        else randombytes_buf(buffer, size);
    }
    // Uniform in [0, upper), upper > 0: randombytes_uniform's rejection of
    // the values that would favour the low ones.
    std::uint32_t Uniform(std::uint32_t upper) const
    {
        if (!random_) return randombytes_uniform(upper);
        // The unsigned negation wraps, so this is 2^32 mod upper. Dropping the values below it
        // leaves a count that divides evenly: for upper 3, least is 1 and only the value 0 is
        // drawn again.
        const std::uint32_t least = static_cast<std::uint32_t>(-upper) % upper;
        for (;;) {
            unsigned char bytes[4];
            random_(bytes, sizeof bytes);
            const auto value = static_cast<std::uint32_t>(ReadLittleEndian({reinterpret_cast<char*>(bytes), 4}, 0, 4));
            if (value >= least) return value % upper;
        }
    }

private:
    TRandomBytes random_;
};

// One entry: `days` sealed to the employee, or to a key nobody keeps.
bool SealEntry(const TTeamMember& member, std::size_t dayCount, const TRandom& random, std::string& entry)
{
    TPublicKey recipient{};
    // A key that the conversion refuses is treated like a missing one, so the member still gets an
    // entry and the number of entries matches the team size.
    const bool employee = member.Employee &&
                          crypto_sign_ed25519_pk_to_curve25519(recipient.data(), member.Employee->data()) == 0;
    if (!employee) {
        TSecretBytes seed(crypto_box_SEEDBYTES), secret(crypto_box_SECRETKEYBYTES);
        random.Fill(seed.Data(), seed.Size());
        crypto_box_seed_keypair(recipient.data(), secret.Data(), seed.Data());
    }
    const std::string bitmap = Bitmap(member.Days, dayCount);
    // A separate seed, for the box's one-time key pair. Fixed random bytes reproduce a file only
    // while the draws keep this order.
    TSecretBytes seed(crypto_box_SEEDBYTES);
    random.Fill(seed.Data(), seed.Size());
    entry.assign(TeamEntrySize, '\0');
    return SealBoxFromSeed(reinterpret_cast<unsigned char*>(entry.data()), Bytes(bitmap), bitmap.size(), recipient,
                           seed.Data());
}

// The file's bytes, or why not: at most MostFileBytes read, never through a
// link, never from a fifo or device.
TTeamLoadState ReadBeside(const TWorkingWithSingleXML& plan, const std::string& name, std::string& bytes)
{
    // No plan loaded: no folder to look in.
    if (plan.File.Handle.FolderFd < 0 && plan.PlanData.FileName.empty()) return TTeamLoadState::Missing;
    // Shown means here only that the bytes were read; TeamLoadBeside still judges them and may
    // replace it.
    switch (ReadFileBeside(plan.File.Handle.FolderFd, plan.PlanData.FileName, name, MostFileBytes, bytes)) {
    case TBesideRead::Read: return TTeamLoadState::Shown;
    case TBesideRead::Missing: return TTeamLoadState::Missing;
    case TBesideRead::Unreadable: break;
    }
    return TTeamLoadState::Unreadable;
}

}  // namespace

std::string TeamLoadFileName(std::int32_t year)
{
    return "zespol-" + std::to_string(year) + ".kwgt";
}

TYearDays TeamDaysOf(const TPlanYear& year)
{
    using namespace std::chrono;
    TYearDays days(DaysOfYear(year.Year), false);
    const sys_days first{std::chrono::year{year.Year} / January / 1};
    for (unsigned m = 1; m <= 12; ++m)
        for (unsigned d = 1; d <= 31; ++d)
            if (year.Exists(m, d) && year.IsChosen(m, d)) {
                // Subtracting calendar days gives the index from 1 January: 1 March is 59 in a
                // common year and 60 in a leap year.
                const sys_days day{std::chrono::year{year.Year} / month{m} / std::chrono::day{d}};
                days[static_cast<std::size_t>((day - first).count())] = true;
            }
    return days;
}

TYearDays TeamDaysOf(const TWorkingWithSingleXML& plan)
{
    const TPlanYearRead read = TPlanYear::FromPlan(plan);
    if (read.Year) return TeamDaysOf(*read.Year);
    // The range is checked before DaysOfYear is asked; a year outside it gives an empty vector.
    return TYearDays(PlanYearInRange(plan.PlanData.IdYear) ? DaysOfYear(plan.PlanData.IdYear) : 0, false);
}

TTeamLoadMade MakeTeamLoad(std::int32_t year, std::int64_t madeAt, const std::vector<TTeamMember>& members,
                           std::optional<std::uint32_t> maxAway, const TSecretBytes& signer, std::string& bytes,
                           TRandomBytes random)
{
    // Each refusal returns before `bytes` is assigned, so the caller's string stays as it was. The
    // least team size also keeps entries.size() - 1 in the shuffle from wrapping.
    if (!PlanYearInRange(year)) return TTeamLoadMade::BadYear;
    if (members.size() < MinTeamSize) return TTeamLoadMade::TooSmall;
    if (members.size() > MostTeamSize) return TTeamLoadMade::TooLarge;
    if (signer.Size() != crypto_sign_SECRETKEYBYTES) return TTeamLoadMade::BadSigner;
    if (!StartSodium()) return TTeamLoadMade::NoSodium;
    const TRandom source(std::move(random));
    const std::size_t dayCount = DaysOfYear(year);

    // A member adds at most one to a day and there are at most 65535 members, so 16 bits hold each
    // count.
    std::vector<std::uint16_t> away(dayCount, 0);
    std::vector<std::string> entries(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        // The same cut at the year's end as in Bitmap, so that the counts and the sealed entries
        // agree.
        for (std::size_t d = 0; d < std::min(dayCount, members[i].Days.size()); ++d)
            if (members[i].Days[d]) ++away[d];
        if (!SealEntry(members[i], dayCount, source, entries[i])) return TTeamLoadMade::NoSodium;
    }
    // Fisher-Yates: an entry's place says nothing of whose it is.
    for (std::size_t i = entries.size() - 1; i > 0; --i)
        std::swap(entries[i], entries[source.Uniform(static_cast<std::uint32_t>(i + 1))]);

    std::string file(Magic, MagicBytes);
    file += static_cast<char>(Version);
    AddLittleEndian(file, static_cast<std::uint32_t>(year), 4);
    AddLittleEndian(file, static_cast<std::uint64_t>(madeAt), 8);
    AddLittleEndian(file, members.size(), 4);
    AddLittleEndian(file, maxAway.value_or(NoLimit), 4);
    AddLittleEndian(file, dayCount, 2);
    for (const std::uint16_t count : away) AddLittleEndian(file, count, 2);
    for (const std::string& entry : entries) file += entry;
    TSignKey signerPublic{};
    // The public key is derived from the secret one and appended before signing, so the signature
    // covers it too.
    crypto_sign_ed25519_sk_to_pk(signerPublic.data(), signer.Data());
    file.append(reinterpret_cast<const char*>(signerPublic.data()), signerPublic.size());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, Bytes(file), file.size(), signer.Data());
    file.append(reinterpret_cast<const char*>(signature), sizeof signature);
    bytes = std::move(file);
    return TTeamLoadMade::Ok;
}

bool ReadTeamLoad(std::string_view bytes, TTeamLoad& load)
{
    // The length is tested first, so the fixed offsets read below lie within `bytes`.
    if (bytes.size() < FixedBytes + TrailerBytes || bytes.substr(0, MagicBytes) != std::string_view(Magic, MagicBytes) ||
        static_cast<std::uint8_t>(bytes[MagicBytes]) != Version)
        return false;
    TTeamLoad read;
    read.Year = static_cast<std::int32_t>(ReadLittleEndian(bytes, 9, 4));
    read.MadeAt = static_cast<std::int64_t>(ReadLittleEndian(bytes, 13, 8));
    read.TeamSize = static_cast<std::uint32_t>(ReadLittleEndian(bytes, 21, 4));
    const auto limit = static_cast<std::uint32_t>(ReadLittleEndian(bytes, 25, 4));
    if (limit != NoLimit) read.MaxAway = limit;
    const std::size_t dayCount = ReadLittleEndian(bytes, 29, 2);
    // The year's range is tested before DaysOfYear uses it. The size must match exactly: 365 days
    // and three members need 31 + 730 + 282 + 96 = 1139 bytes.
    if (!PlanYearInRange(read.Year) || read.TeamSize < MinTeamSize || read.TeamSize > MostTeamSize ||
        dayCount != DaysOfYear(read.Year) ||
        bytes.size() != FixedBytes + 2 * dayCount + std::size_t{read.TeamSize} * TeamEntrySize + TrailerBytes)
        return false;
    // The signer's key is the 32 bytes just before the signature. A valid signature shows only
    // that this key signed these bytes; whether the key is accepted is settled in TeamLoadBeside.
    const std::size_t signedBytes = bytes.size() - crypto_sign_BYTES;
    std::memcpy(read.Signer.data(), bytes.data() + signedBytes - read.Signer.size(), read.Signer.size());
    if (!StartSodium() || crypto_sign_verify_detached(Bytes(bytes.substr(signedBytes)), Bytes(bytes), signedBytes,
                                                      read.Signer.data()) != 0)
        return false;
    for (std::size_t d = 0; d < dayCount; ++d) {
        read.Away.push_back(static_cast<std::uint16_t>(ReadLittleEndian(bytes, FixedBytes + 2 * d, 2)));
        if (read.Away.back() > read.TeamSize) return false;
    }
    for (std::size_t i = 0, at = FixedBytes + 2 * dayCount; i < read.TeamSize; ++i, at += TeamEntrySize)
        read.Entries.emplace_back(bytes.substr(at, TeamEntrySize));
    // Assigned last, so `load` is unchanged whenever false is returned.
    load = std::move(read);
    return true;
}

std::optional<TYearDays> OwnDaysIn(const TTeamLoad& load, const TSealedEnvelope& opened)
{
    const TSecretBytes& employee = opened.EmployeeSecret();
    // The key is there only when the password opened a vouched plan; otherwise there is nothing to
    // try the entries with.
    if (employee.Size() != crypto_sign_SECRETKEYBYTES || !StartSodium()) return std::nullopt;
    TSecretBytes secret(crypto_box_SECRETKEYBYTES);
    TPublicKey mine{};
    if (crypto_sign_ed25519_sk_to_curve25519(secret.Data(), employee.Data()) != 0) return std::nullopt;
    crypto_scalarmult_base(mine.data(), secret.Data());
    const std::size_t dayCount = load.Away.size();
    unsigned char bitmap[TeamBitmapSize];
    // The entries are shuffled and carry no name, so each is tried in turn. One sealed to another
    // key fails authentication and is passed over; the first that opens is taken.
    for (const std::string& entry : load.Entries) {
        if (entry.size() != TeamEntrySize ||
            crypto_box_seal_open(bitmap, Bytes(entry), entry.size(), mine.data(), secret.Data()) != 0)
            continue;
        TYearDays days(dayCount, false);
        for (std::size_t d = 0; d < std::min(dayCount, TeamBitmapSize * 8); ++d)
            days[d] = (bitmap[d / 8] >> (d % 8)) & 1;
        sodium_memzero(bitmap, sizeof bitmap);
        return days;
    }
    return std::nullopt;
}

std::uint32_t TTeamLoadView::OthersAway(std::size_t day) const
{
    if (day >= Load.Away.size()) return 0;
    const std::uint32_t all = Load.Away[day];
    const bool own = day < Own.size() && Own[day];
    // Own days guessed from the plan may include one that was never counted, so a count of 0 stays
    // 0 instead of wrapping. A count of 5 with his own day in it gives 4.
    return own && all > 0 ? all - 1 : all;
}

TTeamLoadView TeamLoadBeside(const TWorkingWithSingleXML& plan, const TTrustedKeysRead& trusted)
{
    TTeamLoadView view;
    std::string bytes;
    view.State = ReadBeside(plan, TeamLoadFileName(plan.PlanData.IdYear), bytes);
    if (view.State != TTeamLoadState::Shown) return view;
    // The order matters: the signer means something only once the signature holds, and the year is
    // compared last, so OtherYear implies an accepted signer.
    if (!ReadTeamLoad(bytes, view.Load)) {
        view.State = TTeamLoadState::Damaged;
    } else if (trusted.Fault) {
        view.State = TTeamLoadState::Untrusted;
    } else if (trusted.Keys.empty()) {
        view.State = TTeamLoadState::NoTrustedKeys;
    } else if (std::find(trusted.Keys.begin(), trusted.Keys.end(), view.Load.Signer) == trusted.Keys.end()) {
        view.State = TTeamLoadState::Untrusted;
    } else if (view.Load.Year != plan.PlanData.IdYear) {
        view.State = TTeamLoadState::OtherYear;
    }
    if (view.State != TTeamLoadState::Shown) {
        // Only a trusted file's figures are kept: another year's, to name it.
        if (view.State != TTeamLoadState::OtherYear) view.Load = {};
        return view;
    }
    // Null for a plan with no envelope or one of another kind, which then falls back to the plan's
    // own days.
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(plan.Envelope());
    std::optional<TYearDays> own = sealed ? OwnDaysIn(view.Load, *sealed) : std::nullopt;
    view.OwnGuessed = !own;
    view.Own = own ? std::move(*own) : TeamDaysOf(plan);
    return view;
}
