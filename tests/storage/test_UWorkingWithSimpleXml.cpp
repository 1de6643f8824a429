/*
 * Tests a plan document along its whole way: members to tagged text, text to an encrypted file,
 * and back again. SmallPlan and SmallPlanText hold the same plan as members and as text, and most
 * comparisons run between the two. BuildDocument writes the counter one higher than it is in
 * memory, so a plan loaded with 7 is written with 8. Document collects the messages that loading
 * and saving give, and the failure tests compare them word for word. To make a save fail at a
 * chosen step, a test puts its own Tools in the document after loading.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "KnownAnswers.h"
#include "TempDir.h"
#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

namespace {

// One text for a plan that could be read from disk but not understood; a file that cannot be read
// at all has another message.
const std::string LoadFailed =
    "Pojawił się błąd podczas próby wczytywania planu. Plik planu jest niepoprawny lub został uszkodzony.";

// A plan document whose messages are captured instead of shown.
struct Document : TWorkingWithSingleXML {
    // Caption first, then text, in the order they came. Tests count the entries as well, so a
    // failure that reported twice would show.
    std::vector<std::pair<std::string, std::string>> messages;
    Document()
    {
        // The lambda holds this, so a Document must stay where it was built: a copy would still
        // report to the first one's list.
        Inform = [this](const std::string& caption, const std::string& text) { messages.emplace_back(caption, text); };
    }
};

// The plain document of a small plan, built by hand.
std::string SmallPlanText(const std::string& checksum = "7")
{
    // A "<" within a text is doubled, so the comment " Urlop<<b " stands for " Urlop<b ". The
    // selected days are out of order on purpose: 20090702 before 20090701 shows that nothing sorts
    // them.
    return "<RIZURAREDUDAZU><IDYEAR>2009</IDYEAR><SETTINGS><EMPLOYEE><IDEMPLOYEE>0042</IDEMPLOYEE>"
           "<NAME>Jan</NAME><SURNAME>Kowalski</SURNAME><PWD>tajne</PWD><LASTYEARDAYS>6</LASTYEARDAYS>"
           "<THISYEARDAYS>20</THISYEARDAYS></EMPLOYEE><CHECKSUM>" + checksum + "</CHECKSUM>"
           "<FREEDAYS><DAY>20090101</DAY><DAY>20090413</DAY></FREEDAYS><COMMENT> Urlop<<b </COMMENT>"
           "<CHECKRANGE>1</CHECKRANGE></SETTINGS><SELECTEDDAYS><DAY>20090702</DAY><DAY>20090701</DAY>"
           "</SELECTEDDAYS><UNCHANGEABLEDAYS><DAY>20090701</DAY></UNCHANGEABLEDAYS></RIZURAREDUDAZU>";
}

// The members of SmallPlanText("7") as loaded.
TTestPlan SmallPlan()
{
    // IdEmployee and CheckRange are not set here, so comparisons with SmallPlanText rely on
    // TTestPlan starting with 0042 and true.
    TTestPlan p;
    p.IdYear = 2009;
    p.Comment = " Urlop<b ";
    p.FreeDays = {"20090101", "20090413"};
    p.Name = "Jan";
    p.Surname = "Kowalski";
    p.Pwd = "tajne";
    p.LastYearDays = 6;
    p.ThisYearDays = 20;
    p.Checksum = 7;
    p.SelectedDays = {"20090702", "20090701"};
    p.UnchangeableDays = {"20090701"};
    return p;
}

std::string WritePlanFile(const TempDir& dir, const std::string& plainText, const std::string& name = "plan.kwgu")
{
    // The text is encrypted as given and not looked at, so a test can also put an empty or broken
    // document into a plan file.
    const std::string file = dir.File(name);
    WriteBytes(file, EncryptText(plainText, PlanKey));
    return file;
}

}  // namespace

TEST(PlanDocument, WritesTheExactPlainDocument)
{
    Document d;
    SmallPlan().CopyTo(d);
    // The members say 7 and the text must say 8, because writing raises the counter.
    EXPECT_EQ(d.BuildDocument(), SmallPlanText("8"));
}

// A plan file worked out apart from this code: its plain document byte for
// byte (code page 1250 texts, a "<" in the password and two in the comment)
// and the members that loading it gives.
TEST(PlanDocument, KnownAnswerPlan)
{
    // An answer that is not empty says why the known files cannot be used; the test is then
    // skipped with that reason, not failed.
    if (const std::string why = KnownAnswers::Unusable(); !why.empty()) GTEST_SKIP() << why;
    const TTestPlan fields = KnownAnswers::PlanFields();
    const std::string plain = ReadBytes(KnownAnswers::File("plan-2027.plain"));
    const std::string file = ReadBytes(KnownAnswers::File("plan-2027.kwgu"));
    // Stops on an empty document, which would leave the comparisons below with little to prove.
    ASSERT_FALSE(plain.empty());

    TempDir dir;
    const std::string path = dir.File("plan.kwgu");
    ASSERT_TRUE(WriteBytes(path, file));
    Document loaded;
    ASSERT_TRUE(loaded.LoadPlan(path));
    EXPECT_EQ(TTestPlan::Of(loaded), fields);
    loaded.File.Close();  // lets the plan go for the next document

    // The document was written from a plan whose counter was one lower.
    Document written;
    // BuildDocument adds one to the counter, so the plan has to start one lower for the text to
    // end up with the counter in fields.
    TTestPlan before = fields;
    before.Checksum -= 1;
    before.CopyTo(written);
    EXPECT_EQ(written.BuildDocument(), plain);
    // Saves over the file loaded above. The bytes can only be compared because the same text and
    // key give the same encrypted file.
    ASSERT_TRUE(written.SavePlanAs(path));
    EXPECT_EQ(ReadBytes(path), file);

    // The tests' own plan files are written the same way.
    EXPECT_EQ(fields.Document(), plain);
    // This takes fields and not before: TTestPlan writes the counter as it stands, without raising
    // it.
    EXPECT_EQ(fields.FileBytes(), file);
}

TEST(PlanDocument, EmptyListsAreAnOpeningTagFollowedByItsClosingTag)
{
    Document d;
    const std::string text = d.BuildDocument();
    // The tags must stand side by side, with no blank, line break or empty DAY entry between them.
    EXPECT_NE(text.find("<FREEDAYS></FREEDAYS>"), std::string::npos);
    EXPECT_NE(text.find("<SELECTEDDAYS></SELECTEDDAYS><UNCHANGEABLEDAYS></UNCHANGEABLEDAYS>"), std::string::npos);
    Document back;
    ASSERT_TRUE(back.ParsePlan(text));
    EXPECT_TRUE(back.PlanData.FreeDays.empty());
    EXPECT_TRUE(back.EmployeeData.SelectedDays.empty());
}

TEST(PlanDocument, WriteThenParseGivesTheSameMembersAndTheCounterOneHigher)
{
    Document d;
    SmallPlan().CopyTo(d);
    d.EmployeeData.Name = "  Zdzisław<b<c  ";  // blanks at both ends and two "<" survive
    // The value itself holds "<<", which must come back as two characters and not be read as one
    // doubled "<", which would give "a<b".
    d.EmployeeData.Pwd = "a<<b";
    // Day entries are not checked as dates on either way, so this text must come back with the
    // others.
    d.EmployeeData.SelectedDays.push_back("not a day");
    Document back;
    ASSERT_TRUE(back.ParsePlan(d.BuildDocument()));
    EXPECT_EQ(back.PlanData.IdYear, 2009);
    EXPECT_TRUE(back.PlanData.CheckRange);
    EXPECT_EQ(back.PlanData.Comment, d.PlanData.Comment);
    EXPECT_EQ(back.PlanData.FreeDays, d.PlanData.FreeDays);
    EXPECT_EQ(back.EmployeeData.IdEmployee, "0042");
    EXPECT_EQ(back.EmployeeData.Name, d.EmployeeData.Name);
    EXPECT_EQ(back.EmployeeData.Surname, "Kowalski");
    EXPECT_EQ(back.EmployeeData.Pwd, "a<<b");
    EXPECT_EQ(back.EmployeeData.LastYearDays, 6);
    EXPECT_EQ(back.EmployeeData.ThisYearDays, 20);
    // Only the counter differs from what SmallPlan set: 7 was written as 8, and parsing takes it
    // as it is.
    EXPECT_EQ(back.EmployeeData.Checksum, 8);
    EXPECT_EQ(back.EmployeeData.SelectedDays, d.EmployeeData.SelectedDays);
    EXPECT_EQ(back.EmployeeData.UnchangeableDays, d.EmployeeData.UnchangeableDays);
}

// The counter goes round instead of failing: 2147483647 becomes -2147483648, and -1 becomes 0.
// Signed overflow is undefined in C++, so the raising must not be a plain addition on the signed
// value.
TEST(PlanDocument, CounterWrapsAtThirtyTwoBits)
{
    Document d;
    d.EmployeeData.Checksum = 2147483647;
    EXPECT_NE(d.BuildDocument().find("<CHECKSUM>-2147483648</CHECKSUM>"), std::string::npos);
    d.EmployeeData.Checksum = -1;
    EXPECT_NE(d.BuildDocument().find("<CHECKSUM>0</CHECKSUM>"), std::string::npos);
}

TEST(PlanDocument, NumberConversion)
{
    // Blanks may come before a number but not after it, and a tab is not a blank. After "$" the
    // digits are hexadecimal and fill 32 bits as a pattern, so $FFFFFFFF is -1 and $80000000 the
    // lowest number, while $123456789 is too long. A sign before "$" and the form 0x10 are
    // refused.
    const struct {
        std::string text;
        bool valid;
        std::int32_t value;
    } cases[] = {
        {"0", true, 0},        {"2009", true, 2009},         {"  12", true, 12},
        {"+5", true, 5},       {"-7", true, -7},             {"0007", true, 7},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
        {"$1F", true, 31},     {"$ff", true, 255},           {"$FFFFFFFF", true, -1},
        {"$80000000", true, -2147483647 - 1}, {"$123456789", false, 0}, {"$", false, 0},
        {"", false, 0},        {"   ", false, 0},             {"12 ", false, 0},
        {"1a", false, 0},      {"-", false, 0},              {"\t5", false, 0},
        {"0x10", false, 0},    {"-$10", false, 0},           {"$G", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at 0, and the invalid rows expect 0, so a failed conversion must not leave part
        // of a number behind.
        std::int32_t value = 0;
        EXPECT_EQ(TryStrToInt(c.text, value), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(PlanDocument, ParseBranches)
{
    // The year element is 21 characters long, 8 for the opening tag, 4 digits and 9 for the
    // closing tag; substr(21) in the "bad year" case cuts exactly that and puts another in its
    // place.
    const std::string head = "<IDYEAR>2009</IDYEAR><IDEMPLOYEE>1</IDEMPLOYEE><NAME>N</NAME><SURNAME>S</SURNAME><PWD>p</PWD>";
    // What follows the three numbers. SELECTEDDAYS and UNCHANGEABLEDAYS are left out because a
    // plan parses without them.
    const std::string tail = "<FREEDAYS><DAY>20090101</DAY></FREEDAYS><COMMENT>c</COMMENT><CHECKRANGE>1</CHECKRANGE>";
    // A parse that fails at FREEDAYS returns there: CheckRange keeps the
    // value it was reset to (true), and the lists after it are not emptied
    // (the "stale" entry stays).
    const struct {
        const char* what;
        std::string text;
        bool ok;
        // A number that is there but bad is no failure: it becomes 0, and the numbers after it in
        // the group are not read, so a bad LASTYEARDAYS also leaves THISYEARDAYS and CHECKSUM at
        // 0, present or not. A missing tag does fail the parse, but the numbers read before it
        // stay: without CHECKSUM the result is 6, 20 and 0.
        std::int32_t year, last, thisYear, checksum;
        // Only the exact text "1" gives true; "0", an empty element and " 1" all give false, and
        // none of them fails the parse.
        bool checkRange;
        // For a failed parse, 1 selected day means that the stale entry survived, and 0 that the
        // list was emptied first. UNCHANGEABLEDAYS counts only after SELECTEDDAYS: alone it is
        // passed over, and the parse still succeeds.
        std::size_t selected, unchangeable;
    } cases[] = {
        {"complete", head + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS><CHECKSUM>3</CHECKSUM>" + tail +
                         "<SELECTEDDAYS><DAY>1</DAY></SELECTEDDAYS><UNCHANGEABLEDAYS><DAY>2</DAY><DAY>3</DAY></UNCHANGEABLEDAYS>",
         true, 2009, 6, 20, 3, true, 1, 2},
        {"bad year loads as 0", "<IDYEAR>20x9</IDYEAR>" + head.substr(21) + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS><CHECKSUM>3</CHECKSUM>" + tail,
         true, 0, 6, 20, 3, true, 0, 0},
        {"hex and leading blanks", head + "<LASTYEARDAYS>  $A</LASTYEARDAYS><THISYEARDAYS>$14</THISYEARDAYS><CHECKSUM>-1</CHECKSUM>" + tail,
         true, 2009, 10, 20, -1, true, 0, 0},
        {"bad LASTYEARDAYS ends the group", head + "<LASTYEARDAYS>x</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS><CHECKSUM>3</CHECKSUM>" + tail,
         true, 2009, 0, 0, 0, true, 0, 0},
        {"bad LASTYEARDAYS, later numbers missing", head + "<LASTYEARDAYS>x</LASTYEARDAYS>" + tail,
         true, 2009, 0, 0, 0, true, 0, 0},
        {"bad THISYEARDAYS", head + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>2147483648</THISYEARDAYS><CHECKSUM>3</CHECKSUM>" + tail,
         true, 2009, 6, 0, 0, true, 0, 0},
        {"missing CHECKSUM", head + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS>" + tail,
         false, 2009, 6, 20, 0, true, 1, 0},
        {"missing FREEDAYS", head + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS><CHECKSUM>3</CHECKSUM><COMMENT>c</COMMENT><CHECKRANGE>1</CHECKRANGE>",
         false, 2009, 6, 20, 3, true, 1, 0},
        {"missing COMMENT", head + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS><CHECKSUM>3</CHECKSUM><FREEDAYS></FREEDAYS><CHECKRANGE>1</CHECKRANGE><SELECTEDDAYS><DAY>1</DAY></SELECTEDDAYS>",
         false, 2009, 6, 20, 3, false, 0, 0},
        {"missing CHECKRANGE", head + "<LASTYEARDAYS>6</LASTYEARDAYS><THISYEARDAYS>20</THISYEARDAYS><CHECKSUM>3</CHECKSUM><FREEDAYS></FREEDAYS><COMMENT>c</COMMENT>",
         false, 2009, 6, 20, 3, false, 0, 0},
        {"CHECKRANGE 0", head + "<LASTYEARDAYS>1</LASTYEARDAYS><THISYEARDAYS>2</THISYEARDAYS><CHECKSUM>3</CHECKSUM><FREEDAYS></FREEDAYS><COMMENT></COMMENT><CHECKRANGE>0</CHECKRANGE>",
         true, 2009, 1, 2, 3, false, 0, 0},
        {"CHECKRANGE empty", head + "<LASTYEARDAYS>1</LASTYEARDAYS><THISYEARDAYS>2</THISYEARDAYS><CHECKSUM>3</CHECKSUM><FREEDAYS></FREEDAYS><COMMENT></COMMENT><CHECKRANGE></CHECKRANGE>",
         true, 2009, 1, 2, 3, false, 0, 0},
        {"CHECKRANGE with a blank", head + "<LASTYEARDAYS>1</LASTYEARDAYS><THISYEARDAYS>2</THISYEARDAYS><CHECKSUM>3</CHECKSUM><FREEDAYS></FREEDAYS><COMMENT></COMMENT><CHECKRANGE> 1</CHECKRANGE>",
         true, 2009, 1, 2, 3, false, 0, 0},
        {"UNCHANGEABLEDAYS without SELECTEDDAYS", head + "<LASTYEARDAYS>1</LASTYEARDAYS><THISYEARDAYS>2</THISYEARDAYS><CHECKSUM>3</CHECKSUM>" + tail + "<UNCHANGEABLEDAYS><DAY>2</DAY></UNCHANGEABLEDAYS>",
         true, 2009, 1, 2, 3, true, 0, 0},
        {"missing PWD", "<IDYEAR>2009</IDYEAR><IDEMPLOYEE>1</IDEMPLOYEE><NAME>N</NAME><SURNAME>S</SURNAME><LASTYEARDAYS>1</LASTYEARDAYS>" + tail,
         false, 2009, 0, 0, 0, true, 1, 0},
        {"empty text", "", false, 0, 0, 0, 0, true, 1, 0},
    };
    for (const auto& c : cases) {
        Document d;
        // The path does not come from the text, so parsing must leave it alone, whether it
        // succeeds or not.
        d.PlanData.FileName = "kept";
        // A leftover from an earlier plan, there to show whether the parse got far enough to empty
        // the list.
        d.EmployeeData.SelectedDays = {"stale"};
        EXPECT_EQ(d.ParsePlan(c.text), c.ok) << c.what;
        EXPECT_EQ(d.PlanData.FileName, "kept") << c.what;
        EXPECT_EQ(d.PlanData.IdYear, c.year) << c.what;
        EXPECT_EQ(d.EmployeeData.LastYearDays, c.last) << c.what;
        EXPECT_EQ(d.EmployeeData.ThisYearDays, c.thisYear) << c.what;
        EXPECT_EQ(d.EmployeeData.Checksum, c.checksum) << c.what;
        EXPECT_EQ(d.PlanData.CheckRange, c.checkRange) << c.what;
        EXPECT_EQ(d.EmployeeData.SelectedDays.size(), c.selected) << c.what;
        EXPECT_EQ(d.EmployeeData.UnchangeableDays.size(), c.unchangeable) << c.what;
    }
}

TEST(PlanDocument, DayEntriesAreKeptAsTextInOrderWithDuplicates)
{
    Document d;
    SmallPlan().CopyTo(d);
    // The empty entry matters as well: dropping it would shorten the list, and the duplicate must
    // not be merged.
    d.EmployeeData.SelectedDays = {"20091231", "x", "20091231", "-1", ""};
    Document back;
    ASSERT_TRUE(back.ParsePlan(d.BuildDocument()));
    EXPECT_EQ(back.EmployeeData.SelectedDays, d.EmployeeData.SelectedDays);
}

TEST(PlanDocument, LoadThenSaveRaisesTheCounterAndTwoSavesWriteTheSame)
{
    TempDir dir;
    const std::string file = WritePlanFile(dir, SmallPlanText("7"));
    Document d;
    ASSERT_TRUE(d.LoadPlan(file));
    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(d.PlanData.FileName, file);
    // Loading alone does not raise the counter: the members still hold the 7 of the file.
    EXPECT_EQ(TTestPlan::Of(d), SmallPlan());

    ASSERT_TRUE(d.SavePlan());
    const std::string first = ReadBytes(file);
    EXPECT_EQ(DecryptText(first, PlanKey), SmallPlanText("8"));
    ASSERT_TRUE(d.SavePlan());
    EXPECT_EQ(ReadBytes(file), first);  // the counter in memory did not move
    // Only the plan itself is in the folder, so the saves left no helper file behind.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(PlanDocument, AfterSaveAsThePlanIsTheFileSavedTo)
{
    TempDir dir;
    const std::string file = WritePlanFile(dir, SmallPlanText("7"));
    const std::string other = dir.File("other.kwgu");
    Document d;
    ASSERT_TRUE(d.LoadPlan(file));
    ASSERT_TRUE(d.SavePlanAs(other));
    EXPECT_EQ(d.PlanData.FileName, other);

    // Held like a loaded plan: a second program does not get it.
    Document second;
    // Both documents live in this one process, so the hold has to refuse a second opening from the
    // same process too. A classic fcntl record lock would not do that.
    EXPECT_FALSE(second.LoadPlan(other));
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].second,
              "Plan " + other + " jest już otwarty w innym programie Wakanto. Zamknij go tam i spróbuj ponownie.");

    // The next save goes where the last one went; the plan left behind stays.
    d.EmployeeData.SelectedDays = {"20090810"};
    ASSERT_TRUE(d.SavePlan());
    // The file first loaded still has counter 7 and its old days: neither SavePlanAs nor the later
    // save wrote to it.
    EXPECT_EQ(DecryptText(ReadBytes(file), PlanKey), SmallPlanText("7"));
    EXPECT_NE(DecryptText(ReadBytes(other), PlanKey).find("<SELECTEDDAYS><DAY>20090810</DAY></SELECTEDDAYS>"),
              std::string::npos);
    EXPECT_TRUE(d.messages.empty());
}

TEST(PlanDocument, LoadFailureMessages)
{
    TempDir dir;
    const std::string missing = dir.File("missing.kwgu");
    const std::string empty = WritePlanFile(dir, "", "empty.kwgu");
    const std::string wrongKey = dir.File("other-key.kwgu");
    // PlanKey + 1 is computed as int, hence the cast back to the 16 bits of a key. The document
    // itself is whole; only the key is wrong.
    WriteBytes(wrongKey, EncryptText(SmallPlanText(), static_cast<std::uint16_t>(PlanKey + 1)));
    const std::string truncated = dir.File("truncated.kwgu");
    // The first 200 characters end within the closing tag of THISYEARDAYS, so the encryption is
    // sound but the document breaks off before CHECKSUM.
    WriteBytes(truncated, EncryptText(SmallPlanText().substr(0, 200), PlanKey));

    // Two kinds of failure: a path that gives no bytes, be it missing or a folder, is named in the
    // message, while bytes that make no plan get LoadFailed without the path.
    const struct {
        std::string path, text;
    } cases[] = {
        {missing, "Nie powiodła się próba odczytu pliku " + missing + ". Plik jest niedostępny lub zablokowany."},
        {dir.Path().string(), "Nie powiodła się próba odczytu pliku " + dir.Path().string() +
                                  ". Plik jest niedostępny lub zablokowany."},
        {empty, LoadFailed},
        {wrongKey, LoadFailed},
        {truncated, LoadFailed},
    };
    for (const auto& c : cases) {
        Document d;
        EXPECT_FALSE(d.LoadPlan(c.path)) << c.path;
        ASSERT_EQ(d.messages.size(), 1u) << c.path;
        EXPECT_EQ(d.messages[0].first, "Błąd");
        EXPECT_EQ(d.messages[0].second, c.text);
        // A failed load leaves no path behind, so a later SavePlan has nowhere to write.
        EXPECT_EQ(d.PlanData.FileName, "") << c.path;
    }
}

TEST(PlanDocument, SaveWithoutAFileWritesNothing)
{
    TempDir dir;
    const std::string file = WritePlanFile(dir, SmallPlanText());
    Document d;
    ASSERT_TRUE(d.LoadPlan(file));
    // The plan disappears while it is loaded. Saving must report this and not create the file
    // anew.
    std::filesystem::remove(file);

    Document never;  // not loaded: no path
    // The two documents fail alike, though one has a path whose file is gone and the other no path
    // at all; for the second the message ends after the colon.
    for (Document* doc : {&d, &never}) {
        EXPECT_FALSE(doc->SavePlan());
        ASSERT_EQ(doc->messages.size(), 1u);
        EXPECT_EQ(doc->messages[0].first, "Błąd");
        EXPECT_EQ(doc->messages[0].second,
                  "Niepoprawna ścieżka zapisu planu. Sprawdź dostępność ścieżki: " + doc->PlanData.FileName);
    }
    // Neither the plan nor a half-finished file may have appeared.
    EXPECT_EQ(dir.EntryCount(), 0u);

    std::filesystem::create_directory(file);  // a folder does not count as the plan
    d.messages.clear();
    EXPECT_FALSE(d.SavePlan());
    ASSERT_EQ(d.messages.size(), 1u);
    // The folder in the plan's place must not be removed or replaced by the save.
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

namespace {

// Only the renaming fails; the other steps are those of TKWTools, so the save gets as far as
// putting the new file in place.
class FailingRename : public TKWTools {
protected:
    // The comma operator sets errno first and then returns -1, as a failing system call would.
    int RenameFile(int, const std::string&, const std::string&) override { return errno = EBUSY, -1; }
};

// Fails at the first block written, as on a full disk.
class FailingWrite : public TKWTools {
protected:
    long WriteBlock(int, const char*, unsigned long) override { return errno = ENOSPC, -1; }
};

}  // namespace

TEST(PlanDocument, FailedSaveKeepsTheOldPlanAndSaysWhich)
{
    const std::string tail = "Sprawdź dostępność ścieżki: ";
    const struct {
        // A function that makes the tools, not the tools themselves, because the document takes
        // over the unique_ptr and a const table could not give one away.
        std::function<std::unique_ptr<TKWTools>()> make;
        std::string text;
    } cases[] = {
        {[] { return std::make_unique<FailingRename>(); },
         "Brak dostępu do pliku. Plik lub katalog jest niedostępny lub zablokowany przez inny program / "
         "użytkownika. " + tail},
        {[] { return std::make_unique<FailingWrite>(); },
         "Zapis do pliku nie powiódł się. Katalog jest niedostępny lub zablokowany przez inny program / "
         "użytkownika. " + tail},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = WritePlanFile(dir, SmallPlanText());
        const std::string before = ReadBytes(file);
        Document d;
        ASSERT_TRUE(d.LoadPlan(file));
        // Changes the plan, so a save that got through after all would not leave the same bytes.
        d.EmployeeData.SelectedDays.clear();
        // Put in after loading, so that the plan is loaded with the usual tools and only the save
        // meets the failure.
        d.Tools = c.make();
        EXPECT_FALSE(d.SavePlan());
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0].first, "Błąd");
        EXPECT_EQ(d.messages[0].second, c.text + file);
        EXPECT_EQ(ReadBytes(file), before);
        // The failed attempt must also clear away whatever it had written beside the plan.
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}

TEST(PlanDocument, RootSavingSomeoneElsesPlanKeepsItsOwnerAndMode)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a plan to another user";
    // The plan is first written by root and then given away, so the save runs as a user who is not
    // the owner.
    const TTestPlanFile plan(SmallPlan());
    ASSERT_EQ(::chown(plan.Path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(plan.Path.c_str(), 0640), 0);
    Document d;
    ASSERT_TRUE(d.LoadPlan(plan.Path));
    ASSERT_TRUE(d.SavePlan());
    // Proves that the save did write; on an untouched file the owner and mode below would match
    // without any work.
    EXPECT_FALSE(plan.Untouched());
    struct stat st {};
    ASSERT_EQ(::stat(plan.Path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // st_mode also carries the file type, and the mask leaves the permission bits only.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
