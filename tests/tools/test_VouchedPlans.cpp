// Plans that the key of the people who hand plans out vouches for: a plan
// swapped in by a colleague who can write the folder and holds the public
// key, but not the employee's password, is named by report --key and
// check --key, and the swapped file is left as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "FirstKindKeys.h"
#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "ToolRun.h"
#include "uSealKeys.h"
#include "uSealedPlan.h"
#include "uTrustedKeys.h"

namespace {

// Runs the command-line tool through RunTool in temporary folders and judges it by exit status,
// printed text and the bytes left on disk. Several tests start from TVouchedStaff, whose
// constructor makes HR's key and then two plans vouched for with it; a swap function may then
// overwrite Anna's file, at the same path, before report, check or show reads it. Status 0 means
// accepted, 1 a refused plan, password, key or ledger; where 2 is expected, the options themselves
// are refused. Some tests also open plans through TWorkingWithSingleXML, to raise the save counter
// or to compare its verdict with the tool's.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The bytes and the modification time: what "nothing written" means.
struct TFileState {
    std::string Bytes;
    // Seconds alone would let a rewrite of the same bytes within one second pass as untouched.
    long long Seconds = 0, Nanoseconds = 0;
    // The defaulted comparison takes in each member, so a field added to the struct becomes part
    // of what "unchanged" means without further code.
    bool operator==(const TFileState&) const = default;
};

TFileState StateOf(const std::string& path)
{
    // Zeroed before the call, so a path that stat cannot read gives times of 0 and 0 instead of
    // indeterminate values.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {ReadBytes(path), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// A staff of two vouched plans: 0042 (password "anna"), 0043 ("jan").
struct TVouchedStaff {
    // Must stay the first member: the paths below are built from it in declaration order, and it
    // is destroyed after them.
    TempDir Dir;
    std::string Key = Dir.File("hr");
    std::string Anna = Dir.File("0042.kwgu");
    std::string Jan = Dir.File("0043.kwgu");

    // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow. A failed setup step is therefore reported while the test goes on.
    TVouchedStaff()
    {
        EXPECT_EQ(RunTool({"keygen", "--out", Key, "--no-passphrase"}).Status, 0);
        // Each password carries the newline that ends it on standard input; where the tests open
        // an envelope directly, the same password is given without it.
        for (const auto& [path, id, password] :
             {std::tuple{Anna, "0042", "anna\n"}, std::tuple{Jan, "0043", "jan\n"}}) {
            const TToolRun made = RunTool({"new", path, "--year", "2027", "--days-due", "26", "--employee-id", id,
                                           "--seal", "--key", Key, "--password-stdin"},
                                          password);
            EXPECT_EQ(made.Status, 0) << made.Err;
        }
    }
    // Names Anna's plan before Jan's, an order the exact output compared in the first test depends
    // on. --force lets one test call this again over the same team.csv, and no input is needed
    // because the key has no passphrase.
    TToolRun Report() const
    {
        return RunTool({"report", Anna, Jan, "--out", Dir.File("team.csv"), "--force", "--key", Key});
    }
};

// Plans swapped in for Anna's. Jan knows his own password: he can make his
// plan say it is Anna's, and sign that with his own key, but HR's statement
// still names 0043.
void JanAsAnna(TVouchedStaff& staff)
{
    // One envelope does both steps: opening Jan's file with his password gives it what Close then
    // needs to seal the altered document again. The file still opens with "jan", not "anna", after
    // the swap.
    TSealedEnvelope envelope;
    std::string document;
    ASSERT_EQ(envelope.Open(ReadBytes(staff.Jan), {"jan", {}}, document), TEnvelopeStatus::Ok);
    // The tag is 12 characters and the id 4, so 16 are replaced by 16. Were the tag absent, find
    // would give npos and replace would throw, so the test could not go on with an unaltered plan.
    document.replace(document.find("<IDEMPLOYEE>0043"), 16, "<IDEMPLOYEE>0042");
    std::string bytes;
    ASSERT_TRUE(envelope.Close(document, bytes));
    ASSERT_TRUE(WriteBytes(staff.Anna, bytes));
}

// keygen's pairs, but written by a program of his own: the statement signed
// by his key, the slot for HR's; password "kolega".
void VouchedByAColleague(TVouchedStaff& staff)
{
    // The colleague's pair signs the statement, while the public key read from HR's file is the
    // one the plan is sealed to. HR's key can therefore open the plan, and only the signer of the
    // statement is wrong.
    TSignerKeyPair own;
    ASSERT_TRUE(MakeSignerKeyPair(own));
    TPublicKey hr{};
    ASSERT_TRUE(ReadPublicKeyText(ReadBytes(staff.Key + ".pub"), hr));
    // Id and year are the ones Anna's own plan has, so the signing key is what gives this plan
    // away. The request holds a pointer into own, which has to outlive the ForPassword call.
    const TStatementRequest statement{"0042", 2027, &own.Secret};
    auto envelope = TSealedEnvelope::ForPassword("kolega", hr, LeastSealCost, {}, &statement);
    std::string bytes;
    // The envelope is tested first, so an empty result fails the assertion instead of being
    // dereferenced.
    ASSERT_TRUE(envelope && envelope->Close(TTestPlan{}.Document(), bytes));
    ASSERT_TRUE(WriteBytes(staff.Anna, bytes));
}

// Sealed by a colleague with HR's public key alone, password "kolega".
void SealedToHr(TVouchedStaff& staff)
{
    // --recipient takes the public half of the key, which is enough to seal a plan HR can open but
    // not to vouch for it. --force is needed because Anna's genuine plan already stands at this
    // path.
    ASSERT_EQ(RunTool({"new", staff.Anna, "--force", "--year", "2027", "--days-due", "40", "--employee-id", "0042",
                       "--seal", "--recipient", staff.Key + ".pub", "--password-stdin"},
                      "kolega\n")
                  .Status,
              0);
}

// A classic plan under her id, password "kolega".
void ClassicInstead(TVouchedStaff& staff)
{
    // Without --seal the tool writes a plan that is not sealed at all, so neither a statement nor
    // HR's key has any part in it.
    ASSERT_EQ(RunTool({"new", staff.Anna, "--force", "--year", "2027", "--days-due", "40", "--employee-id", "0042",
                       "--password-stdin"},
                      "kolega\n")
                  .Status,
              0);
}

}  // namespace

// Follows one plan through its counters: 0 as handed out, 1 after a save by its employee, and 0
// again when the older bytes are put back.
TEST(VouchedPlans, AGenuineStaffIsReadWithEachCounter)
{
    TVouchedStaff staff;
    const TToolRun report = staff.Report();
    ASSERT_EQ(report.Status, 0) << report.Err;
    EXPECT_EQ(report.Err, "");
    // The whole output is compared: first the counter line of each plan in argument order, then
    // the "not handed in" lines in the same order. A plan never saved is only remarked on, so the
    // status stays 0 and stderr empty.
    EXPECT_EQ(report.Out, staff.Anna + ": employee 0042, year 2027, counter 0, vouched for\n" + staff.Jan +
                              ": employee 0043, year 2027, counter 0, vouched for\n" + staff.Anna +
                              ": employee 0042, not handed in: never saved by the employee\n" + staff.Jan +
                              ": employee 0043, not handed in: never saved by the employee\n");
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
        // The order is load, open with the password, save. The inner block ends the plan object's
        // life before report reads the file, and Inform gets a callback that drops its messages.
        TWorkingWithSingleXML plan;
        plan.Inform = [](const std::string&, const std::string&) {};
        ASSERT_TRUE(plan.LoadPlan(staff.Anna));
        ASSERT_EQ(plan.OpenSealedPlan({"anna", {}}), TEnvelopeStatus::Ok);
        ASSERT_TRUE(plan.SavePlan());
    }
    EXPECT_TRUE(Has(staff.Report().Out, staff.Anna + ": employee 0042, year 2027, counter 1, vouched for\n"));
    ASSERT_TRUE(WriteBytes(staff.Anna, older));
    const TToolRun putBack = staff.Report();
    // Without --ledger, report has no earlier counter to hold the 0 against, so going back from 1
    // to 0 is no error here. The ledger test further down covers the same step with a memory of
    // the counters.
    EXPECT_EQ(putBack.Status, 0);
    EXPECT_TRUE(Has(putBack.Out, staff.Anna + ": employee 0042, year 2027, counter 0, vouched for\n"));
}

