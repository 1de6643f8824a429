// wakanto-plan and sealed plans: made sealed, read with the password or the
// key of the people who hand plans out, sealed and unsealed in place, and
// refused whole when damaged.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "LockHolder.h"
#include "TestPlan.h"
#include "ToolRun.h"
#include "uPlanEnvelope.h"

namespace {

// Drives wakanto-plan through RunTool with arguments, stdin text and, where a prompt matters, a
// TFakeTerminal, then checks the exit status, the output and the files left on disk. Has does the
// partial text matches, Opens tries a password by running show, and StampOf records a file so that
// a later rewrite is noticed. The tests share no state, as plans are made afresh in temporary
// folders. Within a test the order counts: seal and unseal replace the plan at its own path, and
// the next command works on what the last one left. In the tables of cases, SCOPED_TRACE names the
// row that failed.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Whether `password` opens the sealed plan at `path`.
bool Opens(const std::string& path, const std::string& password)
{
    // Only the exit status counts, so any failure of show reads as "does not open", a missing file
    // included. A check that a password fails therefore says more beside one that another password
    // opens the same path.
    return RunTool({"show", path, "--password-stdin"}, password + "\n").Status == 0;
}

// A file's bytes together with its modification time: a file written again with the same bytes
// still compares as different.
struct TFileStamp {
    std::string Bytes;
    std::int64_t Modified = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path)
{
    // The word struct is needed here, since the function stat hides the type of the same name.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Seconds are widened to 64 bits before the multiplication, so the nanosecond count fits: 5 s
    // and 3 ns give 5000000003, and a present-day time is near 1.8e18, below the limit of about
    // 9.2e18.
    return {ReadBytes(path), std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

// Goes from making a sealed plan to reading it by both password routes, stdin and terminal, and
// then through refusals that must leave the file's bytes alone.
TEST(SealedPlans, ASealedPlanIsReadOnlyWithItsPassword)
{
    TempDir dir;
    const std::string plan = dir.File("plan.kwgu");
    // The year 2027 and the chosen day 07-05 combine into 20270705, one of the texts looked for in
    // the sealed bytes below.
    const TToolRun made = RunTool({"new", plan, "--year", "2027", "--days-due", "26", "--surname", "Kowalska",
                                   "--chosen", "07-05", "--seal", "--password-stdin"},
                                  "tajne\n");
    ASSERT_EQ(made.Status, 0) << made.Err;
    // Kept until the end of the test, where the file must still hold exactly these bytes.
    const std::string bytes = ReadBytes(plan);
    EXPECT_TRUE(IsSealedPlan(bytes));
    // The password, the surname and the chosen day must not be found as plain text in the sealed
    // file.
    for (const char* secret : {"tajne", "Kowalska", "20270705"}) EXPECT_FALSE(Has(bytes, secret)) << secret;

    const TToolRun shown = RunTool({"show", plan, "--password-stdin"}, "tajne\n");
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    EXPECT_TRUE(Has(shown.Out, "Surname:              Kowalska\n")) << shown.Out;
    EXPECT_TRUE(Has(shown.Out, "Envelope:             sealed (password)\n")) << shown.Out;
    TFakeTerminal terminal{{"tajne"}, {}};
    // Without --password-stdin the password is asked for on the terminal, so stdin stays empty
    // here.
    const TToolRun json = RunTool({"show", "--json", plan}, "", &terminal);
    ASSERT_EQ(json.Status, 0) << json.Err;
    // Matching across the line breaks pins the order of the two fields as well as their values.
    // The slot is false because the plan was made without --recipient.
    EXPECT_TRUE(Has(json.Out, "  \"envelope\": \"sealed\",\n  \"recipientSlot\": false,\n")) << json.Out;
    // Comparing the whole list also shows that the password was asked for exactly once.
    EXPECT_EQ(terminal.Prompts, std::vector<std::string>{"Password for " + plan + ": "});

    // The wrong passwords are near misses: "Tajne" differs in case only and "tajne " in a trailing
    // space, so input is neither case-folded nor trimmed of spaces. An empty line counts as a
    // wrong password with status 1, while decode with no way to get a password ends with 2.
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
        // No terminal is passed, so the decode row has nowhere to ask for its password.
        const TToolRun r = RunTool(c.Args, c.Input);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Has(r.Err, c.Err)) << r.Err;
        // The check row types "tajne ", which contains the real password, so a message that echoed
        // the input would fail here.
        EXPECT_FALSE(Has(r.Err, "tajne")) << r.Err;
    }
    // Checked after all the rows, among them encode and seal, which would have replaced the file
    // had they not refused.
    EXPECT_EQ(ReadBytes(plan), bytes);
}

TEST(SealedPlans, DecodeLeavesASealedPlansPasswordOutUnlessAsked)
{
    TTestPlanFile file;
    // --keep-password leaves the fixture's own password, sekret, as the one that opens the sealed
    // file.
    ASSERT_EQ(RunTool({"seal", file.Path, "--keep-password"}).Status, 0);
    const std::string document = TTestPlan{}.Document();
    std::string without = document;
    // 17 is the length of the text replaced: 5 for the opening tag, 6 for sekret, 6 for the
    // closing tag. The element stays, emptied. If the fixture's password changed, find would
    // return npos and replace would throw instead of letting the test pass.
    without.replace(without.find("<PWD>sekret</PWD>"), 17, "<PWD></PWD>");

    EXPECT_EQ(RunTool({"decode", file.Path, "--password-stdin"}, "sekret\n").Out, without + "\n");
    // The option stands before the path here and after it elsewhere, and both orders must work.
    // The line break added is the one decode prints after the document.
    EXPECT_EQ(RunTool({"decode", "--with-password", file.Path, "--password-stdin"}, "sekret\n").Out,
              document + "\n");
}

TEST(SealedPlans, SealThenUnsealGivesBackTheClassicPlanByteForByte)
{
    TTestPlan fixture;
    // A value other than zero, so that the counter shown after sealing can be told from a fresh
    // one.
    fixture.Checksum = 7;
    fixture.SelectedDays = {"20270705", "x1"};  // not checked: kept as it stands
    TTestPlanFile file(fixture);
    TempDir keys;
    // Makes the pair hr and hr.pub. Without a passphrase the key can be used below with empty
    // stdin.
    ASSERT_EQ(RunTool({"keygen", "--out", keys.File("hr"), "--no-passphrase"}).Status, 0);

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
    } unsealers[] = {
        {"with the password", {"unseal", file.Path, "--password-stdin"}, "sekret\n"},
        {"with the key", {"unseal", file.Path, "--key", keys.File("hr")}, ""},
    };
    // Both rows work on the same file, so the second turn needs the classic plan that the first
    // one restored; seal refuses a plan that is still sealed.
    for (const auto& c : unsealers) {
        SCOPED_TRACE(c.Name);
        // With both options the plan can be opened in two ways, by its old password and by the
        // private key, and the two rows try one each.
        const TToolRun sealed = RunTool({"seal", file.Path, "--keep-password", "--recipient", keys.File("hr.pub")});
        ASSERT_EQ(sealed.Status, 0) << sealed.Err;
        ASSERT_TRUE(IsSealedPlan(ReadBytes(file.Path)));
        const TToolRun shown = RunTool({"show", file.Path, "--key", keys.File("hr")});
        EXPECT_TRUE(Has(shown.Out, "Envelope:             sealed (password, recipient key)\n")) << shown.Out;
        // Sealing with the password kept leaves the counter at 7; sealing with a new password
        // would raise it to 8.
        EXPECT_TRUE(Has(shown.Out, "Counter:              7\n")) << shown.Out;

        const TToolRun r = RunTool(c.Args, c.Input);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // The plan must come back as the fixture wrote it, with the day "x1" that is no date.
        EXPECT_TRUE(file.Untouched());
        // No password or terminal is given, yet the status is 1 and the message is about the plan:
        // that it is not sealed is found out before a password is needed.
        const TToolRun again = RunTool({"unseal", file.Path});
        EXPECT_EQ(again.Status, 1);
        EXPECT_EQ(again.Err, "wakanto-plan: " + file.Path + " is not sealed\n");
    }
}

