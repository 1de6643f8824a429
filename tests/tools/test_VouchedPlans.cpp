// Plans that the key of the people who hand plans out vouches for: a plan
// swapped in by a colleague who can write the folder and holds the public
// key, but not the employee's password, is named by report --key and
// check --key, and the swapped file is left as it is.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "ToolRun.h"
#include "uSealKeys.h"
#include "uSealedPlan.h"

namespace {

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The bytes and the modification time: what "nothing written" means.
struct TFileState {
    std::string Bytes;
    long long Seconds = 0, Nanoseconds = 0;
    bool operator==(const TFileState&) const = default;
};

TFileState StateOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {ReadBytes(path), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// A staff of two vouched plans: 0042 (password "anna"), 0043 ("jan").
struct TVouchedStaff {
    TempDir Dir;
    std::string Key = Dir.File("hr");
    std::string Anna = Dir.File("0042.kwgu");
    std::string Jan = Dir.File("0043.kwgu");

    TVouchedStaff()
    {
        EXPECT_EQ(RunTool({"keygen", "--out", Key, "--no-passphrase"}).Status, 0);
        for (const auto& [path, id, password] :
             {std::tuple{Anna, "0042", "anna\n"}, std::tuple{Jan, "0043", "jan\n"}}) {
            const TToolRun made = RunTool({"new", path, "--year", "2027", "--days-due", "26", "--employee-id", id,
                                           "--seal", "--key", Key, "--password-stdin"},
                                          password);
            EXPECT_EQ(made.Status, 0) << made.Err;
        }
    }
    TToolRun Report() const
    {
        return RunTool({"report", Anna, Jan, "--out", Dir.File("team.csv"), "--force", "--key", Key});
    }
};

}  // namespace

TEST(VouchedPlans, AGenuineStaffIsReadWithEachCounter)
{
    TVouchedStaff staff;
    const TToolRun report = staff.Report();
    ASSERT_EQ(report.Status, 0) << report.Err;
    EXPECT_EQ(report.Err, "");
    EXPECT_EQ(report.Out, staff.Anna + ": employee 0042, year 2027, counter 0, vouched for\n" + staff.Jan +
                              ": employee 0043, year 2027, counter 0, vouched for\n");
    const TToolRun check = RunTool({"check", staff.Anna, "--key", staff.Key});
    EXPECT_EQ(check.Status, 0) << check.Err;
    EXPECT_TRUE(Has(check.Out, staff.Anna + ": employee 0042, year 2027, counter 0, vouched for\n")) << check.Out;

    // The employee's own password still opens the plan, another does not.
    EXPECT_EQ(RunTool({"show", staff.Anna, "--password-stdin"}, "anna\n").Status, 0);
    EXPECT_EQ(RunTool({"show", staff.Anna, "--password-stdin"}, "jan\n").Status, 1);

    // A save with the password raises the counter and signs again; an older
    // genuine copy put back is still vouched for, and only its counter shows it.
    const std::string older = ReadBytes(staff.Anna);
    {
        TWorkingWithSingleXML plan;
        plan.Inform = [](const std::string&, const std::string&) {};
        ASSERT_TRUE(plan.LoadPlan(staff.Anna));
        ASSERT_EQ(plan.OpenSealedPlan({"anna", {}}), TEnvelopeStatus::Ok);
        ASSERT_TRUE(plan.SavePlan());
    }
    EXPECT_TRUE(Has(staff.Report().Out, staff.Anna + ": employee 0042, year 2027, counter 1, vouched for\n"));
    ASSERT_TRUE(WriteBytes(staff.Anna, older));
    const TToolRun putBack = staff.Report();
    EXPECT_EQ(putBack.Status, 0);
    EXPECT_TRUE(Has(putBack.Out, staff.Anna + ": employee 0042, year 2027, counter 0, vouched for\n"));
}

TEST(VouchedPlans, EveryCommandThatMakesSealedPlansVouchesWithTheKey)
{
    TempDir dir;
    const std::string key = dir.File("hr");
    ASSERT_EQ(RunTool({"keygen", "--out", key, "--no-passphrase"}).Status, 0);
    WriteBytes(dir.File("staff.csv"), "id;name;surname;days-due;days-carried;password\n0044;Ewa;Lis;26;0;ewa\n");
    ASSERT_EQ(RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("plans"), "--year", "2027",
                       "--seal", "--key", key})
                  .Status,
              0);
    TTestPlanFile classic;  // 0042, 2027
    // Vouched for under its new password: the employee's key in the statement derives from it.
    const TToolRun sealed = RunTool({"seal", classic.Path, "--key", key, "--password-stdin"}, "nowe\n");
    ASSERT_EQ(sealed.Status, 0) << sealed.Err;
    EXPECT_EQ(RunTool({"show", classic.Path, "--password-stdin"}, "nowe\n").Status, 0);

    for (const auto& [path, line] :
         {std::pair{dir.File("plans/0044.kwgu"), std::string(": employee 0044, year 2027, counter 0, vouched for\n")},
          std::pair{classic.Path, std::string(": employee 0042, year 2027, counter 1, vouched for\n")}}) {
        const TToolRun check = RunTool({"check", path, "--key", key});
        EXPECT_EQ(check.Status, 0) << check.Err;
        EXPECT_TRUE(Has(check.Out, path + line)) << check.Out;
    }
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Err;
    } refused[] = {
        {"both keys", {"seal", classic.Path, "--key", key, "--recipient", key + ".pub"}, "exclude each other"},
        {"a public key for --key", {"new", dir.File("x.kwgu"), "--days-due", "26", "--seal", "--key", key + ".pub"}, "not a private key"},
        {"--key without --seal", {"new", dir.File("x.kwgu"), "--days-due", "26", "--key", key}, "--key needs --seal"},
    };
    for (const auto& c : refused) {
        const TToolRun r = RunTool(c.Args, "x\n");
        EXPECT_NE(r.Status, 0) << c.Name;
        EXPECT_TRUE(Has(r.Err, c.Err)) << c.Name << ": " << r.Err;
    }
}

