// The team's load file: what it holds and who can read what of it, and how
// the file beside a plan is found and judged.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "uSealKeys.h"
#include "uSealedPlan.h"
#include "uTeamLoad.h"
#include "uTrustedKeys.h"

namespace {

// Index of a date in its year, counted from 0: 5 July 2027 has 181 days of January to June before
// it and four of July, so it gives 185. 31 December gives 364, or 365 in a leap year. The date has
// to exist in the calendar.
std::size_t DayOf(int year, unsigned month, unsigned day)
{
    using namespace std::chrono;
    const sys_days first{std::chrono::year{year} / January / 1};
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return static_cast<std::size_t>((date - first).count());
}

std::string Code(int year, unsigned month, unsigned day)
{
    // Room for eight digits and the closing zero: 2027, 7 and 5 give 20270705.
    char text[9];
    std::snprintf(text, sizeof text, "%04d%02u%02u", year, month, day);
    return text;
}

// Has no year of its own; DaysOf and WritePlan add it, so the same dates can serve for different
// years.
struct TDate {
    unsigned Month, Day;
};

// Fixed random bytes for known answers: a counter run through a hash.
TRandomBytes Fixed(std::uint64_t seed)
{
    // Held by shared_ptr, so copies of the returned function share one counter. With a counter of
    // its own, a copy would give out the same blocks again.
    auto counter = std::make_shared<std::uint64_t>(0);
    return [seed, counter](unsigned char* buffer, std::size_t size) {
        for (std::size_t at = 0; at < size; at += 32) {
            const std::uint64_t block[2] = {seed, (*counter)++};
            unsigned char hash[32];
            crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(block), sizeof block,
                               nullptr, 0);
            // The last block is cut to what is still wanted: 40 bytes take 32 from one hash and 8
            // from the next. The rest of that hash is dropped, and the next call starts with a new
            // one.
            std::memcpy(buffer + at, hash, std::min<std::size_t>(32, size - at));
        }
    };
}

// One employee of the team: a vouched plan sealed to HR, its own password.
struct TEmployee {
    std::string Id;
    std::string Password;
    // Members counts these days for the team file and WritePlan ticks them in the plan. Changed
    // between the two calls, they make the file and the plan differ, which the last test uses.
    std::vector<TDate> Days;
    std::unique_ptr<TSealedEnvelope> Envelope;  // none: a classic plan
};

class TeamLoad : public ::testing::Test {
protected:
    static constexpr int Year = 2027;

    void SetUp() override
    {
        ASSERT_TRUE(InstallSealedPlans());
        ASSERT_TRUE(MakeSignerKeyPair(office) && MakeSignerKeyPair(stranger));
        // Derived from the office's signing key, so the office that vouches for the plans can also
        // open them.
        ASSERT_TRUE(ReadPublicKeyText(SignerPublicKeyText(office.Public), recipient));
        // Four employees have sealed plans and the fifth a classic one. The counts and sizes
        // expected in the tests are worked out from this table, so a change here has to be carried
        // over to them.
        const struct {
            const char* Id;
            const char* Password;
            std::vector<TDate> Days;
            bool Sealed;
        } team[] = {
            {"0042", "anna", {{7, 5}, {7, 6}, {7, 7}}, true},
            {"0043", "jan", {{7, 5}, {7, 6}}, true},
            {"0044", "ewa", {{7, 5}}, true},
            {"0045", "piotr", {}, true},
            {"0046", "", {{7, 5}, {12, 31}}, false},
        };
        for (const auto& t : team) {
            TEmployee employee{t.Id, t.Password, t.Days, nullptr};
            if (t.Sealed) {
                const TStatementRequest statement{t.Id, Year, &office.Secret};
                employee.Envelope =
                    TSealedEnvelope::ForPassword(t.Password, recipient, LeastSealCost, {}, &statement);
                ASSERT_TRUE(employee.Envelope);
            }
            // Moved, because the unique_ptr inside makes an employee impossible to copy.
            employees.push_back(std::move(employee));
        }
    }