// Follows one key pair from keygen through a batch and a report. Each plan also has a password of
// its own, and the key's passphrase must not stand in for it.
TEST(SealedPlans, OneKeyReadsAWholeSealedStaff)
{
    TempDir dir;
    const std::string key = dir.File("hr");
    const TToolRun keygen = RunTool({"keygen", "--out", key, "--passphrase-stdin"}, "zdanie kadr\n");
    ASSERT_EQ(keygen.Status, 0) << keygen.Err;
    // Which file to hand out, which to keep, and that the kept one is the only one.
    EXPECT_EQ(keygen.Out, "wrote the public key to " + key + ".pub: hand this one out; plans are sealed for it with "
                          "--recipient " + key + ".pub\n"
                          "wrote the private key to " + key + ": keep it to yourself, with a backup in a safe place; "
                          "a lost private key cannot be recovered, and the plans sealed for it then open only with "
                          "their own passwords\n");
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask 07777 drops the file type and keeps the permission bits with setuid, setgid and
    // sticky, so the private key must be readable and writable by its owner and nothing more.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The first row leaves the password empty; the second sets "swoje", which lets the test open
    // plan 0043 by a password it knows.
    WriteBytes(dir.File("staff.csv"), "id;name;surname;days-due;days-carried;password\n"
                                      "0042;Anna;Kowalska;26;0;\n"
                                      "0043;Jan;Nowak;20;2;swoje\n");
    const TToolRun batch = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("plans"), "--year",
                                    "2027", "--seal", "--recipient", key + ".pub"});
    ASSERT_EQ(batch.Status, 0) << batch.Err;
    for (const char* id : {"0042", "0043"}) EXPECT_TRUE(IsSealedPlan(ReadBytes(dir.File("plans/") + id + ".kwgu")));

    // Together with --key, the line on stdin is the passphrase of the key and not the password of
    // a plan.
    const std::vector<std::string> report = {"report", dir.File("plans/0042.kwgu"), dir.File("plans/0043.kwgu"),
                                             "--out", dir.File("team.csv"), "--key", key, "--password-stdin"};
    // Only the first word of the passphrase, so a prefix must not be enough.
    const TToolRun wrong = RunTool(report, "zdanie\n");
    EXPECT_EQ(wrong.Status, 1);
    EXPECT_TRUE(Has(wrong.Err, "wrong passphrase for " + key)) << wrong.Err;
    // The key opens every plan; made with its public key alone, which anyone
    // may hold, none is taken for its employee's.
    const TToolRun read = RunTool(report, "zdanie kadr\n");
    // Reading succeeds, as the lines on stdout show, but the command still fails because the plans
    // are not vouched for.
    EXPECT_EQ(read.Status, 1);
    for (const char* id : {"0042", "0043"}) {
        const std::string path = dir.File("plans/") + id + ".kwgu";
        EXPECT_TRUE(Has(read.Out, path + ": employee " + id + ", year 2027, counter 0, not vouched for")) << read.Out;
        EXPECT_TRUE(Has(read.Err, path + " is not vouched for by the key, which vouches for plans")) << read.Err;
    }
    // Neither the run with the wrong passphrase nor the refused one may leave a report behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("team.csv")));

    // A classic plan put in the place of a sealed one is named.
    const std::string staffPlan = dir.File("plans/0043.kwgu");
    ASSERT_EQ(RunTool({"unseal", staffPlan, "--password-stdin"}, "swoje\n").Status, 0);
    const TToolRun mixed = RunTool({"show", staffPlan, "--key", key, "--password-stdin"}, "zdanie kadr\n");
    // Named, and refused as check and report refuse it: the key vouches for plans.
    EXPECT_EQ(mixed.Status, 1);
    EXPECT_EQ(mixed.Err, "wakanto-plan: warning: " + staffPlan +
                             " is not sealed; anyone who can write its folder may have written it\n"
                             "wakanto-plan: " + staffPlan + " is not sealed: it may have been replaced\n");
    // Sealed again without --recipient, so from here on the plan is opened by its password.
    ASSERT_EQ(RunTool({"seal", staffPlan, "--keep-password"}).Status, 0);

    // The employee's own password opens the plan, the key's passphrase does not.
    EXPECT_EQ(RunTool({"show", dir.File("plans/0043.kwgu"), "--password-stdin"}, "swoje\n").Status, 0);
    // Without --key the same line is tried as the plan's password, and it must fail as one.
    EXPECT_EQ(RunTool({"show", dir.File("plans/0043.kwgu"), "--password-stdin"}, "zdanie kadr\n").Status, 1);
}