// show --key says whether the key vouches, in words and in JSON; without
// the key, nothing is said of it.
TEST(VouchedPlans, ShowWithTheKeySaysWhetherItVouches)
{
    TVouchedStaff staff;
    SealedToHr(staff);
    // Jan's plan is the untouched one and Anna's the swapped one. For hers, show exits with 1 and
    // still prints the line that says why, so the status and the text are both checked.
    const struct {
        std::string Path;
        int Status;
        std::string Line, Json;
    } cases[] = {
        {staff.Jan, 0, "Vouched for:          yes, by the key\n", "  \"vouched\": true,\n"},
        {staff.Anna, 1, "Vouched for:          no: made without the key\n", "  \"vouched\": false,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const TToolRun text = RunTool({"show", c.Path, "--key", staff.Key});
        EXPECT_EQ(text.Status, c.Status) << text.Err;
        EXPECT_TRUE(Has(text.Out, c.Line)) << text.Out;
        const TToolRun json = RunTool({"show", "--json", c.Path, "--key", staff.Key});
        EXPECT_EQ(json.Status, c.Status) << json.Err;
        EXPECT_TRUE(Has(json.Out, c.Json)) << json.Out;
    }
    // Opened with the password alone. The search is for the bare word, so neither a true nor a
    // false value may appear in the JSON.
    const TToolRun own = RunTool({"show", "--json", staff.Jan, "--password-stdin"}, "jan\n");
    EXPECT_EQ(own.Status, 0) << own.Err;
    EXPECT_FALSE(Has(own.Out, "vouched")) << own.Out;
}

// A script gives the key's passphrase in a file of its own, never on the
// command line; the staff is sealed on several threads, each plan with its
// own password and vouched for.
TEST(VouchedPlans, NewBatchReadsTheKeysPassphraseFromAFile)
{
    TempDir dir;
    const std::string key = dir.File("hr");
    ASSERT_EQ(RunTool({"keygen", "--out", key, "--passphrase-stdin"}, "zdanie kadr\n").Status, 0);
    WriteBytes(dir.File("staff.csv"), "id;name;surname;days-due;days-carried;password\n"
                                      "0042;Anna;Kos;26;0;anna\n0043;Jan;Lis;26;0;jan\n0044;Ewa;Bób;26;0;ewa\n");
    const std::string passphrase = dir.File("passphrase");
    // The file ends in \r\n while keygen was given the passphrase with \n. The batch below
    // succeeds only if the line ending, carriage return included, is not taken as part of the
    // passphrase.
    WriteBytes(passphrase, "zdanie kadr\r\n");
    // Read permission for the group is already enough to be refused; others have none in 0640.
    ASSERT_EQ(::chmod(passphrase.c_str(), 0640), 0);
    const std::vector<std::string> batch = {"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("plans"),
                                            "--year", "2027", "--seal", "--key", key, "--passphrase-file", passphrase,
                                            // no note of the Saturday holidays: stderr must be empty below
                                            "--no-polish-holidays"};
    const TToolRun open = RunTool(batch);
    EXPECT_EQ(open.Status, 1);
    EXPECT_TRUE(Has(open.Err, "the passphrase file " + passphrase + " is accessible to other users")) << open.Err;
    // The refusal has to come before the output folder is made, so a failed run leaves nothing
    // half done.
    EXPECT_FALSE(std::filesystem::exists(dir.File("plans")));
    // The passphrase file is still at mode 0640 here, yet the status is 2 and not 1: the options
    // are judged before the file's permissions.
    EXPECT_EQ(RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("plans"), "--passphrase-file",
                       passphrase})
                  .Status,
              2);

    ASSERT_EQ(::chmod(passphrase.c_str(), 0600), 0);
    // The same arguments as in the refused run. Only the file's mode has changed, so the mode
    // alone was what stopped it.
    const TToolRun made = RunTool(batch);
    ASSERT_EQ(made.Status, 0) << made.Err;
    EXPECT_EQ(made.Err, "");  // no terminal: no progress
    for (const auto& [id, password] : {std::pair{"0042", "anna"}, std::pair{"0043", "jan"}, std::pair{"0044", "ewa"}}) {
        const std::string plan = dir.File("plans/") + id + ".kwgu";
        EXPECT_EQ(RunTool({"show", plan, "--password-stdin"}, std::string(password) + "\n").Status, 0) << id;
        EXPECT_EQ(RunTool({"show", plan, "--password-stdin"}, "anna-x\n").Status, 1) << id;
        // With --key, standard input carries the passphrase of the key and not the employee's
        // password, which is why one input serves all three plans.
        const TToolRun vouched = RunTool({"check", plan, "--key", key, "--password-stdin"},
                                         "zdanie kadr\n");
        EXPECT_TRUE(Has(vouched.Out, std::string(id) + ", year 2027, counter 0, vouched for")) << vouched.Err;
    }
}