    static TYearDays DaysOf(const std::vector<TDate>& dates, int year = Year)
    {
        // One flag for each day of the given year. A leap year needs 366, since DayOf gives 365
        // for its 31 December.
        TYearDays days(std::chrono::year{year}.is_leap() ? 366 : 365, false);
        for (const TDate& d : dates) days[DayOf(year, d.Month, d.Day)] = true;
        return days;
    }

    std::vector<TTeamMember> Members(std::size_t count = 5, int year = Year) const
    {
        std::vector<TTeamMember> members;
        for (std::size_t i = 0; i < count; ++i) {
            // Wraps round after the last employee, so a count above five would repeat people. The
            // tests here ask for five at most.
            const TEmployee& e = employees[i % employees.size()];
            std::optional<TSignKey> key;
            // The key comes from the statement in the employee's own envelope, which is why
            // OwnDaysIn can later find the entry with that envelope. The classic plan has no key,
            // yet its member still counts towards the team and its days.
            if (e.Envelope) key = e.Envelope->Statement()->Employee;
            members.push_back({DaysOf(e.Days, year), key});
        }
        return members;
    }

    std::string Make(std::optional<std::uint32_t> maxAway = 3, int year = Year, TRandomBytes random = {},
                     const TSignerKeyPair* signer = nullptr) const
    {
        std::string bytes;
        // The time is fixed, so two calls with the same random bytes can give equal files. EXPECT
        // is used because a fatal gtest assertion cannot stand in a function that returns a value.
        EXPECT_EQ(MakeTeamLoad(year, 1'800'000'000, Members(5, year), maxAway, (signer ? *signer : office).Secret,
                               bytes, std::move(random)),
                  TTeamLoadMade::Ok);
        return bytes;
    }

    // The employee's plan file in `dir`, as his program would have it.
    std::string WritePlan(const TempDir& dir, const TEmployee& e) const
    {
        TTestPlan plan;
        plan.IdEmployee = e.Id;
        plan.Pwd = e.Password;
        for (const TDate& d : e.Days) plan.SelectedDays.push_back(Code(Year, d.Month, d.Day));
        const std::string path = dir.File(e.Id + ".kwgu");
        // A classic plan is written by TTestPlan itself. A sealed one goes through the employee's
        // own envelope, so the file carries the same statement and key as Members put into the
        // team file.
        if (!e.Envelope) {
            plan.WriteTo(path);
            return path;
        }
        std::string bytes;
        EXPECT_TRUE(e.Envelope->Close(plan.Document(), bytes));
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    // The office vouches for the plans and signs the team files. The stranger is an equally valid
    // pair, but no test lists it as trusted.
    TSignerKeyPair office, stranger;
    TPublicKey recipient{};
    std::vector<TEmployee> employees;
};

// A plan document that says nothing on stderr.
struct TQuietPlan : TWorkingWithSingleXML {
    TQuietPlan()
    {
        Inform = [](const std::string&, const std::string&) {};
    }
};

}  // namespace

