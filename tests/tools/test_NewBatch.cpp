// wakanto-plan new-batch: a staff's plans from one spreadsheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "CodePage1250.h"
#include "Csv.h"
#include "TempDir.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {

// Takes the bytes as they are: binary mode keeps the CRLF and code page bytes that the tests
// depend on.
void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // tool, run on a later line, finds the whole list on disk.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the raw bytes, so a byte order mark and CRLF stay visible to the comparisons. A file
// that cannot be opened gives an empty string, and the comparison that follows is what fails.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The braces pick the constructor that takes a pair of iterators, because a stream iterator
    // cannot convert to a char for an initializer list.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// As a Polish spreadsheet saves it: byte order mark, semicolons, CRLF, quotes
// around fields with separators, quotes and line breaks.
const std::string SpreadsheetCsv =
    "\xEF\xBB\xBFIdentyfikator;Imię;Nazwisko;Należny;Zaległy;Hasło;Wybrane\r\n"
    "0042;Anna;\"Kowalska; z d. Nowak\";26;4;;\"05.07..16.07, 2027-12-22\"\r\n"
    "0043;Łukasz;\"Wój\"\"cik\";20;0;Żółw-42;\r\n"
    "A-7;\"Zofia\r\nMaria\";Nowak;0;0;;\r\n";

}  // namespace

// Runs one list through the whole path: new-batch writes the plans, show --json reads each one
// back, and passwords.csv is checked for its mode and its full content. The three rows cover a
// separator, a doubled quote and a line break inside quoted fields, and both given and missing
// passwords.
TEST(NewBatch, MakesEveryPlanOfASpreadsheetAndKeepsThePasswordsPrivate)
{
    TempDir dir;
    const std::string staff = dir.File("staff.csv");
    WriteFile(staff, SpreadsheetCsv);
    const std::string out = dir.File("plans");
    // Even a umask that would let everyone read must not open the passwords.
    const mode_t oldMask = ::umask(0);
    // --year supplies the year for dates typed without one, such as 05.07. --free-weekends is what
    // removes Saturdays and Sundays from the chosen range.
    const TToolRun r = RunTool({"new-batch", staff, "--out-dir", out, "--year", "2027", "--free-weekends",
                           "--no-polish-holidays", "--comment", "Proszę o plan do końca stycznia."});
    ::umask(oldMask);
    // The old umask is back before this line because ASSERT_EQ returns from the test when it
    // fails; restoring it afterwards would leave the open mask to whatever runs next in the
    // process.
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");

    // The first row's 05.07..16.07 begins on a Monday in 2027. Its twelve days lose the weekend of
    // 10 and 11 July, which leaves ten, and 2027-12-22 makes the eleventh date.
    const struct {
        std::string file;
        // The fragments include line breaks and indentation, so they fix the order and layout of
        // the JSON keys as well as the values. The line break inside Zofia's quoted name has to
        // come back as the escapes for CR and LF.
        std::string employee;  // a part of show --json
        std::string chosen;
    } plans[] = {
        {"0042.kwgu",
         "\"employeeId\": \"0042\",\n  \"name\": \"Anna\",\n  \"surname\": \"Kowalska; z d. Nowak\",\n"
         "  \"daysDue\": 26,\n  \"daysCarried\": 4,",
         "\"chosenDays\": [\"2027-07-05\", \"2027-07-06\", \"2027-07-07\", \"2027-07-08\", \"2027-07-09\", "
         "\"2027-07-12\", \"2027-07-13\", \"2027-07-14\", \"2027-07-15\", \"2027-07-16\", \"2027-12-22\"]"},
        {"0043.kwgu",
         "\"employeeId\": \"0043\",\n  \"name\": \"Łukasz\",\n  \"surname\": \"Wój\\\"cik\",\n  \"daysDue\": 20,\n"
         "  \"daysCarried\": 0,",
         "\"chosenDays\": []"},
        {"A-7.kwgu",
         "\"employeeId\": \"A-7\",\n  \"name\": \"Zofia\\u000d\\u000aMaria\",\n  \"surname\": \"Nowak\",\n"
         "  \"daysDue\": 0,",
         "\"chosenDays\": []"},
    };
    for (const auto& plan : plans) {
        // Plans are read back through the tool itself, so this checks that new-batch and show
        // agree rather than checking the bytes of the file.
        const TToolRun shown = RunTool({"show", "--json", out + "/" + plan.file});
        ASSERT_EQ(shown.Status, 0) << plan.file << shown.Err;
        EXPECT_NE(shown.Out.find("\"year\": 2027,"), std::string::npos) << plan.file;
        EXPECT_NE(shown.Out.find(plan.employee), std::string::npos) << plan.file << shown.Out;
        EXPECT_NE(shown.Out.find(plan.chosen), std::string::npos) << plan.file << shown.Out;
        EXPECT_NE(shown.Out.find("\"counter\": 0,"), std::string::npos) << plan.file;
        EXPECT_NE(shown.Out.find("\"comment\": \"Proszę o plan do końca stycznia.\""), std::string::npos);
    }

    const std::string passwordFile = out + "/passwords.csv";
    struct stat st {};
    ASSERT_EQ(::stat(passwordFile.c_str(), &st), 0);
    // The mask 07777 drops the file type but keeps setuid, setgid and sticky beside the nine
    // permission bits, so nothing but plain 0600 passes.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string passwords = ReadFile(passwordFile);
    const std::regex expected(
        // A byte order mark and the staff list's own language; ids kept as text.
        "\xEF\xBB\xBFIdentyfikator;Imię;Nazwisko;Plik;Hasło\r\n"
        "'0042;Anna;\"Kowalska; z d. Nowak\";0042.kwgu;([2-9a-hjkmnp-zA-HJ-NP-Z]{4}-){2}[2-9a-hjkmnp-zA-HJ-NP-Z]{4}\r\n"
        "'0043;Łukasz;\"Wój\"\"cik\";0043.kwgu;Żółw-42\r\n"
        "A-7;\"Zofia\r\nMaria\";Nowak;A-7.kwgu;([2-9a-hjkmnp-zA-HJ-NP-Z]{4}-){2}[2-9a-hjkmnp-zA-HJ-NP-Z]{4}\r\n");
    // regex_match has to consume the whole file, so an extra row, a missing final CRLF or text
    // after the last password fails here.
    EXPECT_TRUE(std::regex_match(passwords, expected)) << passwords;
    // No password reaches the terminal.
    EXPECT_EQ(r.Out.find("Żółw"), std::string::npos);
    // Comparing the full output also excludes the two made passwords, whose text the search above
    // cannot know.
    EXPECT_EQ(r.Out, "made 3 plans in " + out + "; their passwords are in " + out + "/passwords.csv\n");
}