// Covers new-batch and seal, with check --key as the judge of both, and then combinations of
// options that must be refused. TVouchedStaff covers new.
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

    // A plan made by new-batch starts at counter 0, while sealing the existing classic plan leaves
    // it at 1. Each expected line starts with the colon because it is joined directly to the path.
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
    // Each case gets a line of input, so none can fail merely for want of a password. Only a
    // non-zero status is asked for; the message tells the reasons apart.
    for (const auto& c : refused) {
        const TToolRun r = RunTool(c.Args, "x\n");
        EXPECT_NE(r.Status, 0) << c.Name;
        EXPECT_TRUE(Has(r.Err, c.Err)) << c.Name << ": " << r.Err;
    }
}

// Each swap leaves a file at Anna's path that is wrong in a different way, and each has its own
// message. Jan's plan stays genuine throughout, so the test also shows that one bad plan does not
// stop the report from being made.
TEST(VouchedPlans, APlanSwappedInIsNamedAndLeftOut)
{
    const struct {
        const char* Name;
        std::function<void(TVouchedStaff&)> Swap;
        // HRKEY in one of the texts stands for the path of HR's key, which is not known until the
        // loop creates that case's staff.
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
        {"vouched for by the colleague's own key, for HR to open", VouchedByAColleague,
         " is vouched for by another key than " + std::string("HRKEY") + ": it may have been replaced"},
        {"a classic plan swapped in", ClassicInstead,
         " is not sealed: it may have been replaced"},
        {"a statement naming another employee", JanAsAnna,
         " was made for the employee 0043 and the year 2027, not for its own fields: it may have been replaced"},
        {"a body re-sealed by someone without the password",
         [](TVouchedStaff& staff) {
             // Another genuine signature in the place of her plan's own.
             std::string bytes = ReadBytes(staff.Anna);
             const std::string jan = ReadBytes(staff.Jan);
             // The last 64 bytes hold the signature. Jan's is genuine, but it was made over his
             // own file, so it cannot fit the bytes that precede it in Anna's. The length stays
             // the same, which leaves the signature as the only thing wrong.
             bytes.replace(bytes.size() - 64, 64, jan.substr(jan.size() - 64));
             ASSERT_TRUE(WriteBytes(staff.Anna, bytes));
         },
         " is damaged or was changed by someone without its password or key; nothing was read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVouchedStaff staff;
        c.Swap(staff);
        // An ASSERT that fails inside a swap function returns from that function only. Without
        // this check the test would go on with a file that was never swapped.
        if (::testing::Test::HasFatalFailure()) return;
        std::string named = c.Named;
        if (const auto at = named.find("HRKEY"); at != std::string::npos) named.replace(at, 5, staff.Key);
        // Taken after the swap and before the first command, so the comparison at the end covers
        // both report and check.
        const TFileState before = StateOf(staff.Anna);

        const TToolRun report = staff.Report();
        // Status 1 comes together with a written team.csv: the named plan is left out and the rest
        // are still reported.
        EXPECT_EQ(report.Status, 1);
        EXPECT_TRUE(Has(report.Err, "wakanto-plan: " + staff.Anna + named)) << report.Err;
        EXPECT_TRUE(Has(report.Out, staff.Jan + ": employee 0043, year 2027, counter 0, vouched for\n"));
        const std::string csv = ReadBytes(staff.Dir.File("team.csv"));
        EXPECT_TRUE(Has(csv, "0043;")) << csv;
        EXPECT_FALSE(Has(csv, "0042;")) << csv;

        const TToolRun check = RunTool({"check", staff.Anna, "--key", staff.Key});
        EXPECT_EQ(check.Status, 1);
        // The two streams are joined because this test does not fix which of them names the path.
        EXPECT_TRUE(Has(check.Err + check.Out, staff.Anna)) << check.Err << check.Out;
        EXPECT_TRUE(StateOf(staff.Anna) == before);
    }
}

// As ssh refuses a private key that others may read: one without a
// passphrase is refused wherever the tool takes --key; one that its
// passphrase guards is used. keygen writes the key for its owner alone.
TEST(VouchedPlans, APrivateKeyOthersMayReadIsRefusedUnlessItsPassphraseGuardsIt)
{
    TempDir dir;
    const std::string plain = dir.File("plain"), guarded = dir.File("guarded");
    // A file already readable by others stands where the key will go. keygen --force has to
    // tighten its mode to 0600, not just overwrite the contents and keep 0644.
    ASSERT_TRUE(WriteBytes(plain, "left by an earlier key\n"));
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
    // With a umask of 0 nothing is masked off for the tool, so a mode of 0600 can only be its own
    // doing. The old umask is put back before the first ASSERT, since an early return would
    // otherwise leave 0 in force for later tests.
    const mode_t umask = ::umask(0);
    const TToolRun made = RunTool({"keygen", "--out", plain, "--no-passphrase", "--force"});
    const TToolRun madeGuarded = RunTool({"keygen", "--out", guarded, "--passphrase-stdin"}, "zdanie kadr\n");
    ::umask(umask);
    ASSERT_EQ(made.Status, 0) << made.Err;
    ASSERT_EQ(madeGuarded.Status, 0) << madeGuarded.Err;
    const std::string plainWarning =
        "the private key has no passphrase: whoever can read its file can open the plans sealed for it\n";
    EXPECT_NE(made.Out.find(plainWarning), std::string::npos) << made.Out;
    EXPECT_EQ(madeGuarded.Out.find(plainWarning), std::string::npos) << madeGuarded.Out;
    for (const std::string& key : {plain, guarded}) {
        struct stat st {};
        ASSERT_EQ(::stat(key.c_str(), &st), 0);
        // The mask 07777 drops the file type and keeps the permission bits along with setuid,
        // setgid and sticky, so none of those may be set either.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << key;
    }

    TTestPlanFile classic;  // 0042, 2027
    // Has to run while the key is still at 0600; after the chmod below, the tool refuses this key.
    const TToolRun sealed = RunTool({"seal", classic.Path, "--key", plain, "--keep-password"});
    ASSERT_EQ(sealed.Status, 0) << sealed.Err;
    for (const std::string& key : {plain, guarded}) ASSERT_EQ(::chmod(key.c_str(), 0644), 0);

    const std::string refusal = "the private key " + plain + " has no passphrase and is accessible to other users";
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        std::string Err;  // none: accepted
    } cases[] = {
        {"check, without a passphrase", {"check", classic.Path, "--key", plain}, "", refusal},
        {"report, without a passphrase",
         {"report", classic.Path, "--out", dir.File("r.csv"), "--key", plain}, "", refusal},
        {"new --seal, without a passphrase",
         {"new", dir.File("x.kwgu"), "--days-due", "26", "--seal", "--key", plain, "--password-stdin"}, "x\n",
         refusal},
        {"check, with a passphrase", {"check", classic.Path, "--key", guarded, "--password-stdin"}, "zdanie kadr\n",
         ""},
    };
    for (const auto& c : cases) {
        const TToolRun r = RunTool(c.Args, c.Input);
        if (c.Err.empty()) {
            // Opened: sealed for the other key, which is this key's business, not the file's mode.
            EXPECT_FALSE(Has(r.Err, "accessible")) << c.Name << ": " << r.Err;
            // Asks for the later message as well: the lack of "accessible" alone would also be
            // satisfied if check had stopped for some earlier reason.
            EXPECT_TRUE(Has(r.Err, "is not sealed for the key")) << c.Name << ": " << r.Err;
        } else {
            EXPECT_EQ(r.Status, 1) << c.Name;
            EXPECT_TRUE(Has(r.Err, c.Err)) << c.Name << ": " << r.Err;
        }
    }
    // The refused new and report must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.kwgu")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("r.csv")));
    // The same key and plan as in the refused check, with only the mode put back. Success here
    // shows that the mode was the whole reason.
    ASSERT_EQ(::chmod(plain.c_str(), 0600), 0);
    const TToolRun check = RunTool({"check", classic.Path, "--key", plain});
    EXPECT_EQ(check.Status, 0) << check.Err;
}