TEST(SealedPlans, ADamagedSealedPlanIsRefusedWholeAndLeftAsItIs)
{
    TTestPlanFile file;
    ASSERT_EQ(RunTool({"seal", file.Path, "--keep-password"}).Status, 0);
    std::string bytes = ReadBytes(file.Path);
    // Flips a single bit in the byte 30 places from the end. XOR with 0x40 changes a byte whatever
    // its value, so the damage is certain; the cast is there because XOR works on int.
    bytes[bytes.size() - 30] = static_cast<char>(bytes[bytes.size() - 30] ^ 0x40);
    ASSERT_TRUE(WriteBytes(file.Path, bytes));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", file.Path, "--password-stdin"},
          std::vector<std::string>{"unseal", file.Path, "--password-stdin"}}) {
        // The password is the right one, so the refusal can only come from the changed byte.
        const TToolRun r = RunTool(args, "sekret\n");
        EXPECT_EQ(r.Status, 1) << args[0];
        EXPECT_EQ(r.Err, "wakanto-plan: " + file.Path +
                             " is damaged or was changed by someone without its password or key; nothing was read\n");
        // unseal normally replaces the file in place, so a refusal must come before anything is
        // written.
        EXPECT_EQ(ReadBytes(file.Path), bytes) << args[0];
    }
}