// Twenty rows without a password column force the tool to make every password, and a set then
// shows whether two of them are equal.
TEST(NewBatch, MadePasswordsDifferAndOpenThePlans)
{
    TempDir dir;
    std::string csv = "id,name,surname,days-due,days-carried\n";
    for (int i = 0; i < 20; ++i) csv += "e" + std::to_string(i) + ",A,B,20,0\n";
    WriteFile(dir.File("staff.csv"), csv);
    ASSERT_EQ(RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"}).Status, 0);
    // The list uses commas, and so does passwords.csv, which follows the separator of the list it
    // was made from. The parsing below counts on that.
    std::istringstream lines(ReadFile(dir.File("out/passwords.csv")));
    std::string line;
    // Drops the header row, which would otherwise add a twenty-first entry to the set.
    std::getline(lines, line);
    std::set<std::string> seen;
    while (std::getline(lines, line)) seen.insert(line.substr(line.rfind(',') + 1));
    // The set ignores repeats, so one missing row or one pair of equal passwords would bring the
    // size down to 19. Taking the text after the last comma works because made passwords hold no
    // comma.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(NewBatch, ABadRowIsNamedAndNothingIsWritten)
{
    const std::string header = "id;imię;nazwisko;należny;zaległy;wybrane\r\n";
    // Six fields to match the header, the last one empty: no days chosen. It also holds id 1,
    // which the duplicate case repeats in quotes to show that ids are compared after unquoting.
    const std::string good = "1;Anna;Nowak;26;0;\r\n";
    const struct {
        const char* what;
        std::string csv;
        std::string message;
    } cases[] = {
        {"a bad number", header + good + "2;Jan;Kos;dwadzieścia;0;\r\n",
         "line 3: days due must be a whole number from 0 to 1000000, not \"dwadzieścia\""},
        {"a negative number", header + good + "2;Jan;Kos;20;-1;\r\n",
         "line 3: days carried must be a whole number from 0 to 1000000, not \"-1\""},
        {"a duplicate id", header + good + "\"1\";Jan;Kos;20;0;\r\n",
         "line 3: the employee id \"1\" repeats the one on line 2"},
        {"a missing column", "id;imię;nazwisko;należny\r\n" + good, "line 1: no column for days-carried (the first row must name the columns)"},
        {"a short row", header + "2;Jan;Kos;20\r\n", "line 2: 4 fields where the header has 6"},
        {"a quote never closed", header + good + "3;\"Jan;Kos;20;0;\r\n", "line 3: a quote is never closed"},
        {"a day that does not exist", header + good + "2;Jan;Kos;20;0;02-30\r\n",
         "line 3: bad date \"02-30\": no such day"},
        {"an id that cannot name a file", header + "../x;Jan;Kos;20;0;\r\n",
         "line 2: the employee id \"../x\" cannot name a file"},
        {"an empty id", header + ";Jan;Kos;20;0;\r\n", "line 2: the employee id is empty"},
        {"a letter outside code page 1250", header + "2;Jan;Kos ☃;20;0;\r\n",
         "line 2: the surname holds \"☃\", which code page 1250 cannot hold"},
        {"no rows", header, "has no rows below its header"},
        // A value holding its own closing tag would be read back cut short.
        {"a surname holding its closing tag", header + good + "2;Jan;Kos</SURNAME>x;20;0;\r\n",
         "line 3: SURNAME holds its own closing tag </SURNAME>, which a plan cannot carry: the program reads the "
         "value only up to it"},
        {"a name holding its closing tag", header + good + "2;\"Jan</NAME>\";Kos;20;0;\r\n",
         "line 3: NAME holds its own closing tag </NAME>"},
        {"a password holding its closing tag", "id;imię;nazwisko;należny;zaległy;hasło\r\n1;Jan;Kos;20;0;ab</PWD>\r\n",
         "line 2: PWD holds its own closing tag </PWD>"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so that an output folder left by one case cannot affect
        // the check that the next one wrote nothing.
        TempDir dir;
        WriteFile(dir.File("staff.csv"), c.csv);
        const TToolRun r = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"});
        EXPECT_EQ(r.Status, 1) << c.what;
        // A search rather than an equality, since some cases give only the start of a longer
        // message and all of them leave out the program's prefix.
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << c.what << ": " << r.Err;
        EXPECT_FALSE(fs::exists(dir.File("out"))) << c.what;
    }
}

// A staff list as Polish Excel saves it (code page 1250, semicolons, CRLF),
// with ten mistakes: one run names them all and writes nothing.
TEST(NewBatch, EveryBadRowIsNamedInOneRun)
{
    const std::string list = "Lp.;Nazwisko;Imię;Wymiar urlopu;Urlop zaległy;Wybrane\r\n"
                             "1;Nowak;Anna;26;0;2027-07-05..2027-07-09\r\n"
                             "2;Kowalski;Jan;dwadzieścia;0;\r\n"
                             "3;Wiśniewska;Ewa;26;-2;\r\n"
                             "1;Zieliński;Piotr;26;0;\r\n"
                             ";Lewandowska;Maria;26;0;\r\n"
                             "5;Wójcik;Tomasz;26;0;2027-02-30\r\n"
                             "6;Kamińska;Zofia;26;0;2026-07-01\r\n"
                             "7;Kaczmarek;Adam;26;0;2027-12-24\r\n"
                             "8;Mazur;Ola;26\r\n"
                             "9;Krawczyk;Marek;26;0;2027-07-01..2027-06-01\r\n"
                             "10;Piotrowska;Anna;2;0;2027-07-05..2027-07-30\r\n"
                             "11;Grabowski;Jakub;20;4;\r\n";
    // Kept in the order of the rows, because the expected output is built from it line by line and
    // compared whole.
    const std::vector<std::string> named = {
        "line 3: days due must be a whole number from 0 to 1000000, not \"dwadzieścia\"",
        "line 4: days carried must be a whole number from 0 to 1000000, not \"-2\"",
        "line 5: the employee id \"1\" repeats the one on line 2",
        "line 6: the employee id is empty",
        "line 7: bad date \"2027-02-30\": no such day",
        "line 8: bad date \"2026-07-01\": not in the plan's year 2027",
        "line 9: chosen days: 2027-12-24 is a free day",
        "line 10: 4 fields where the header has 6",
        "line 11: bad range \"2027-07-01..2027-06-01\": it ends before it starts",
        "line 12: 20 days chosen, but only 2 due (2 this year + 0 carried over) while the limit check is on",
    };
    TempDir dir;
    // The source text is UTF-8, so it is converted first. The expected messages stay in UTF-8,
    // which means that a quoted word such as dwadzieścia must be converted back on its way out.
    WriteFile(dir.File("staff.csv"), TCodePage1250::FromUtf8(list, "the list"));
    const TToolRun r = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"});
    EXPECT_EQ(r.Status, 1);
    std::string expected;
    for (const std::string& line : named) expected += "wakanto-plan: " + line + "\n";
    // The total comes after the named rows and counts rows. Each bad row here has a single
    // message, so the ten entries above match it.
    expected += "wakanto-plan: 10 bad rows in " + dir.File("staff.csv") + "; no plan was made\n";
    EXPECT_EQ(r.Err, expected);
    // Even the notice about the code page, which a successful run prints, is absent when the list
    // is refused.
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(fs::exists(dir.File("out")));

    // Past a hundred, the rest are counted.
    std::string many = "id;imię;nazwisko;należny;zaległy\r\n";
    // The ids 0 to 149 differ, so the x in the days due column is the only fault in each row.
    for (int i = 0; i < 150; ++i) many += std::to_string(i) + ";A;B;x;0\r\n";
    WriteFile(dir.File("many.csv"), many);
    const TToolRun m = RunTool({"new-batch", dir.File("many.csv"), "--out-dir", dir.File("out"), "--year", "2027"});
    EXPECT_EQ(m.Status, 1);
    // One hundred named rows and the closing summary make 101 lines.
    EXPECT_EQ(std::count(m.Err.begin(), m.Err.end(), '\n'), 101);
    EXPECT_NE(m.Err.find("line 101: days due"), std::string::npos);
    EXPECT_EQ(m.Err.find("line 102:"), std::string::npos);
    EXPECT_NE(m.Err.find("150 bad rows in " + dir.File("many.csv") + "; no plan was made (the first 100 are named)\n"),
              std::string::npos)
        << m.Err;
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

// The same command runs twice on one folder: the first run finds it empty and fills it, and the
// second must refuse it because of the first run's own files.
TEST(NewBatch, TakesANewOrEmptyFolderOnly)
{
    TempDir dir;
    WriteFile(dir.File("staff.csv"), "id,name,surname,days-due,days-carried\n1,A,B,20,0\n");
    fs::create_directory(dir.File("empty"));
    EXPECT_EQ(RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("empty")}).Status, 0);
    EXPECT_TRUE(fs::exists(dir.File("empty/1.kwgu")));

    const TToolRun again = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("empty")});
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Err, "wakanto-plan: " + dir.File("empty") + " is not empty; give a new or an empty folder\n");
    // Leaving out --out-dir gives status 2, distinct from the 1 used when the command line is
    // complete but the list or the folder is refused.
    EXPECT_EQ(RunTool({"new-batch", dir.File("staff.csv")}).Status, 2);
}