TEST_F(TeamLoad, TheFileHoldsTheCountsTheTeamAndTheLimitAsMade)
{
    const struct {
        const char* Name;
        int Year;
        // No limit and a limit of 0 are different things, and both have to come back as they went
        // in.
        std::optional<std::uint32_t> MaxAway;
    } cases[] = {
        {"a year of 365 days", 2027, 3},
        {"a leap year, its 31 December the 366th day", 2028, 3},
        {"no limit", 2027, std::nullopt},
        {"a limit of none away", 2027, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bytes = Make(c.MaxAway, c.Year);
        TTeamLoad load;
        ASSERT_TRUE(ReadTeamLoad(bytes, load));
        EXPECT_EQ(load.Year, c.Year);
        EXPECT_EQ(load.MadeAt, 1'800'000'000);
        EXPECT_EQ(load.TeamSize, 5u);
        EXPECT_EQ(load.MaxAway, c.MaxAway);
        EXPECT_EQ(load.Signer, office.Public);
        std::vector<std::uint16_t> away(std::chrono::year{c.Year}.is_leap() ? 366 : 365, 0);
        // From the table in SetUp: all but 0045 are away on 5 July, two on 6 July, one on 7 July,
        // and only the classic plan has 31 December. In 2028 the same dates lie one index further
        // on, because of 29 February.
        away[DayOf(c.Year, 7, 5)] = 4;
        away[DayOf(c.Year, 7, 6)] = 2;
        away[DayOf(c.Year, 7, 7)] = 1;
        away[DayOf(c.Year, 12, 31)] = 1;
        EXPECT_EQ(load.Away, away);
        ASSERT_EQ(load.Entries.size(), 5u);
        for (const std::string& entry : load.Entries) EXPECT_EQ(entry.size(), TeamEntrySize);
        // 31 fixed bytes, two for each day, the entries, and 96 at the end. For 2027 that is 31 +
        // 730 + 96 = 857 bytes and five entries.
        EXPECT_EQ(bytes.size(), 31 + 2 * away.size() + 5 * TeamEntrySize + 96);
    }
}

TEST_F(TeamLoad, EveryChangedOrCutByteIsRefused)
{
    const std::string bytes = Make();
    TTeamLoad load;
    ASSERT_TRUE(ReadTeamLoad(bytes, load));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(ReadTeamLoad(changed, load)) << "byte " << i << " changed";
        EXPECT_FALSE(ReadTeamLoad(bytes.substr(0, i), load)) << "cut to " << i << " bytes";
    }
    // Adding a char really appends a zero byte, which a "\0" literal would not. The length has to
    // match exactly; being long enough is not sufficient.
    EXPECT_FALSE(ReadTeamLoad(bytes + '\0', load));
}

TEST_F(TeamLoad, ATeamTooSmallToHideAnyoneOrAYearNoPlanHasGetsNoFile)
{
    // Three is the smallest team that gets a file. The text put into bytes beforehand shows that a
    // refusal leaves the caller's string alone.
    for (const std::size_t size : {0u, 1u, 2u}) {
        std::string bytes = "untouched";
        EXPECT_EQ(MakeTeamLoad(Year, 0, Members(size), 3, office.Secret, bytes), TTeamLoadMade::TooSmall) << size;
        EXPECT_EQ(bytes, "untouched");
    }
    std::string bytes;
    EXPECT_EQ(MakeTeamLoad(Year, 0, Members(3), 3, office.Secret, bytes), TTeamLoadMade::Ok);
    // 32 bytes are half of an Ed25519 secret key as libsodium keeps it, so this signer is refused
    // for its length.
    EXPECT_EQ(MakeTeamLoad(Year, 0, Members(3), 3, TSecretBytes(32), bytes), TTeamLoadMade::BadSigner);
    for (const int year : {0, 10000})
        EXPECT_EQ(MakeTeamLoad(year, 0, Members(3), 3, office.Secret, bytes), TTeamLoadMade::BadYear) << year;
}

TEST_F(TeamLoad, EachEntryOpensForItsEmployeeAloneWhereverTheShuffleLeftIt)
{
    // The same random bytes make the same file; other bytes put the entries
    // elsewhere.
    EXPECT_EQ(Make(3, Year, Fixed(1)), Make(3, Year, Fixed(1)));
    std::set<std::size_t> annasPlaces;
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        TTeamLoad load;
        ASSERT_TRUE(ReadTeamLoad(Make(3, Year, Fixed(seed)), load));
        for (std::size_t i = 0; i < load.Entries.size(); ++i) {
            // A copy of the load with entry i alone: OwnDaysIn succeeds on it just where that
            // entry is Anna's, which gives away her place.
            TTeamLoad one = load;
            one.Entries = {load.Entries[i]};
            if (OwnDaysIn(one, *employees[0].Envelope)) annasPlaces.insert(i);
        }
        // Stops before the fifth employee, whose classic plan has no envelope to open an entry
        // with.
        for (std::size_t e = 0; e < 4; ++e) {
            SCOPED_TRACE(employees[e].Id);
            const auto own = OwnDaysIn(load, *employees[e].Envelope);
            ASSERT_TRUE(own);
            EXPECT_EQ(*own, DaysOf(employees[e].Days));
        }
    }
    // If her entry lay in the same place for all eight seeds, the order would tell whose entry it
    // is.
    EXPECT_GT(annasPlaces.size(), 1u);

    // A plan vouched for with another statement, or not vouched at all, has
    // no entry of its own.
    TTeamLoad load;
    ASSERT_TRUE(ReadTeamLoad(Make(), load));
    // Id, year, signer and password are those of employee 0042, so the newly made employee key is
    // the only thing that can keep the entry shut.
    const TStatementRequest other{"0042", Year, &office.Secret};
    const auto outsider = TSealedEnvelope::ForPassword("anna", recipient, LeastSealCost, {}, &other);
    ASSERT_TRUE(outsider);
    EXPECT_FALSE(OwnDaysIn(load, *outsider)) << "a new password gives a new key";
    const auto unvouched = TSealedEnvelope::ForPassword("anna", recipient, LeastSealCost);
    EXPECT_FALSE(OwnDaysIn(load, *unvouched));
    EXPECT_FALSE(OwnDaysIn(load, TSealedEnvelope()));
}