namespace {

// The employee opens the plan with the password and saves it, as the program does.
void SaveAsTheEmployee(const std::string& path, const std::string& password)
{
    // Loads the file afresh on each call and writes it back in place, so the counter goes up by
    // one from whatever the file holds: two calls on a new plan give 2, and one call on a copy put
    // back at 0 gives 1.
    TWorkingWithSingleXML plan;
    plan.Inform = [](const std::string&, const std::string&) {};
    ASSERT_TRUE(plan.LoadPlan(path));
    ASSERT_EQ(plan.OpenSealedPlan({password, {}}), TEnvelopeStatus::Ok);
    ASSERT_TRUE(plan.SavePlan());
}

}  // namespace

TEST(VouchedPlans, WhereTheKeyVouchesALonePlanItDoesNotVouchForIsLeftOut)
{
    // A colleague seals a plan of his own to HR's public key under Anna's id.
    TVouchedStaff staff;
    ASSERT_EQ(RunTool({"new", staff.Anna, "--force", "--year", "2027", "--days-due", "40", "--employee-id", "0042",
                       "--seal", "--recipient", staff.Key + ".pub", "--password-stdin"},
                      "kolega\n")
                  .Status,
              0);
    // With a single plan there are no others to compare it with, so the message differs from the
    // one in the swap test: the kind of key is reason enough to expect a vouched plan.
    const TToolRun report =
        RunTool({"report", staff.Anna, "--out", staff.Dir.File("team.csv"), "--key", staff.Key});
    EXPECT_EQ(report.Status, 1);
    EXPECT_TRUE(Has(report.Err, "wakanto-plan: " + staff.Anna +
                                    " is not vouched for by the key, which vouches for plans: it may have been "
                                    "replaced; left out\n"))
        << report.Err;
    // The only plan was left out, so no CSV is written. The later report to the same path can
    // therefore do without --force.
    EXPECT_FALSE(std::filesystem::exists(staff.Dir.File("team.csv")));
    EXPECT_EQ(RunTool({"check", staff.Anna, "--key", staff.Key}).Status, 1);

    // A key of the first kind vouches for nothing: the same plans are read as before.
    TKeyPair old;
    ASSERT_TRUE(MakeKeyPair(old));
    ASSERT_TRUE(WriteBytes(staff.Dir.File("old"), PrivateKeyText(old.Private, "", LeastSealCost)));
    ASSERT_EQ(::chmod(staff.Dir.File("old").c_str(), 0600), 0);  // a plain private key is its owner's alone
    ASSERT_TRUE(WriteBytes(staff.Dir.File("old.pub"), PublicKeyText(old.Public)));
    // Both plans are overwritten with ones sealed to the old key, so the report below has no
    // vouched plan at all among its input.
    for (const std::string& path : {staff.Anna, staff.Jan})
        ASSERT_EQ(RunTool({"new", path, "--force", "--year", "2027", "--days-due", "26", "--employee-id",
                           path == staff.Anna ? "0042" : "0043", "--seal", "--recipient", staff.Dir.File("old.pub"),
                           "--password-stdin"},
                          "haslo\n")
                      .Status,
                  0);
    const TToolRun oldKey = RunTool(
        {"report", staff.Anna, staff.Jan, "--out", staff.Dir.File("team.csv"), "--key", staff.Dir.File("old")});
    EXPECT_EQ(oldKey.Status, 0) << oldKey.Err;
    // The plan is marked "not vouched for", yet the status is 0 and its row is in the CSV: with
    // this kind of key the remark is not a refusal.
    EXPECT_TRUE(Has(oldKey.Out, staff.Anna + ": employee 0042, year 2027, counter 0, not vouched for"));
    const std::string csv = ReadBytes(staff.Dir.File("team.csv"));
    EXPECT_TRUE(Has(csv, "0042;") && Has(csv, "0043;")) << csv;
}