// Everyone who could read a classic plan has its password (decode prints it):
// sealed, it opens with a new one only.
TEST(SealedPlans, SealGivesThePlanANewPasswordAndTheOldOneNoLongerOpensIt)
{
    TTestPlan fixture;
    fixture.Checksum = 7;
    // The three ways to give a new password. The "list.csv" in the last row is a marker, replaced
    // in the loop by a path in that turn's own folder, which does not exist yet when the table is
    // built.
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        std::string Input;
        std::vector<std::string> Typed;  // on the terminal
    } ways[] = {
        {"asked twice on the terminal", {}, "", {"Nowe hasło 1", "Nowe hasło 1"}},
        {"read with --password-stdin", {"--password-stdin"}, "Nowe hasło 2\r\n", {}},
        {"made, listed in --out-passwords", {"--out-passwords", "list.csv"}, "", {}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        TTestPlanFile file(fixture);
        std::vector<std::string> args{"seal", file.Path};
        for (const std::string& option : way.Options)
            args.push_back(option == "list.csv" ? file.Dir.File("list.csv") : option);
        TFakeTerminal terminal{way.Typed, {}};
        const TToolRun r = RunTool(args, way.Input, &terminal);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // A new password brings no warning, unlike --keep-password.
        EXPECT_EQ(r.Err, "");
        ASSERT_TRUE(IsSealedPlan(ReadBytes(file.Path)));

        std::string password;
        if (!way.Typed.empty()) {
            password = way.Typed.front();
            EXPECT_EQ(terminal.Prompts, (std::vector<std::string>{"New password for " + file.Path + ": ",
                                                                  "Repeat the new password for " + file.Path + ": "}));
        } else if (!way.Input.empty()) {
            // The input ended in a carriage return and a line feed, and neither may become part of
            // the password.
            password = "Nowe hasło 2";
        } else {
            // The list needs a name because smatch keeps iterators into the string it matched, and
            // row is read after the match.
            const std::string list = ReadBytes(file.Dir.File("list.csv"));
            std::smatch row;
            // The literal is split after the byte order mark because a hex escape takes in all hex
            // digits that follow, and the e of "employee" is one. The apostrophe before 0042 marks
            // the cell as text, so a spreadsheet keeps the zeros. The group captures the made
            // password: three blocks of four characters joined by hyphens, without the digits 0
            // and 1.
            const std::regex listed("^\xEF\xBB\xBF"
                                    "employee-id;name;surname;file;password\r\n'0042;Anna;Kowalska;" +
                                    file.Path + ";([2-9a-zA-Z]{4}-[2-9a-zA-Z]{4}-[2-9a-zA-Z]{4})\r\n$");
            ASSERT_TRUE(std::regex_match(list, row, listed)) << list;
            password = row[1];
            struct stat st {};
            ASSERT_EQ(::stat(file.Dir.File("list.csv").c_str(), &st), 0);
            // The list holds passwords in plain text, so its permissions are as tight as a private
            // key's.
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
        EXPECT_FALSE(Opens(file.Path, "sekret"));
        EXPECT_TRUE(Opens(file.Path, password));
        // The plan keeps its fields; its counter goes one up, as at a save.
        const TToolRun decoded = RunTool({"decode", "--with-password", file.Path, "--password-stdin"}, password + "\n");
        // Of the fixture only the password and the counter change, the latter from 7 to 8.
        // Comparing the whole document shows that no other field was altered by sealing.
        TTestPlan expected = fixture;
        expected.Pwd = password;
        expected.Checksum = 8;
        EXPECT_EQ(decoded.Out, expected.Document() + "\n");
    }
}

TEST(SealedPlans, SealWithOutPasswordsGivesEveryPlanItsOwnPassword)
{
    TempDir dir;
    TTestPlan anna, jan;
    jan.IdEmployee = "Jan-7";
    jan.Name = "Jan";
    // The leading equals sign must be written as '=Nowak in the list so that the cell stays text,
    // while Jan-7 needs no apostrophe.
    jan.Surname = "=Nowak";  // a spreadsheet's formula, as a cell
    jan.Pwd = "janek";
    const std::string annaPlan = dir.File("anna.kwgu"), janPlan = dir.File("jan.kwgu"), list = dir.File("nowe.csv");
    anna.WriteTo(annaPlan);
    jan.WriteTo(janPlan);
    const TToolRun r = RunTool({"seal", annaPlan, janPlan, "--out-passwords", list});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::smatch rows;
    // Each password is 14 characters long: three blocks of four and two hyphens. The dot does not
    // match line breaks, so .* covers the header line alone, and the rows must follow in the order
    // of the arguments.
    const std::regex listed("^\xEF\xBB\xBF.*\r\n'0042;Anna;Kowalska;" + annaPlan + ";(\\S{14})\r\nJan-7;Jan;'=Nowak;" +
                            janPlan + ";(\\S{14})\r\n$");
    const std::string written = ReadBytes(list);
    ASSERT_TRUE(std::regex_match(written, rows, listed)) << written;
    EXPECT_NE(rows.str(1), rows.str(2));
    EXPECT_TRUE(Opens(annaPlan, rows.str(1)));
    EXPECT_TRUE(Opens(janPlan, rows.str(2)));
    EXPECT_FALSE(Opens(janPlan, "janek"));
}

// Sealing several plans is all or nothing: whatever goes wrong with one plan or with the list, the
// plans before it must not have been sealed already.
TEST(SealedPlans, SealThatCannotGiveEveryPlanItsNewPasswordWritesNothing)
{
    TempDir dir;
    const std::string plan = dir.File("anna.kwgu"), other = dir.File("jan.kwgu"), list = dir.File("nowe.csv");
    TTestPlan{}.WriteTo(plan);
    TTestPlan jan;
    jan.IdEmployee = "0043";
    jan.WriteTo(other);
    // The list exists beforehand, so the first row shows that it is not overwritten.
    WriteBytes(list, "HR's own list\n");
    const std::string sealed = dir.File("sealed.kwgu");
    ASSERT_EQ(RunTool({"new", sealed, "--days-due", "26", "--seal", "--password-stdin"}, "x\n").Status, 0);
    const TFileStamp before = StampOf(plan), otherBefore = StampOf(other), sealedBefore = StampOf(sealed);

    // Several rows fail only at the second plan. With "nowe" typed twice for anna and then "inne"
    // and "inna" for jan, anna must still be unsealed. The path ./anna.kwgu shows that a plan
    // given twice is recognised under another spelling. Misused options and a lacking terminal end
    // with 2, the other refusals with 1.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Typed;
        int Status;
        std::string Err;
    } refused[] = {
        {"--out-passwords over an existing file", {"seal", plan, other, "--out-passwords", list}, {}, 1,
         list + " already exists; the new passwords go to a new file, never over another"},
        {"the two passwords differ", {"seal", plan}, {"nowe", "nowa"}, 1, "the two passwords differ"},
        {"the second plan's passwords differ", {"seal", plan, other}, {"nowe", "nowe", "inne", "inna"}, 1,
         "the two passwords differ"},
        {"an empty password", {"seal", plan}, {"", ""}, 1, "the password is empty"},
        {"no terminal", {"seal", plan}, {}, 2, "no terminal to ask for the new passwords on"},
        {"--password-stdin for two plans", {"seal", plan, other, "--password-stdin"}, {}, 2,
         "--password-stdin gives the password of one plan; give --out-passwords for several"},
        {"the same plan twice", {"seal", plan, dir.File("./anna.kwgu"), "--keep-password"}, {}, 2, "are the same plan"},
        {"two ways at once", {"seal", plan, "--keep-password", "--out-passwords", dir.File("x.csv")}, {}, 2,
         "exclude each other"},
        {"a sealed plan among them", {"seal", plan, sealed, "--out-passwords", dir.File("x.csv")}, {}, 1,
         "is a sealed plan"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        // No answers at all stand for no terminal, which differs from the row with two empty
        // answers, where the prompts are met and the password is refused as empty.
        TFakeTerminal terminal{c.Typed, {}};
        const TToolRun r = RunTool(c.Args, "", &terminal);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_TRUE(Has(r.Err, c.Err)) << r.Err;
        EXPECT_EQ(StampOf(plan), before);
        EXPECT_EQ(StampOf(other), otherBefore);
        EXPECT_EQ(StampOf(sealed), sealedBefore);
        EXPECT_EQ(ReadBytes(list), "HR's own list\n");
        // The last two rows name x.csv, and a refused command must not leave even an empty list
        // there.
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.csv")));
    }
}

TEST(SealedPlans, SealWithKeepPasswordWarnsThatTheOldPasswordIsKnown)
{
    TTestPlanFile file;
    const TToolRun r = RunTool({"seal", file.Path, "--keep-password"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The whole text is compared, so this warning must be the only message of a successful run.
    EXPECT_EQ(r.Err, "wakanto-plan: warning: " + file.Path +
                         " keeps its old password, which everyone who could read the classic file knows\n");
    EXPECT_TRUE(Opens(file.Path, "sekret"));
    ASSERT_EQ(RunTool({"unseal", file.Path, "--password-stdin"}, "sekret\n").Status, 0);
    EXPECT_TRUE(file.Untouched());
}

// Another process holding the plan, whatever its lock's kind: the commands
// that replace a plan whole refuse it, before any password is asked, and
// leave it as it was to the last nanosecond of its time stamp.
TEST(SealedPlans, APlanAnotherProcessHoldsIsNeitherSealedNorUnsealedNorReplaced)
{
    TempDir dir;
    const std::string classic = dir.File("classic.kwgu"), sealed = dir.File("sealed.kwgu");
    TTestPlan{}.WriteTo(classic);
    ASSERT_EQ(RunTool({"new", sealed, "--days-due", "26", "--seal", "--password-stdin"}, "sekret\n").Status, 0);
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        // A reference to classic or sealed above, both of which outlive the table.
        const std::string& Plan;
    } commands[] = {
        {"encode --force", {"encode", "--force", "--raw", classic}, TTestPlan{}.Document(), classic},
        {"new --force", {"new", "--force", classic, "--days-due", "26", "--no-polish-holidays", "--password-stdin"}, "x\n", classic},
        {"seal, asked on the terminal", {"seal", classic}, "", classic},
        {"seal --out-passwords", {"seal", classic, "--out-passwords", dir.File("list.csv")}, "", classic},
        {"unseal", {"unseal", sealed}, "", sealed},
    };
    // Each kind of lock is tried with each command, 25 pairs in all, on the same two plans, so a
    // refusal that changed a plan would also upset the turns after it.
    for (const TLockKind kind : {TLockKind::OfdRead, TLockKind::OfdWrite, TLockKind::PosixRead,
                                 TLockKind::FlockShared, TLockKind::FlockExclusive}) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.Name) + ", " + NameOf(kind));
            // Taken before the lock, so the comparison below covers everything done while it was
            // held.
            const TFileStamp before = StampOf(c.Plan);
            TLockHolder holder(c.Plan, kind);
            ASSERT_TRUE(holder.Holds());
            // Enough answers for unseal (one) or seal (two), so a command that asked too early
            // would not stop for lack of a terminal but would show up in Prompts.
            TFakeTerminal terminal{{"sekret", "nowe", "nowe"}, {}};
            const TToolRun r = RunTool(c.Args, c.Input, &terminal);
            EXPECT_EQ(r.Status, 1);
            // Only a write lock of the OFD kind is reported as wakanto itself; the other four
            // kinds give the general message.
            EXPECT_EQ(r.Err, "wakanto-plan: cannot write " + c.Plan + ": " +
                                 (kind == TLockKind::OfdWrite ? "the plan is open in wakanto"
                                                              : "another program has the plan open (it holds a lock "
                                                                "on it)") +
                                 "\n");
            EXPECT_EQ(terminal.Prompts, std::vector<std::string>{});
            EXPECT_EQ(StampOf(c.Plan), before);
            EXPECT_FALSE(std::filesystem::exists(dir.File("list.csv")));
        }
    }
    // Let go, the same plan is sealed.
    TFakeTerminal terminal{{"nowe", "nowe"}, {}};
    // Shows that the refusals came from the locks alone: the same file and command now succeed.
    EXPECT_EQ(RunTool({"seal", classic}, "", &terminal).Status, 0);
    EXPECT_TRUE(Opens(classic, "nowe"));
}