TEST_F(TeamLoad, OthersAwayLeaveOutTheEmployeesOwnDays)
{
    TTeamLoadView view;
    // The own days are one shorter than the counts, so index 3 is past his days and index 4 past
    // both. On day 0 he is one of the three, which leaves 2. On day 2 the count is 0 although he
    // is marked, and an unsigned 0 - 1 would wrap to a huge number.
    view.Load.Away = {3, 3, 0, 1};
    view.Own = {true, false, true};
    EXPECT_EQ(view.OthersAway(0), 2u);
    EXPECT_EQ(view.OthersAway(1), 3u);
    EXPECT_EQ(view.OthersAway(2), 0u) << "never below none";
    EXPECT_EQ(view.OthersAway(3), 1u) << "past his days";
    EXPECT_EQ(view.OthersAway(4), 0u) << "past the year";
}

TEST_F(TeamLoad, TheFileBesideThePlanIsShownOnlyWhenTrustedAndOfThePlansYear)
{
    TempDir dir;
    const std::string plan = WritePlan(dir, employees[0]);
    const std::string team = dir.File(TeamLoadFileName(Year));
    EXPECT_EQ(TeamLoadFileName(Year), "zespol-2027.kwgt");
    // The second member is the fault met while reading the trusted keys, none here. The case with
    // a fault still lists the office's key and yet expects Untrusted: a fault outweighs any key
    // that was read.
    const TTrustedKeysRead trusted{{office.Public}, std::nullopt};
    const std::string good = Make();
    std::string damaged = good;
    damaged[40] = static_cast<char>(damaged[40] ^ 0x04);
    using S = TTeamLoadState;
    const struct {
        const char* Name;
        std::function<void()> Plant;
        TTrustedKeysRead Trusted;
        S State;
    } cases[] = {
        {"signed by a trusted key", [&] { WriteBytes(team, good); }, trusted, S::Shown},
        {"no file", [] {}, trusted, S::Missing},
        {"one byte changed", [&] { WriteBytes(team, damaged); }, trusted, S::Damaged},
        {"not a team file", [&] { WriteBytes(team, "zespol"); }, trusted, S::Damaged},
        {"signed by a key not trusted here", [&] { WriteBytes(team, Make(3, Year, {}, &stranger)); }, trusted,
         S::Untrusted},
        {"no trusted keys", [&] { WriteBytes(team, good); }, {}, S::NoTrustedKeys},
        {"the trusted keys refused",
         [&] { WriteBytes(team, good); },
         {{office.Public}, TTrustedKeyFault{dir.File("etc"), TTrustedKeyProblem::WrongOwner, 0, true}},
         S::Untrusted},
        {"another year's file under this year's name", [&] { WriteBytes(team, Make(3, 2026)); }, trusted,
         S::OtherYear},
        {"a link to a good file", [&] {
             WriteBytes(dir.File("elsewhere"), good);
             // The target is a good file, so the link itself is the only reason to refuse it.
             std::filesystem::create_symlink(dir.File("elsewhere"), team);
         }, trusted, S::Unreadable},
        {"a fifo, which must not hold the program up", [&] { ::mkfifo(team.c_str(), 0644); }, trusted,
         S::Unreadable},
        {"a folder", [&] { std::filesystem::create_directory(team); }, trusted, S::Unreadable},
        {"far larger than a team file can be", [&] {
             WriteBytes(team, good);
             // The file begins with good bytes, yet the answer is Unreadable and not Damaged: the
             // size is enough to refuse it. The shift is done in uintmax_t, since 1 << 33 does not
             // fit a 32-bit int.
             std::filesystem::resize_file(team, std::uintmax_t{1} << 33);  // sparse: 8 GiB
         }, trusted, S::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears whatever the last case planted, be it file, link, fifo or folder. A link is
        // removed itself and not followed; left in place, it would send the next case's bytes to
        // its target.
        std::filesystem::remove_all(team);
        c.Plant();
        TQuietPlan opened;
        ASSERT_TRUE(opened.LoadPlan(plan));
        ASSERT_EQ(opened.OpenSealedPlan({employees[0].Password, {}}), TEnvelopeStatus::Ok);
        const TTeamLoadView view = TeamLoadBeside(opened, c.Trusted);
        EXPECT_EQ(view.State, c.State);
        // A file of another year keeps its content, so the caller can say which year it is for. In
        // the other refused states the counts have to be empty.
        if (c.State == S::OtherYear) {
            EXPECT_EQ(view.Load.Year, 2026);
        } else if (c.State != S::Shown) {
            EXPECT_TRUE(view.Load.Away.empty()) << "nothing of an untrusted file kept";
        }
    }
}

TEST_F(TeamLoad, TheEmployeesOwnDaysComeFromHisEntryOrElseFromThePlan)
{
    TempDir dir;
    // Written before the extra day is added below, so the entry in the team file holds three days
    // and the plan holds four. That difference shows which of the two the view was filled from.
    ASSERT_TRUE(WriteBytes(dir.File(TeamLoadFileName(Year)), Make()));
    const TTrustedKeysRead trusted{{office.Public}, std::nullopt};
    // The entry holds the days as counted: the plan has ticked one more since.
    TEmployee& anna = employees[0];
    anna.Days.push_back({8, 2});
    const std::string annasPlan = WritePlan(dir, anna);
    const std::string classicPlan = WritePlan(dir, employees[4]);
    TSecretBytes hrBox(crypto_box_SECRETKEYBYTES);
    // Turns the office's signing secret into the matching box secret, the private half of the
    // recipient key the plans were sealed to.
    ASSERT_EQ(crypto_sign_ed25519_sk_to_curve25519(hrBox.Data(), office.Secret.Data()), 0);

    const struct {
        const char* Name;
        std::string Plan;
        TEnvelopeSecret Secret;
        // True where the days come from the plan itself: HR's key opens the plan but not the
        // employee's entry, and a classic plan has no key at all.
        bool Guessed;
        std::vector<TDate> Own;
    } cases[] = {
        {"with the plan's password: his entry", annasPlan, {"anna", {}}, false, {{7, 5}, {7, 6}, {7, 7}}},
        {"with HR's key: the days as loaded", annasPlan, {{}, {hrBox.Data(), hrBox.Size()}}, true,
         {{7, 5}, {7, 6}, {7, 7}, {8, 2}}},
        {"a classic plan: the days as loaded", classicPlan, {}, true, {{7, 5}, {12, 31}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuietPlan opened;
        ASSERT_TRUE(opened.LoadPlan(c.Plan));
        // A classic plan is ready after LoadPlan; a sealed one has no days to show until it is
        // opened.
        if (opened.IsSealed()) {
            ASSERT_EQ(opened.OpenSealedPlan(c.Secret), TEnvelopeStatus::Ok);
        }
        const TTeamLoadView view = TeamLoadBeside(opened, trusted);
        ASSERT_EQ(view.State, TTeamLoadState::Shown);
        EXPECT_EQ(view.OwnGuessed, c.Guessed);
        EXPECT_EQ(view.Own, DaysOf(c.Own));
        // Four people are away on 5 July and the employee is one of them in all three cases, so 4
        // - 1 = 3 others remain.
        EXPECT_EQ(view.OthersAway(DayOf(Year, 7, 5)), 3u);
        EXPECT_EQ(view.Load.TeamSize, 5u);
        EXPECT_EQ(view.Load.MaxAway, 3u);
    }
}