// Both files are genuine and vouched for, so no signature can tell the copy from the original. The
// report therefore names each file with the other and leaves both out.
TEST(VouchedPlans, TwoFilesThatClaimOnePlanAreBothNamed)
{
    // Jan's genuine plan copied under Anna's file name.
    TVouchedStaff staff;
    ASSERT_TRUE(WriteBytes(staff.Anna, ReadBytes(staff.Jan)));
    const TToolRun report = staff.Report();
    EXPECT_EQ(report.Status, 1);
    // Both lines give the employee 0043, even for the file called 0042.kwgu: the identity comes
    // from inside the plan and not from its file name.
    for (const auto& [path, other] : {std::pair{staff.Anna, staff.Jan}, std::pair{staff.Jan, staff.Anna}})
        EXPECT_TRUE(Has(report.Err, "wakanto-plan: " + path + ": employee 0043, year 2027, as " + other +
                                        " says too: one of them may be a copy; left out\n"))
            << report.Err;

    // A third plan still makes the report, without either of them.
    const std::string third = staff.Dir.File("0044.kwgu");
    ASSERT_EQ(RunTool({"new", third, "--year", "2027", "--days-due", "26", "--employee-id", "0044", "--seal",
                       "--key", staff.Key, "--password-stdin"},
                      "ewa\n")
                  .Status,
              0);
    const TToolRun three = RunTool({"report", staff.Anna, staff.Jan, third, "--out", staff.Dir.File("team.csv"),
                                    "--force", "--key", staff.Key});
    // The status stays 1 although the CSV is made, since two of the three files were left out.
    EXPECT_EQ(three.Status, 1);
    const std::string csv = ReadBytes(staff.Dir.File("team.csv"));
    EXPECT_TRUE(Has(csv, "0044;")) << csv;
    EXPECT_FALSE(Has(csv, "0043;")) << csv;
}

