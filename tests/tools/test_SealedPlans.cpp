// wakanto-plan and sealed plans: made sealed, read with the password or the
// key of the people who hand plans out, sealed and unsealed in place, and
// refused whole when damaged.

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "TestPlan.h"
#include "ToolRun.h"
#include "uPlanEnvelope.h"

namespace {

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(SealedPlans, ASealedPlanIsReadOnlyWithItsPassword)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    const TToolRun made = RunTool({"new", plan, "--year", "2027", "--days-due", "26", "--surname", "Kowalska",
                                   "--chosen", "07-05", "--seal", "--password-stdin"},
                                  "tajne\n");
    ASSERT_EQ(made.Status, 0) << made.Err;
    const std::string bytes = ReadBytes(plan);
    EXPECT_TRUE(IsSealedPlan(bytes));
    for (const char* secret : {"tajne", "Kowalska", "20270705"}) EXPECT_FALSE(Has(bytes, secret)) << secret;

    const TToolRun shown = RunTool({"show", plan, "--password-stdin"}, "tajne\n");
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    EXPECT_TRUE(Has(shown.Out, "Surname:              Kowalska\n")) << shown.Out;
    EXPECT_TRUE(Has(shown.Out, "Envelope:             sealed (password)\n")) << shown.Out;
    TFakeTerminal terminal{{"tajne"}, {}};
    const TToolRun json = RunTool({"show", "--json", plan}, "", &terminal);
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_TRUE(Has(json.Out, "  \"envelope\": \"sealed\",\n  \"recipientSlot\": false,\n")) << json.Out;
    EXPECT_EQ(terminal.Prompts, std::vector<std::string>{"Password for " + plan + ": "});

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        int Status;
        std::string Err;
    } refused[] = {
        {"show, wrong password", {"show", plan, "--password-stdin"}, "Tajne\n", 1, "wrong password for " + plan},
        {"check, wrong password", {"check", plan, "--password-stdin"}, "tajne \n", 1, "wrong password for " + plan},
        {"report, empty password", {"report", plan, "--out", plan + ".csv", "--password-stdin"}, "\n", 1,
         "wrong password for " + plan},
        {"decode, no terminal", {"decode", plan}, "", 2, "give --password-stdin or --key"},
        {"encode over it, refused", {"encode", plan}, "x", 1, "already exists"},
        {"seal again", {"seal", plan}, "", 1, "is a sealed plan"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        const TToolRun r = RunTool(c.Args, c.Input);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Has(r.Err, c.Err)) << r.Err;
        EXPECT_FALSE(Has(r.Err, "tajne")) << r.Err;
    }
    EXPECT_EQ(ReadBytes(plan), bytes);
}

TEST(SealedPlans, DecodeLeavesASealedPlansPasswordOutUnlessAsked)
{
    TTestPlanFile file;
    ASSERT_EQ(RunTool({"seal", file.Path}).Status, 0);
    const std::string document = TTestPlan{}.Document();
    std::string without = document;
    without.replace(without.find("<PWD>sekret</PWD>"), 17, "<PWD></PWD>");

    EXPECT_EQ(RunTool({"decode", file.Path, "--password-stdin"}, "sekret\n").Out, without + "\n");
    EXPECT_EQ(RunTool({"decode", "--with-password", file.Path, "--password-stdin"}, "sekret\n").Out,
              document + "\n");
}

TEST(SealedPlans, SealThenUnsealGivesBackTheClassicPlanByteForByte)
{
    TTestPlan fixture;
    fixture.Checksum = 7;
    fixture.SelectedDays = {"20270705", "x1"};  // not checked: kept as it stands
    TTestPlanFile file(fixture);
    TempDir keys;
    ASSERT_EQ(RunTool({"keygen", "--out", keys.File("hr"), "--no-passphrase"}).Status, 0);

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
    } unsealers[] = {
        {"with the password", {"unseal", file.Path, "--password-stdin"}, "sekret\n"},
        {"with the key", {"unseal", file.Path, "--key", keys.File("hr")}, ""},
    };
    for (const auto& c : unsealers) {
        SCOPED_TRACE(c.Name);
        const TToolRun sealed = RunTool({"seal", file.Path, "--recipient", keys.File("hr.pub")});
        ASSERT_EQ(sealed.Status, 0) << sealed.Err;
        ASSERT_TRUE(IsSealedPlan(ReadBytes(file.Path)));
        const TToolRun shown = RunTool({"show", file.Path, "--key", keys.File("hr")});
        EXPECT_TRUE(Has(shown.Out, "Envelope:             sealed (password, recipient key)\n")) << shown.Out;
        EXPECT_TRUE(Has(shown.Out, "Counter:              7\n")) << shown.Out;

        const TToolRun r = RunTool(c.Args, c.Input);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_TRUE(file.Untouched());
        const TToolRun again = RunTool({"unseal", file.Path});
        EXPECT_EQ(again.Status, 1);
        EXPECT_EQ(again.Err, "wakanto-plan: " + file.Path + " is not sealed\n");
    }
}

