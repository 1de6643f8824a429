// The team's load made by report --key as .kwgt, and read beside a plan by
// show and check. What a colleague holds (every employee's id and public key
// from the plans' statements, and the file) must not give back anyone's days.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FirstKindKeys.h"
#include "TempDir.h"
#include "ToolRun.h"
#include "uSealKeys.h"
#include "uSealedPlan.h"
#include "uTeamLoad.h"
#include "uTrustedKeys.h"

namespace {

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct TMember {
    std::string Id, Name, Password, Chosen;
};

// A team of five sealed with HR's key, each plan its own password; 5 July is
// a day four of them are away, 6 July two.
struct TTeam {
    TempDir Dir;
    std::string Key = Dir.File("hr");
    std::string Plans = Dir.File("plans");
    std::string File = Dir.File("plans/" + TeamLoadFileName(2027));
    std::vector<TMember> Members = {
        {"0042", "Anna", "anna-pass", "2027-07-05..2027-07-07"},
        {"0043", "Jan", "jan-pass", "2027-07-05..2027-07-06"},
        {"0044", "Ewa", "ewa-pass", "2027-07-05"},
        {"0045", "Piotr", "piotr-pass", "2027-08-02"},
        {"0046", "Zofia", "zofia-pass", "2027-07-05,2027-12-31"},
    };

