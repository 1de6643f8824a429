// wakanto-plan new-batch: a staff's plans from one spreadsheet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "TempDir.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// As a Polish spreadsheet saves it: byte order mark, semicolons, CRLF, quotes
// around fields with separators, quotes and line breaks.
const std::string SpreadsheetCsv =
    "\xEF\xBB\xBFIdentyfikator;Imię;Nazwisko;Należny;Zaległy;Hasło;Wybrane\r\n"
    "0042;Anna;\"Kowalska; z d. Nowak\";26;4;;\"07-05..07-16, 12-22\"\r\n"
    "0043;Łukasz;\"Wój\"\"cik\";20;0;Żółw-42;\r\n"
    "A-7;\"Zofia\r\nMaria\";Nowak;0;0;;\r\n";

}  // namespace

TEST(NewBatch, MakesEveryPlanOfASpreadsheetAndKeepsThePasswordsPrivate)
{
    TempDir dir;
    const std::string staff = dir.File("staff.csv");
    WriteFile(staff, SpreadsheetCsv);
    const std::string out = dir.File("plans");
    // Even a umask that would let everyone read must not open the passwords.
    const mode_t oldMask = ::umask(0);
    const TToolRun r = RunTool({"new-batch", staff, "--out-dir", out, "--year", "2027", "--free-weekends",
                           "--comment", "Proszę o plan do końca stycznia."});
    ::umask(oldMask);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");

    const struct {
        std::string file;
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
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string passwords = ReadFile(passwordFile);
    const std::regex expected(
        // A byte order mark and the staff list's own language; ids kept as text.
        "\xEF\xBB\xBFIdentyfikator;Imię;Nazwisko;Plik;Hasło\r\n"
        "'0042;Anna;\"Kowalska; z d. Nowak\";0042.kwgu;([2-9a-hjkmnp-zA-HJ-NP-Z]{4}-){2}[2-9a-hjkmnp-zA-HJ-NP-Z]{4}\r\n"
        "'0043;Łukasz;\"Wój\"\"cik\";0043.kwgu;Żółw-42\r\n"
        "A-7;\"Zofia\r\nMaria\";Nowak;A-7.kwgu;([2-9a-hjkmnp-zA-HJ-NP-Z]{4}-){2}[2-9a-hjkmnp-zA-HJ-NP-Z]{4}\r\n");
    EXPECT_TRUE(std::regex_match(passwords, expected)) << passwords;
    // No password reaches the terminal.
    EXPECT_EQ(r.Out.find("Żółw"), std::string::npos);
    EXPECT_EQ(r.Out, "made 3 plans in " + out + "; their passwords are in " + out + "/passwords.csv\n");
}

TEST(NewBatch, MadePasswordsDifferAndOpenThePlans)
{
    TempDir dir;
    std::string csv = "id,name,surname,days-due,days-carried\n";
    for (int i = 0; i < 20; ++i) csv += "e" + std::to_string(i) + ",A,B,20,0\n";
    WriteFile(dir.File("staff.csv"), csv);
    ASSERT_EQ(RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"}).Status, 0);
    std::istringstream lines(ReadFile(dir.File("out/passwords.csv")));
    std::string line;
    std::getline(lines, line);
    std::set<std::string> seen;
    while (std::getline(lines, line)) seen.insert(line.substr(line.rfind(',') + 1));
    EXPECT_EQ(seen.size(), 20u);
}

TEST(NewBatch, ABadRowIsNamedAndNothingIsWritten)
{
    const std::string header = "id;imię;nazwisko;należny;zaległy;wybrane\r\n";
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
        TempDir dir;
        WriteFile(dir.File("staff.csv"), c.csv);
        const TToolRun r = RunTool({"new-batch", dir.File("staff.csv"), "--out-dir", dir.File("out"), "--year", "2027"});
        EXPECT_EQ(r.Status, 1) << c.what;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << c.what << ": " << r.Err;
        EXPECT_FALSE(fs::exists(dir.File("out"))) << c.what;
    }
}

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
    EXPECT_EQ(RunTool({"new-batch", dir.File("staff.csv")}).Status, 2);
}