TEST(SealedPlans, OneKeyReadsAWholeSealedStaff)
{
    TempDir dir;
    const std::string key = dir.File("hr");
    const TToolRun keygen = RunTool({"keygen", "--out", key, "--passphrase-stdin"}, "zdanie kadr\n");
    ASSERT_EQ(keygen.Status, 0) << keygen.Err;
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    WriteBytes(dir.File("staff.csv"), "id;name;surname;days-due;days-carried;password\n"
                                      "0042;Anna;Kowalska;26;0;\n"
                                      "0043;Jan;Nowak;20;2;swoje\n");
    const TToolRun batch = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("plans"), "--year",
                                    "2027", "--seal", "--recipient", key + ".pub"});
    ASSERT_EQ(batch.Status, 0) << batch.Err;
    for (const char* id : {"0042", "0043"}) EXPECT_TRUE(IsSealedPlan(ReadBytes(dir.File("plans/") + id + ".kwgu")));

    const std::vector<std::string> report = {"report", dir.File("plans/0042.kwgu"), dir.File("plans/0043.kwgu"),
                                             "--out", dir.File("team.csv"), "--key", key, "--password-stdin"};
    const TToolRun wrong = RunTool(report, "zdanie\n");
    EXPECT_EQ(wrong.Status, 1);
    EXPECT_TRUE(Has(wrong.Err, "wrong passphrase for " + key)) << wrong.Err;
    // The key opens every plan; made with its public key alone, which anyone
    // may hold, none is taken for its employee's.
    const TToolRun read = RunTool(report, "zdanie kadr\n");
    EXPECT_EQ(read.Status, 1);
    for (const char* id : {"0042", "0043"}) {
        const std::string path = dir.File("plans/") + id + ".kwgu";
        EXPECT_TRUE(Has(read.Out, path + ": employee " + id + ", year 2027, counter 0, not vouched for")) << read.Out;
        EXPECT_TRUE(Has(read.Err, path + " is not vouched for by the key, which vouches for plans")) << read.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("team.csv")));

    // A classic plan put in the place of a sealed one is read, and named.
    const std::string staffPlan = dir.File("plans/0043.kwgu");
    ASSERT_EQ(RunTool({"unseal", staffPlan, "--password-stdin"}, "swoje\n").Status, 0);
    const TToolRun mixed = RunTool({"show", staffPlan, "--key", key, "--password-stdin"}, "zdanie kadr\n");
    EXPECT_EQ(mixed.Status, 0);
    EXPECT_EQ(mixed.Err, "wakanto-plan: warning: " + staffPlan +
                             " is not sealed; anyone who can write its folder may have written it\n");
    ASSERT_EQ(RunTool({"seal", staffPlan}).Status, 0);

    // The employee's own password opens the plan, the key's passphrase does not.
    EXPECT_EQ(RunTool({"show", dir.File("plans/0043.kwgu"), "--password-stdin"}, "swoje\n").Status, 0);
    EXPECT_EQ(RunTool({"show", dir.File("plans/0043.kwgu"), "--password-stdin"}, "zdanie kadr\n").Status, 1);
}

TEST(SealedPlans, ADamagedSealedPlanIsRefusedWholeAndLeftAsItIs)
{
    TTestPlanFile file;
    ASSERT_EQ(RunTool({"seal", file.Path}).Status, 0);
    std::string bytes = ReadBytes(file.Path);
    bytes[bytes.size() - 30] = static_cast<char>(bytes[bytes.size() - 30] ^ 0x40);
    ASSERT_TRUE(WriteBytes(file.Path, bytes));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", file.Path, "--password-stdin"},
          std::vector<std::string>{"unseal", file.Path, "--password-stdin"}}) {
        const TToolRun r = RunTool(args, "sekret\n");
        EXPECT_EQ(r.Status, 1) << args[0];
        EXPECT_EQ(r.Err, "wakanto-plan: " + file.Path +
                             " is damaged or was changed by someone without its password or key; nothing was read\n");
        EXPECT_EQ(ReadBytes(file.Path), bytes) << args[0];
    }
}