namespace {

// The staff list of the encodings test, as UTF-8 text.
const std::string PolishStaff = "Nr;Imię;Nazwisko;Urlop należny;Urlop zaległy;Hasło;Wybrane\r\n"
                                "0042;Łukasz;Wróbel;26;4;Żółw-42;07-05..07-09\r\n"
                                "0043;Zofia;Śliwa-Ćwik;20;0;tajne-43;\r\n";

// Turns UTF-8 into little-endian UTF-16 with its byte order mark. The input must be valid UTF-8
// with sequences of at most three bytes, because no surrogate pairs are made. For example Ż, bytes
// C5 BB, gives 5 from the first byte, then 5 * 64 + 0x3B = 0x17B, written as 7B 01.
std::string Utf16Le(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        std::size_t length = 1;
        // The larger bound is tested first, since a lead byte of a three-byte sequence also passes
        // the test for two. The masks keep just the payload bits of the lead byte.
        if (c >= 0xE0) code = c & 0x0F, length = 3;
        else if (c >= 0xC0) code = c & 0x1F, length = 2;
        // Each continuation byte adds six bits below those already gathered; a plain ASCII byte
        // has length 1 and skips the loop.
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += char(code & 0xFF);
        // The high byte is zero for ASCII. Appending a char, not a C string, keeps that zero in
        // the result.
        out += char(code >> 8);
        i += length;
    }
    return out;
}