TEST(VouchedPlans, TheLedgerNamesAPlanPutBackBeforeAndAfterItsEmployeeSaves)
{
    TVouchedStaff staff;
    const std::string ledger = staff.Dir.File("ledger");
    // Each call uses the same ledger file, so what one report has seen carries over to the next.
    const auto report = [&] {
        return RunTool({"report", staff.Anna, staff.Jan, "--out", staff.Dir.File("team.csv"), "--force", "--key",
                        staff.Key, "--ledger", ledger});
    };
    const TToolRun first = report();
    ASSERT_EQ(first.Status, 0) << first.Err;
    struct stat st {};
    ASSERT_EQ(::stat(ledger.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Kept at counter 0, before any save.
    const std::string older = ReadBytes(staff.Anna);
    SaveAsTheEmployee(staff.Anna, "anna");
    // The second save matters. The counter reaches 2, so a copy put back at 0 and saved once gives
    // 1, which is still below the highest seen; after a single save, that 1 would equal it and
    // pass unnoticed.
    SaveAsTheEmployee(staff.Anna, "anna");
    // This report writes the counter 2 into the ledger. Without it the ledger would know only the
    // 0 of the first report, and nothing below could be named.
    ASSERT_EQ(report().Status, 0);

    const std::string below = staff.Anna + ": counter {1} is below 2, the highest that " + ledger +
                              " has seen of the employee 0042 in 2027: an older copy may have been put back; left "
                              "out\n";
    // Put back, then saved once by its employee (the counter rises again, not to where it was).
    for (const int counter : {0, 1}) {
        SCOPED_TRACE(counter);
        if (counter == 0) ASSERT_TRUE(WriteBytes(staff.Anna, older));
        else SaveAsTheEmployee(staff.Anna, "anna");
        const TFileState before = StateOf(staff.Anna);
        const TToolRun putBack = report();
        EXPECT_EQ(putBack.Status, 1);
        std::string named = below;
        named.replace(named.find("{1}"), 3, std::to_string(counter));
        EXPECT_TRUE(Has(putBack.Err, "wakanto-plan: " + named)) << putBack.Err;
        const std::string csv = ReadBytes(staff.Dir.File("team.csv"));
        EXPECT_TRUE(Has(csv, "0043;")) << csv;
        EXPECT_FALSE(Has(csv, "0042;")) << csv;
        EXPECT_TRUE(StateOf(staff.Anna) == before);
    }
    // The ledger still holds the highest counter: a third report names it again.
    EXPECT_EQ(report().Status, 1);
}

TEST(VouchedPlans, ALedgerThatCannotBeTrustedIsRefusedBeforeAnyPlanIsRead)
{
    TVouchedStaff staff;
    // A genuine ledger, made by the tool itself. The planted ones are copies of it or a link to
    // it, so each differs from a good ledger in one respect.
    const std::string good = staff.Dir.File("good");
    ASSERT_EQ(RunTool({"report", staff.Anna, "--out", staff.Dir.File("a.csv"), "--key", staff.Key, "--ledger", good})
                  .Status,
              0);
    TKeyPair old;
    ASSERT_TRUE(MakeKeyPair(old));
    ASSERT_TRUE(WriteBytes(staff.Dir.File("old"), PrivateKeyText(old.Private, "", LeastSealCost)));
    ASSERT_EQ(::chmod(staff.Dir.File("old").c_str(), 0600), 0);  // a plain private key is its owner's alone
    const struct {
        const char* what;
        // Puts the faulty ledger at the given path, or does nothing where the options are what is
        // at fault.
        std::function<void(const std::string&)> plant;
        std::vector<std::string> options;  // in place of --key and --ledger
        int status;
        std::string said;
    } cases[] = {
        {"damaged",
         [&](const std::string& at) {
             // The genuine contents with one extra line and the right mode, so only the contents
             // can be the cause.
             ASSERT_TRUE(WriteBytes(at, ReadBytes(good) + "x\n"));
             ASSERT_EQ(::chmod(at.c_str(), 0600), 0);
         },
         {}, 1, "is damaged or was not written by wakanto-plan"},
        {"writable by the group",
         [&](const std::string& at) {
             // The contents are intact here and only the mode is wrong. chmod sets it exactly,
             // whatever the umask was when the file was written.
             ASSERT_TRUE(WriteBytes(at, ReadBytes(good)));
             ASSERT_EQ(::chmod(at.c_str(), 0660), 0);
         },
         {}, 1, "writable by others"},
        {"a link to HR's own ledger",
         [&](const std::string& at) { ASSERT_EQ(::symlink(good.c_str(), at.c_str()), 0); }, {}, 1, "is a link"},
        {"without --key", [](const std::string&) {}, {"--ledger", "LEDGER"}, 2, "--ledger needs --key"},
        {"a key that cannot vouch", [](const std::string&) {}, {"--ledger", "LEDGER", "--key", "OLD"}, 1,
         "cannot keep a ledger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name of the case becomes part of the file name, so it must not contain a slash.
        const std::string ledger = staff.Dir.File(std::string("ledger-") + c.what);
        c.plant(ledger);
        // access follows links, so this is true for the link as well, and the bytes compared later
        // are then those of HR's own ledger behind it.
        const bool planted = ::access(ledger.c_str(), F_OK) == 0;
        const std::string bytes = planted ? ReadBytes(ledger) : "";
        std::vector<std::string> args = {"report", staff.Anna, "--out", staff.Dir.File("b.csv")};
        // Empty options stand for the usual pair of HR's key and this ledger. Otherwise LEDGER and
        // OLD are replaced by real paths, which exist only once the loop runs.
        if (c.options.empty()) args.insert(args.end(), {"--key", staff.Key, "--ledger", ledger});
        for (std::string option : c.options)
            args.push_back(option == "LEDGER" ? ledger : option == "OLD" ? staff.Dir.File("old") : option);
        const TToolRun run = RunTool(args);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_TRUE(Has(run.Err, c.said)) << run.Err;
        // report prints a line for a plan it has read, so empty output shows that the refusal came
        // first.
        EXPECT_EQ(run.Out, "") << "a plan was read";
        EXPECT_FALSE(std::filesystem::exists(staff.Dir.File("b.csv")));
        // A refused run may neither create a ledger that was not there nor remove one that was.
        EXPECT_EQ(::access(ledger.c_str(), F_OK) == 0, planted);
        if (planted) {
            EXPECT_EQ(ReadBytes(ledger), bytes);
        }
    }
}

// One decision of whether a plan is its employee's: the program, with HR's
// key the one it trusts, and check, show and report with that key accept and
// refuse the same plans.
TEST(VouchedPlans, TheProgramAndEveryCommandWithTheKeyAcceptTheSamePlans)
{
    const struct {
        const char* Name;
        void (*Swap)(TVouchedStaff&);  // none: Anna's own plan
        // Opens the file as it is after the swap. The sealed plans that are refused thus open
        // without trouble, and it is the trust check that turns them down, not a wrong password.
        std::string Password;
        bool Accepted;
    } cases[] = {
        {"vouched for", nullptr, "anna", true},
        {"made with HR's public key alone", SealedToHr, "kolega", false},
        {"vouched for by another key", VouchedByAColleague, "kolega", false},
        {"vouched for another employee", JanAsAnna, "jan", false},
        {"classic", ClassicInstead, "kolega", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVouchedStaff staff;
        if (c.Swap) c.Swap(staff);
        if (::testing::Test::HasFatalFailure()) return;

        // As the program opens it: the password, then the keys it trusts.
        TWorkingWithSingleXML plan;
        plan.Inform = [](const std::string&, const std::string&) {};
        ASSERT_TRUE(plan.LoadPlan(staff.Anna));
        // A classic plan has no envelope to open, so it goes to CheckTrust as loaded and its
        // password is not used.
        if (plan.IsSealed()) {
            ASSERT_EQ(plan.OpenSealedPlan({c.Password, {}}), TEnvelopeStatus::Ok);
        }
        TTrustedKeysRead trusted;
        // The list is filled by hand with HR's key alone, so the verdict does not depend on the
        // trusted-key folders of the machine that runs the test.
        trusted.Keys.emplace_back();
        ASSERT_TRUE(ReadSignerPublicKeyText(ReadBytes(staff.Key + ".pub"), trusted.Keys.back()));
        // Asked while the plan is still loaded and opened, before ClosePlan.
        const TTrust trust = CheckTrust(plan, trusted);
        plan.ClosePlan();
        // Vouched alone counts as accepted; any other value is a refusal, and its number is
        // printed if the two disagree.
        EXPECT_EQ(trust == TTrust::Vouched, c.Accepted) << static_cast<int>(trust);

        const std::vector<std::string> commands[] = {
            {"check", staff.Anna, "--key", staff.Key},
            {"show", staff.Anna, "--key", staff.Key},
            {"report", staff.Anna, "--out", staff.Dir.File("anna.csv"), "--force", "--key", staff.Key},
        };
        for (const auto& args : commands) {
            const TToolRun run = RunTool(args);
            // Only the verdict is compared, not the wording: each command must exit with 0 exactly
            // where the program found the plan vouched for.
            EXPECT_EQ(run.Status == 0, c.Accepted) << args[0] << ": " << run.Err;
        }
    }
}