TEST(VouchedPlans, APlanSwappedInIsNamedAndLeftOut)
{
    // Jan knows his own password: he can make his plan say it is Anna's, and
    // sign that with his own key, but HR's statement still names 0043.
    const auto janAsAnna = [](TVouchedStaff& staff) {
        TSealedEnvelope envelope;
        std::string document;
        ASSERT_EQ(envelope.Open(ReadBytes(staff.Jan), {"jan", {}}, document), TEnvelopeStatus::Ok);
        document.replace(document.find("<IDEMPLOYEE>0043"), 16, "<IDEMPLOYEE>0042");
        std::string bytes;
        ASSERT_TRUE(envelope.Close(document, bytes));
        ASSERT_TRUE(WriteBytes(staff.Anna, bytes));
    };
    const struct {
        const char* Name;
        std::function<void(TVouchedStaff&)> Swap;
        std::string Named;  // after the path
    } cases[] = {
        {"sealed by a colleague with HR's public key, under her name",
         [](TVouchedStaff& staff) {
             ASSERT_EQ(RunTool({"new", staff.Anna, "--force", "--year", "2027", "--days-due", "40", "--employee-id",
                                "0042", "--seal", "--recipient", staff.Key + ".pub", "--password-stdin"},
                               "kolega\n")
                           .Status,
                       0);
         },
         " is not vouched for by the key, unlike the other plans: it may have been replaced"},
        {"vouched for by the colleague's own key, for HR to open",
         [](TVouchedStaff& staff) {
             // keygen's pairs, but written by a program of his own: the
             // statement signed by his key, the slot for HR's.
             TSignerKeyPair own;
             ASSERT_TRUE(MakeSignerKeyPair(own));
             TPublicKey hr{};
             ASSERT_TRUE(ReadPublicKeyText(ReadBytes(staff.Key + ".pub"), hr));
             const TStatementRequest statement{"0042", 2027, &own.Secret};
             auto envelope = TSealedEnvelope::ForPassword("kolega", hr, LeastSealCost, {}, &statement);
             std::string bytes;
             ASSERT_TRUE(envelope && envelope->Close(TTestPlan{}.Document(), bytes));
             ASSERT_TRUE(WriteBytes(staff.Anna, bytes));
         },
         " is vouched for by another key than " + std::string("HRKEY") + ": it may have been replaced"},
        {"a classic plan swapped in",
         [](TVouchedStaff& staff) {
             ASSERT_EQ(RunTool({"new", staff.Anna, "--force", "--year", "2027", "--days-due", "40", "--employee-id",
                                "0042", "--password-stdin"},
                               "kolega\n")
                           .Status,
                       0);
         },
         " is not sealed: it may have been replaced"},
        {"a statement naming another employee", janAsAnna,
         " was made for the employee 0043 and the year 2027, not for its own fields: it may have been replaced"},
        {"a body re-sealed by someone without the password",
         [](TVouchedStaff& staff) {
             // Another genuine signature in the place of her plan's own.
             std::string bytes = ReadBytes(staff.Anna);
             const std::string jan = ReadBytes(staff.Jan);
             bytes.replace(bytes.size() - 64, 64, jan.substr(jan.size() - 64));
             ASSERT_TRUE(WriteBytes(staff.Anna, bytes));
         },
         " is damaged or was changed by someone without its password or key; nothing was read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVouchedStaff staff;
        c.Swap(staff);
        if (::testing::Test::HasFatalFailure()) return;
        std::string named = c.Named;
        if (const auto at = named.find("HRKEY"); at != std::string::npos) named.replace(at, 5, staff.Key);
        const TFileState before = StateOf(staff.Anna);

        const TToolRun report = staff.Report();
        EXPECT_EQ(report.Status, 1);
        EXPECT_TRUE(Has(report.Err, "wakanto-plan: " + staff.Anna + named)) << report.Err;
        EXPECT_TRUE(Has(report.Out, staff.Jan + ": employee 0043, year 2027, counter 0, vouched for\n"));
        const std::string csv = ReadBytes(staff.Dir.File("team.csv"));
        EXPECT_TRUE(Has(csv, "0043;")) << csv;
        EXPECT_FALSE(Has(csv, "0042;")) << csv;

        const TToolRun check = RunTool({"check", staff.Anna, "--key", staff.Key});
        EXPECT_EQ(check.Status, 1);
        EXPECT_TRUE(Has(check.Err + check.Out, staff.Anna)) << check.Err << check.Out;
        EXPECT_TRUE(StateOf(staff.Anna) == before);
    }
}