// Replaces each occurrence of `from`, working on its own copy of the text. `from` must not be
// empty, as an empty string is found at every position.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The output of a shell command; nothing when it could not run.
std::optional<std::string> Output(const std::string& command)
{
    // The pipe carries only standard output; a command that wants its error text gathered too has
    // to redirect it itself.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // pclose waits for the command and returns its status. Any status but zero discards what was
    // read, which covers a program the shell could not find.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

// A workbook made by a real spreadsheet library: `sheet` is Python that fills
// `ws`, the first sheet of `wb`. False when python3 or openpyxl is missing.
bool MadeWithOpenpyxl(const std::string& path, const std::string& sheet)
{
    // The script is passed to the shell in single quotes, so `sheet` must hold no single quote,
    // and Python strings in it use double ones. It must also end with a line break, because the
    // save call is joined straight onto it. Only success is used: the redirected error text keeps
    // Python's complaints out of the test output.
    return Output("/usr/bin/python3 -c '\n"
                  "import datetime, openpyxl, sys\n"
                  "wb = openpyxl.Workbook()\n"
                  "ws = wb.active\n" +
                  sheet + "wb.save(sys.argv[1])\n' '" + path + "' 2>&1")
        .has_value();
}

}  // namespace

// Polish Excel's "CSV" is code page 1250 with empty rows at the end, its
// "Unicode text" UTF-16 with tabs, and a workbook is a workbook: each gives
// the plans that the UTF-8 list gives, byte for byte.
TEST(NewBatch, ListsInEveryEncodingMakeTheSamePlans)
{
    // The plans made from the UTF-8 list are the reference for all the other forms. Both rows
    // carry their own password, so the files can be compared without depending on made ones.
    TempDir dir;
    WriteFile(dir.File("utf8.csv"), PolishStaff);
    const TToolRun base = RunTool({"new-batch", dir.File("utf8.csv"), "--out-dir", dir.File("utf8"), "--year", "2027"});
    ASSERT_EQ(base.Status, 0) << base.Err;

    // The code page bytes are spelled out here instead of coming from TCodePage1250, which keeps
    // the input independent of that class. A new Polish letter in the staff list needs its own
    // pair in this chain.
    const std::string cp1250 = Replaced(Replaced(Replaced(Replaced(Replaced(Replaced(Replaced(Replaced(
                                   PolishStaff, "ę", "\xEA"), "ż", "\xBF"), "ł", "\xB3"), "Ł", "\xA3"), "ó", "\xF3"),
                                   "Ż", "\xAF"), "Ś", "\x8C"), "Ć", "\xC6");
    // A blind replacement is enough, since no field of the list contains a semicolon.
    const std::string tabbed = Replaced(PolishStaff, ";", "\t");
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        // The tool reports an encoding only when it is not UTF-8, so the case with the UTF-8 byte
        // order mark expects no notice.
        std::string said;
    } cases[] = {
        {"code page 1250 with Excel's empty rows", "cp1250.csv", cp1250 + ";;;;;;\r\n;;;;;;\r\n",
         "read " + dir.File("cp1250.csv") + " as code page 1250\n"},
        {"UTF-16 with tabs", "utf16.txt", Utf16Le(tabbed), "read " + dir.File("utf16.txt") + " as UTF-16\n"},
        {"UTF-8 with a byte order mark and tabs", "bom.txt", "\xEF\xBB\xBF" + tabbed, ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(cp1250.find("\xC3"), std::string::npos) << "every Polish letter replaced";
        WriteFile(dir.File(c.file), c.bytes);
        const std::string out = dir.File(std::string(c.file) + ".plans");
        const TToolRun r = RunTool({"new-batch", dir.File(c.file), "--out-dir", out, "--year", "2027"});
        ASSERT_EQ(r.Status, 0) << c.what << ": " << r.Err;
        // The count of two plans also shows that the rows of bare separators were passed over, not
        // refused for an empty id.
        EXPECT_EQ(r.Out, c.said + "made 2 plans in " + out + "; their passwords are in " + out + "/passwords.csv\n")
            << c.what;
        // passwords.csv is compared too: its text must not depend on the encoding or separator...
        for (const char* plan : {"0042.kwgu", "0043.kwgu", "passwords.csv"})
            EXPECT_EQ(ReadFile(out + "/" + plan), ReadFile(dir.File(std::string("utf8/") + plan))) << c.what << " " << plan;
    }

    // A workbook made by a real spreadsheet library, with the id typed as
    // text, the figures as numbers and an empty row.
    const bool made = MadeWithOpenpyxl(dir.File("staff.xlsx"),
        "ws.append([\"Nr\", \"Imię\", \"Nazwisko\", \"Urlop należny\", \"Urlop zaległy\", \"Hasło\", \"Wybrane\"])\n"
        "ws.append([\"0042\", \"Łukasz\", \"Wróbel\", 26, 4, \"Żółw-42\", \"07-05..07-09\"])\n"
        "ws.append([None, None, None])\n"
        "ws.append([\"0043\", \"Zofia\", \"Śliwa-Ćwik\", 20, 0, \"tajne-43\"])\n"
        "other = wb.create_sheet(\"Inne\")\n"
        "other.append([\"nie\", \"ten\"])\n");
    // Skipping leaves the test at once, so the workbook comes last, after the text encodings have
    // been checked without Python.
    if (!made) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not available";
    const std::string out = dir.File("xlsx.plans");
    const TToolRun r = RunTool({"new-batch", dir.File("staff.xlsx"), "--out-dir", out, "--year", "2027"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // To match the reference, the number 26 must be read as 26 without decimals, the id 0042 must
    // keep its zeros, the missing last cell of the second person must count as empty, and the
    // second sheet must be ignored.
    for (const char* plan : {"0042.kwgu", "0043.kwgu", "passwords.csv"})
        EXPECT_EQ(ReadFile(out + "/" + plan), ReadFile(dir.File(std::string("utf8/") + plan))) << "workbook " << plan;
}

// The accepted headers prove themselves by a finished plan; the refused ones must give exactly one
// message that lists all the missing columns together.
TEST(NewBatch, ReadsHeadersAsPeopleWriteThemAndNamesEveryMissingColumn)
{
    const struct {
        const char* what;
        std::string header;
        std::string message;  // empty: the list is taken
    } cases[] = {
        {"HR's own names", "Nr;Imię;Nazwisko;Urlop należny;Urlop zaległy", ""},
        {"capitals without Polish letters", "NR;IMIE;NAZWISKO;URLOP NALEZNY;URLOP ZALEGLY", ""},
        {"English, in capitals", "EMPLOYEE-ID;Name;SURNAME;Days-Due;days-carried", ""},
        {"two columns missing",
         "Nr;Imię;Nazwisko",
         "line 1: no column for days-due, days-carried (the first row must name the columns). Names accepted, in any "
         "case and with or without Polish letters; for days-due: days-due, należny, urlop należny, wymiar urlopu, dni "
         "należne, należny urlop; for days-carried: days-carried, zaległy, urlop zaległy, zaległe, dni zaległe, "
         "zaległy urlop, urlop zaległy z lat ubiegłych\n"},
        {"a running number for the id", "Lp.;Imię;Nazwisko;Wymiar urlopu;Urlop zaległy", ""},
        {"one column twice", "Nr;Imię;Nazwisko;Urlop należny;Urlop zaległy;Id", "line 1: two columns for employee-id\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Gives the row five fields when the header names the carried days and three otherwise, so
        // that a row's length is not the fault under test. The search compares bytes, hence one
        // spelling for each way the cases write that column.
        const std::string body = c.header.find("Urlop zaległy") != std::string::npos ||
                                         c.header.find("URLOP") != std::string::npos ||
                                         c.header.find("days-carried") != std::string::npos
                                     ? "\r\n7;Anna;Nowak;26;0\r\n"
                                     : "\r\n7;Anna;Nowak\r\n";
        WriteFile(dir.File("staff.csv"), c.header + body);
        const TToolRun r = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"});
        if (c.message.empty()) {
            EXPECT_EQ(r.Status, 0) << c.what << ": " << r.Err;
            EXPECT_TRUE(fs::exists(dir.File("out/7.kwgu"))) << c.what;
        } else {
            EXPECT_EQ(r.Status, 1) << c.what;
            // Equality, not a search: a complaint about the rows after the one about the header
            // would fail here.
            EXPECT_EQ(r.Err, "wakanto-plan: " + c.message) << c.what;
        }
    }
}

// passwords.csv opens right in a spreadsheet: a byte order mark, the
// headers in the list's own language, no cell taken for a formula.
TEST(NewBatch, PasswordListOpensInASpreadsheetAsWritten)
{
    TempDir dir;
    // The first row puts =, + and - at the start of its fields and the second has @ and an id with
    // leading zeros. Each of these must gain an apostrophe in passwords.csv, while ordinary cells
    // such as Kos stay bare.
    WriteFile(dir.File("staff.csv"), "id,name,surname,days-due,days-carried,password\n"
                                     "=cmd,+Anna,-Nowak,20,0,zwykle\n"
                                     "0007,@Jan,Kos,20,0,\n");
    const TToolRun r = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string passwords = ReadFile(dir.File("out/passwords.csv"));
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // second row's password is made by the tool and cannot be written here. The byte order mark is
    // a separate literal because the e of employee-id would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(passwords.rfind("\xEF\xBB\xBF" "employee-id,name,surname,file,password\r\n"
                              "'=cmd,'+Anna,'-Nowak,'=cmd.kwgu,zwykle\r\n"
                              "'0007,'@Jan,Kos,0007.kwgu,",
                              0),
              0u)
        << passwords;
    // The plan keeps the name as given.
    EXPECT_NE(RunTool({"show", "--json", dir.File("out/=cmd.kwgu")}).Out.find("\"name\": \"+Anna\""), std::string::npos);

    // A guard before a password would change it: such a password is refused.
    WriteFile(dir.File("bad.csv"), "id,name,surname,days-due,days-carried,password\n1,A,B,20,0,=secret\n");
    const TToolRun bad = RunTool({"new-batch", dir.File("bad.csv"), "--out-dir", dir.File("bad"), "--year", "2027"});
    EXPECT_EQ(bad.Status, 1);
    // Other messages quote the value they reject. This one names only the line and the rule, so
    // that the password does not reach the terminal.
    EXPECT_EQ(bad.Err, "wakanto-plan: line 2: the password starts with =, +, -, @, a tab or a carriage return, which a "
                       "spreadsheet takes for a formula\n");
    EXPECT_EQ(bad.Err.find("secret"), std::string::npos);
}

// A value that holds its own closing tag is refused alike by every command
// that makes a plan.
TEST(NewBatch, NewNewBatchAndEncodeRefuseTheSameValue)
{
    TempDir dir;
    // A reader that stops at the first closing tag would take Kowal as the surname and the rest as
    // a separate password field.
    const std::string surname = "Kowal</SURNAME><PWD>x</PWD>";
    // Leaves out what comes before it, since new-batch adds a line number there and the other
    // commands have no list to number.
    const std::string expected = "SURNAME holds its own closing tag </SURNAME>, which a plan cannot carry";
    WriteFile(dir.File("staff.csv"), "id,name,surname,days-due,days-carried\n1,Jan," + surname + ",20,0\n");
    const TToolRun batch = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out")});
    // The password comes from standard input, the second argument of RunTool, so the surname
    // remains the only thing to refuse.
    const TToolRun single =
        RunTool({"new", dir.File("one.kwgu"), "--surname", surname, "--days-due", "20", "--password-stdin"}, "tajne\n");
    // encode gets the plan as tagged text on its input. The other fields are filled in plainly,
    // which leaves the surname as the reason for the refusal.
    const TToolRun encoded = RunTool({"encode", dir.File("two.kwgu")},
                                     "<IDYEAR>2027</IDYEAR><IDEMPLOYEE>1</IDEMPLOYEE><NAME>Jan</NAME><SURNAME>" + surname +
                                         "</SURNAME><PWD>tajne</PWD><LASTYEARDAYS>0</LASTYEARDAYS><THISYEARDAYS>20"
                                         "</THISYEARDAYS><CHECKSUM>0</CHECKSUM><FREEDAYS></FREEDAYS><COMMENT></COMMENT>"
                                         "<CHECKRANGE>1</CHECKRANGE><SELECTEDDAYS></SELECTEDDAYS><UNCHANGEABLEDAYS>"
                                         "</UNCHANGEABLEDAYS>");
    for (const TToolRun* r : {&batch, &single, &encoded}) {
        EXPECT_EQ(r->Status, 1) << r->Err;
        EXPECT_NE(r->Err.find(expected), std::string::npos) << r->Err;
    }
    // The refusal must come before any output is created, for a folder of plans and for a single
    // file alike.
    EXPECT_FALSE(fs::exists(dir.File("out")));
    EXPECT_FALSE(fs::exists(dir.File("one.kwgu")));
    EXPECT_FALSE(fs::exists(dir.File("two.kwgu")));
}

TEST(NewBatch, RefusesAListLargerThanTheLimitBeforeReadingIt)
{
    TempDir dir;
    {
        // The inner block closes the file before the tool looks at its size.
        std::ofstream big(dir.File("big.csv"), std::ios::binary);
        big << "id,name,surname,days-due,days-carried\n";
        // Seeking past the end and writing one byte gives a file of MaxBytes + 2 bytes without
        // writing the content between, which reads back as zeros.
        big.seekp(std::streamoff(TCsv::MaxBytes) + 1);
        big << '\n';
    }
    const TToolRun r = RunTool({"new-batch", dir.File("big.csv"), "--out-dir", dir.File("out")});
    EXPECT_EQ(r.Status, 1);
    // The whole message is compared, so a complaint about the zero bytes, which would mean the
    // content had been parsed, fails the test. The 8 MiB in it is fixed text and has to change
    // along with TCsv::MaxBytes.
    EXPECT_EQ(r.Err, "wakanto-plan: " + dir.File("big.csv") + " is larger than 8 MiB; a staff list is far smaller\n");
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

// A date typed into a workbook's cell is stored as Excel's day number with a
// date format: new-batch takes it as the date, beside Polish dates as text.
TEST(NewBatch, TakesAWorkbooksDateCellsAsDates)
{
    // The ids are typed as numbers here, so the file names 1.kwgu and 2.kwgu below also show that
    // a whole number becomes an id without decimals.
    TempDir dir;
    const bool made = MadeWithOpenpyxl(dir.File("staff.xlsx"),
        "ws.append([\"Lp.\", \"Imię\", \"Nazwisko\", \"Wymiar urlopu\", \"Urlop zaległy\", \"Wybrane\"])\n"
        "ws.append([1, \"Anna\", \"Nowak\", 26, 0, datetime.datetime(2027, 12, 23)])\n"
        "ws.append([2, \"Jan\", \"Kos\", 26, 0, \"05.07..06.07\"])\n");
    if (!made) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not available";
    const TToolRun r = RunTool({"new-batch", dir.File("staff.xlsx"), "--out-dir", dir.File("out"), "--year", "2027"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The first plan covers the date cell and the second a text range without a year, which takes
    // 2027 from --year. All three dates are working days, so none is dropped or refused.
    for (const auto& [plan, chosen] : {std::pair{"1.kwgu", "\"chosenDays\": [\"2027-12-23\"]"},
                                       std::pair{"2.kwgu", "\"chosenDays\": [\"2027-07-05\", \"2027-07-06\"]"}}) {
        const TToolRun shown = RunTool({"show", "--json", dir.File("out/") + plan});
        EXPECT_NE(shown.Out.find(chosen), std::string::npos) << plan << ": " << shown.Out;
    }
}