    TTeam()
    {
        std::filesystem::create_directory(Plans);
        EXPECT_EQ(RunTool({"keygen", "--out", Key, "--no-passphrase"}).Status, 0);
        for (const TMember& m : Members) {
            const TToolRun made =
                RunTool({"new", Path(m), "--year", "2027", "--days-due", "26", "--employee-id", m.Id, "--name", m.Name,
                         "--chosen", m.Chosen, "--seal", "--key", Key, "--password-stdin"},
                        m.Password + "\n");
            EXPECT_EQ(made.Status, 0) << made.Err;
        }
    }
    std::string Path(const TMember& m) const { return Plans + "/" + m.Id + ".kwgu"; }
    TToolRun Report(std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> args = {"report", Plans, "--out", File, "--force", "--key", Key, "--max-away", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args);
    }
    // Each plan opened as its employee's program opens it, once: the key
    // derivation is slow on purpose.
    const std::vector<std::unique_ptr<TSealedEnvelope>>& Opened()
    {
        for (std::size_t i = opened_.size(); i < Members.size(); ++i) {
            opened_.push_back(std::make_unique<TSealedEnvelope>());
            std::string document;
            EXPECT_EQ(opened_.back()->Open(ReadBytes(Path(Members[i])), {Members[i].Password, {}}, document),
                      TEnvelopeStatus::Ok);
        }
        return opened_;
    }

private:
    std::vector<std::unique_ptr<TSealedEnvelope>> opened_;
};

std::size_t Day(unsigned month, unsigned day)
{
    static constexpr unsigned before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return before[month - 1] + day - 1;  // 2027
}

std::string View(const unsigned char* bytes, std::size_t size)
{
    return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

TEST(TeamLoad, AColleagueWithEveryStatementAndTheFileCannotTellAnyonesDays)
{
    TTeam team;
    const TToolRun made = team.Report();
    ASSERT_EQ(made.Status, 0) << made.Err;
    const std::string bytes = ReadBytes(team.File);
    TTeamLoad load;
    ASSERT_TRUE(ReadTeamLoad(bytes, load));
    EXPECT_EQ(load.TeamSize, 5u);
    EXPECT_EQ(load.MaxAway, 3u);
    EXPECT_EQ(load.Away[Day(7, 5)], 4);
    EXPECT_EQ(load.Away[Day(7, 6)], 2);
    EXPECT_EQ(load.Away[Day(8, 2)], 1);
    for (const std::string& entry : load.Entries) EXPECT_EQ(entry.size(), TeamEntrySize);
    EXPECT_EQ(bytes.size(), 31 + 2 * 365 + 5 * TeamEntrySize + 96) << "nothing but fixed-size entries";

    // What a colleague knows of everyone: the statements, read without any
    // password, and so each one's public keys.
    std::vector<TSignKey> employeeKeys;
    for (const TMember& m : team.Members) {
        TSealedHeader header;
        const std::string plan = ReadBytes(team.Path(m));
        ASSERT_TRUE(ReadSealedHeader(plan, header));
        ASSERT_TRUE(header.Statement);
        EXPECT_EQ(header.Statement->IdEmployee, m.Id);
        employeeKeys.push_back(header.Statement->Employee);
    }

    // None of it, nor any of the days, is in the file's bytes as it is.
    for (std::size_t i = 0; i < team.Members.size(); ++i) {
        const TMember& m = team.Members[i];
        SCOPED_TRACE(m.Id);
        EXPECT_FALSE(Has(bytes, m.Id));
        EXPECT_FALSE(Has(bytes, m.Name));
        EXPECT_FALSE(Has(bytes, View(employeeKeys[i].data(), 32)));
        unsigned char box[32];
        ASSERT_EQ(crypto_sign_ed25519_pk_to_curve25519(box, employeeKeys[i].data()), 0);
        EXPECT_FALSE(Has(bytes, View(box, sizeof box)));
        const auto days = OwnDaysIn(load, *team.Opened()[i]);
        ASSERT_TRUE(days) << "his program finds his entry";
        std::string bitmap(TeamBitmapSize, '\0');
        for (std::size_t d = 0; d < days->size(); ++d)
            if ((*days)[d]) bitmap[d / 8] = static_cast<char>(bitmap[d / 8] | (1 << (d % 8)));
        EXPECT_FALSE(Has(bytes, bitmap)) << "his days in the clear";
    }
    for (const char* date : {"20270705", "2027-07-05", "05.07.2027", "0507", "0705"}) EXPECT_FALSE(Has(bytes, date));

    // Each entry opens for one employee alone, with the key only his
    // password gives: the others' programs cannot open it.
    for (std::size_t e = 0; e < load.Entries.size(); ++e) {
        std::vector<std::string> openers;
        for (std::size_t i = 0; i < team.Members.size(); ++i) {
            TTeamLoad one = load;
            one.Entries = {load.Entries[e]};
            if (OwnDaysIn(one, *team.Opened()[i])) openers.push_back(team.Members[i].Id);
        }
        EXPECT_EQ(openers.size(), 1u) << "entry " << e;
    }
    // The plan opened with HR's key alone (no password) has no key to open
    // any entry with.
    TSealedEnvelope byHr;
    EXPECT_FALSE(OwnDaysIn(load, byHr));

    // The entries' order changes from file to file: a place says nothing.
    const auto order = [&](const std::string& file) {
        TTeamLoad again;
        EXPECT_TRUE(ReadTeamLoad(file, again));
        std::vector<std::string> ids;
        for (const std::string& entry : again.Entries)
            for (std::size_t i = 0; i < team.Members.size(); ++i) {
                TTeamLoad one = again;
                one.Entries = {entry};
                if (OwnDaysIn(one, *team.Opened()[i])) ids.push_back(team.Members[i].Id);
            }
        return ids;
    };
    const auto first = order(bytes);
    bool moved = false;
    for (int run = 0; run < 4 && !moved; ++run) {
        ASSERT_EQ(team.Report().Status, 0);
        moved = order(ReadBytes(team.File)) != first;
    }
    EXPECT_TRUE(moved) << "the same order in five files";
}

TEST(TeamLoad, NoFileWithoutASigningKeyOrForATeamThatWouldNameItsMembers)
{
    TTeam team;
    TKeyPair firstKind;
    ASSERT_TRUE(MakeKeyPair(firstKind));
    const std::string oldKey = team.Dir.File("old");
    ASSERT_TRUE(WriteBytes(oldKey, PrivateKeyText(firstKind.Private, "")));
    ASSERT_EQ(::chmod(oldKey.c_str(), 0600), 0);
    const std::string two = team.Dir.File("two");
    std::filesystem::create_directory(two);
    for (std::size_t i = 0; i < 2; ++i)
        std::filesystem::copy_file(team.Path(team.Members[i]), two + "/" + team.Members[i].Id + ".kwgu");
    const std::string out = team.Dir.File("zespol-2027.kwgt");
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        std::string Says;
    } cases[] = {
        {"no key", {"report", team.Plans, "--out", out, "--password-stdin"}, 2, "needs --key"},
        {"a key that cannot sign", {"report", team.Plans, "--out", out, "--key", oldKey}, 1, "cannot sign"},
        {"a team of two", {"report", two, "--out", out, "--key", team.Key}, 1, "at least 3"},
        {"three given, two of them one employee's and so left out",
         {"report", team.Path(team.Members[0]), team.Path(team.Members[1]), two + "/0042.kwgu", "--out", out, "--key",
          team.Key},
         1, "at least 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TToolRun r = RunTool(c.Args, "x\n");
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_TRUE(Has(r.Err, c.Says)) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A plan the key does not vouch for could have been put in the folder by
// anyone who may write there: it would move the counts every colleague sees.
TEST(TeamLoad, APlanTheKeyDoesNotVouchForIsNamedAndNotCounted)
{
    TTeam team;
    const std::string classic = team.Plans + "/0047.kwgu";
    ASSERT_EQ(RunTool({"new", classic, "--year", "2027", "--days-due", "26", "--employee-id", "0047", "--chosen",
                       "2027-07-06", "--password-stdin"},
                      "planted\n")
                  .Status,
              0);
    const TToolRun made = team.Report();
    EXPECT_EQ(made.Status, 1);
    EXPECT_TRUE(Has(made.Err, classic)) << made.Err;
    TTeamLoad load;
    ASSERT_TRUE(ReadTeamLoad(ReadBytes(team.File), load));
    EXPECT_EQ(load.TeamSize, 5u);
    EXPECT_EQ(load.Away[Day(7, 6)], 2) << "the planted day is not counted";
}

namespace {

// The trusted-key folders of one test: the system one empty, the user's
// holding what the test puts there.
class TrustedFolders {
public:
    TrustedFolders()
    {
        TTrustedKeys::SystemFolder = Dir.File("etc");
        TTrustedKeys::SystemOwner = ::geteuid();
        std::filesystem::create_directories(Dir.File("etc"));
        std::filesystem::create_directories(User());
        ::setenv("XDG_CONFIG_HOME", Dir.File("config").c_str(), 1);
    }
    ~TrustedFolders()
    {
        TTrustedKeys::SystemFolder = savedFolder_;
        TTrustedKeys::SystemOwner = savedOwner_;
        if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string User() const { return Dir.File("config/wakanto/trusted-keys"); }

    TempDir Dir;

private:
    const std::string savedFolder_ = TTrustedKeys::SystemFolder;
    const uid_t savedOwner_ = TTrustedKeys::SystemOwner;
    const std::optional<std::string> savedConfig_ =
        std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME")) : std::nullopt;
};

}  // namespace

TEST(TeamLoad, ShowAndCheckGiveTheOthersAwayOnEachChosenDay)
{
    TTeam team;
    ASSERT_EQ(team.Report().Status, 0);
    const TMember& anna = team.Members[0];
    TrustedFolders folders;
    ASSERT_TRUE(WriteBytes(folders.User() + "/hr.pub", ReadBytes(team.Key + ".pub")));
    ASSERT_EQ(::chmod((folders.User() + "/hr.pub").c_str(), 0644), 0);

    // Her password: her own days taken out by her entry.
    const TToolRun json = RunTool({"show", "--json", team.Path(anna), "--password-stdin"}, anna.Password + "\n");
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_TRUE(Has(json.Out, "\"teamLoad\": {\"state\": \"shown\", \"file\": \"zespol-2027.kwgt\", \"madeOn\": \""))
        << json.Out;
    EXPECT_TRUE(Has(json.Out, "\"teamSize\": 5, \"maxAway\": 3, \"ownGuessed\": false"));
    EXPECT_TRUE(Has(json.Out, "{\"date\": \"2027-07-05\", \"othersAway\": 3, \"atLimit\": true}"));
    EXPECT_TRUE(Has(json.Out, "{\"date\": \"2027-07-06\", \"othersAway\": 1, \"atLimit\": false}"));
    EXPECT_TRUE(Has(json.Out, "{\"date\": \"2027-07-07\", \"othersAway\": 0, \"atLimit\": false}"));
    EXPECT_FALSE(Has(json.Out, "2027-08-02")) << "only her chosen days";

    const TToolRun text = RunTool({"show", team.Path(anna), "--password-stdin"}, anna.Password + "\n");
    EXPECT_TRUE(Has(text.Out, "Team load:            zespol-2027.kwgt, made ")) << text.Out;
    EXPECT_TRUE(Has(text.Out, "Others away:          2027-07-05 3 (at the limit), 2027-07-06 1, 2027-07-07 0"))
        << text.Out;

    // check notes the full day and keeps its status.
    const TToolRun check = RunTool({"check", team.Path(anna), "--password-stdin"}, anna.Password + "\n");
    EXPECT_EQ(check.Status, 0) << check.Out;
    EXPECT_TRUE(Has(check.Out, "note: zespol-2027.kwgt counts as many colleagues away as the limit of 3 allows, or "
                               "more, on chosen days: 2027-07-05\n"))
        << check.Out;

    // HR's --key judges by itself, and has no entry: the days as loaded.
    const TToolRun byKey = RunTool({"show", "--json", team.Path(anna), "--key", team.Key});
    EXPECT_TRUE(Has(byKey.Out, "\"ownGuessed\": true")) << byKey.Out;
    EXPECT_TRUE(Has(byKey.Out, "{\"date\": \"2027-07-05\", \"othersAway\": 3, \"atLimit\": true}"));

    // Not shown, and why, never a fault.
    const auto state = [&] {
        const TToolRun r = RunTool({"show", "--json", team.Path(anna), "--password-stdin"}, anna.Password + "\n");
        EXPECT_EQ(r.Status, 0) << r.Err;
        const auto at = r.Out.find("\"teamLoad\": {\"state\": \"");
        return at == std::string::npos ? r.Out : r.Out.substr(at + 23, r.Out.find('"', at + 23) - at - 23);
    };
    std::filesystem::remove(folders.User() + "/hr.pub");
    EXPECT_EQ(state(), "noTrustedKeys");
    TSignerKeyPair other;
    ASSERT_TRUE(MakeSignerKeyPair(other));
    ASSERT_TRUE(WriteBytes(folders.User() + "/other.pub", SignerPublicKeyText(other.Public)));
    EXPECT_EQ(state(), "untrusted");
    const TToolRun untrustedCheck =
        RunTool({"check", team.Path(anna), "--password-stdin"}, anna.Password + "\n");
    EXPECT_EQ(untrustedCheck.Status, 0);
    EXPECT_TRUE(Has(untrustedCheck.Out, "note: zespol-2027.kwgt is not signed by a trusted key")) << untrustedCheck.Out;
    std::filesystem::remove(team.File);
    EXPECT_EQ(state(), "missing");
    const TToolRun quiet = RunTool({"check", team.Path(anna), "--password-stdin"}, anna.Password + "\n");
    EXPECT_FALSE(Has(quiet.Out, "zespol")) << "no file, no note";
}
