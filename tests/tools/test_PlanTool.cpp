// The commands run in-process, with the terminal replaced.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "TestPlan.h"
#include "TempDir.h"
#include "ToolRun.h"
#include "UWorkingWithSimpleXml.h"

// Without --password-stdin the password is asked for on the fake terminal, which replies with the
// given answers and records the prompts. An empty list of answers acts as no terminal at all: that
// is a usage error, status 2, while a bad password gives status 1.
TEST(PlanTool, NewAsksThePasswordTwiceOnTheTerminal)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    const std::vector<std::string> args = {"new", file, "--year", "2027", "--days-due", "26"};
    const struct {
        const char* what;
        std::vector<std::string> answers;
        int status;
        std::string message;
    } cases[] = {
        {"no terminal", {}, 2, "wakanto-plan: no terminal to ask for the password on; give --password-stdin\n"},
        {"two different", {"Żółw-42", "Zolw-42"}, 1, "wakanto-plan: the two passwords differ\n"},
        {"empty", {"", ""}, 1, "wakanto-plan: the password is empty\n"},
        {"outside the code page", {"ключ", "ключ"}, 1,
         "wakanto-plan: the password holds a character that code page 1250 cannot hold\n"},
    };
    for (const auto& c : cases) {
        TFakeTerminal terminal{c.answers, {}};
        const TToolRun r = RunTool(args, "", &terminal);
        EXPECT_EQ(r.Status, c.status) << c.what;
        EXPECT_EQ(r.Err, c.message) << c.what;
        // The runs share one path and do not give --force, so a file left by a refused run would
        // also get in the way of the good run below.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
    }

    TFakeTerminal terminal{{"Żółw-42", "Żółw-42"}, {}};
    const TToolRun made = RunTool(args, "", &terminal);
    ASSERT_EQ(made.Status, 0) << made.Err;
    EXPECT_EQ(terminal.Prompts, (std::vector<std::string>{"Password: ", "Repeat the password: "}));
    TWorkingWithSingleXML plan;
    // Anything the loader has to tell the user counts as a failure here, so the new plan must open
    // without a message.
    plan.Inform = [](const std::string&, const std::string& text) { ADD_FAILURE() << text; };
    ASSERT_TRUE(plan.LoadPlan(file));
    // The plan keeps the password in code page 1250: Ż is AF, ó is F3 and ł is B3. The ten UTF-8
    // bytes typed become seven.
    EXPECT_EQ(plan.EmployeeData.Pwd, "\xAF\xF3\xB3w-42");
}

// A range is taken as "the working days in between", a single date as a definite wish. So
// 12-23..12-28, six days, loses the 24th, 25th and 26th and leaves three, while 12-24 by itself is
// refused with status 2.
TEST(PlanTool, NewTakesRangesWithoutTheirFreeDaysButRefusesAChosenFreeDay)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    const std::vector<std::string> base = {"new", file, "--year=2027", "--days-due=26", "--polish-holidays",
                                           "--free-weekends", "--password-stdin"};
    auto args = base;
    args.insert(args.end(), {"--chosen", "12-23..12-28", "--unchangeable=2027-12-27"});
    ASSERT_EQ(RunTool(args, "x\n").Status, 0);
    {
        // Closed before the file goes: Windows removes an open file only at its close.
        TWorkingWithSingleXML plan;
        ASSERT_TRUE(plan.LoadPlan(file));
        // 24-26 December are holidays; 2027-12-25 and -26 fall on a weekend too.
        EXPECT_EQ(plan.EmployeeData.SelectedDays, (TStringList{"20271223", "20271227", "20271228"}));
        EXPECT_EQ(plan.EmployeeData.UnchangeableDays, TStringList{"20271227"});
        EXPECT_EQ(plan.EmployeeData.Checksum, 0);
        EXPECT_TRUE(plan.PlanData.CheckRange);
    }
    // With the first plan gone, the second run can fail only over its chosen day, and the last
    // check shows that this run made no file.
    std::filesystem::remove(file);
    args = base;
    args.insert(args.end(), {"--chosen", "12-24"});
    const TToolRun r = RunTool(args, "x\n");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "wakanto-plan: chosen days: 2027-12-24 is a free day\n");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Leave is counted in working days: a plan made without a word about them has
// the year's weekends and public holidays free.
TEST(PlanTool, NewFreesWeekendsAndPolishHolidaysUnlessToldOtherwise)
{
    TempDir dir;
    // 2027: 104 Saturdays and Sundays; 8 holidays on a weekday (1 and 6 January,
    // Easter Monday, 3 May, Corpus Christi, 1 and 11 November, 24 December).
    const struct {
        // With weekends worked, 14 is the 8 weekday holidays and the 6 that fall on a Saturday or
        // Sunday. With both kinds free the total is 104 + 8 = 112 and not 118, because a holiday
        // on a weekend is listed once. In the last row the one free day is the one from --free.
        std::vector<std::string> flags;
        std::size_t free;
        bool saturday, holiday;  // 2027-01-02, 2027-01-06
    } cases[] = {
        {{}, 112, true, true},
        {{"--free-weekends", "--polish-holidays"}, 112, true, true},
        {{"--work-weekends"}, 14, false, true},
        {{"--no-polish-holidays"}, 104, true, false},
        {{"--work-weekends", "--no-polish-holidays", "--free=01-04"}, 1, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A fresh name for each row, so no run meets the plan of the one before.
        const std::string file = dir.File(std::to_string(++n) + ".kwgu");
        std::vector<std::string> args = {"new", file, "--year=2027", "--days-due=26", "--password-stdin"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        SCOPED_TRACE(n);
        ASSERT_EQ(RunTool(args, "x\n").Status, 0);
        TWorkingWithSingleXML plan;
        ASSERT_TRUE(plan.LoadPlan(file));
        const auto& free = plan.PlanData.FreeDays;
        EXPECT_EQ(free.size(), c.free);
        const auto has = [&](const char* code) { return std::find(free.begin(), free.end(), code) != free.end(); };
        EXPECT_EQ(has("20270102"), c.saturday);
        EXPECT_EQ(has("20270106"), c.holiday);
        // 5 January 2027 is a Tuesday and no holiday, so it must stay a working day whatever the
        // flags.
        EXPECT_FALSE(has("20270105"));
    }
    // Opposite flags are an error; the later one does not simply win. The message names the pair
    // in the order given here, and nothing is written.
    for (const auto& contradiction : {std::vector<std::string>{"--free-weekends", "--work-weekends"},
                                      std::vector<std::string>{"--polish-holidays", "--no-polish-holidays"}}) {
        std::vector<std::string> args = {"new", dir.File("x.kwgu"), "--days-due=26", "--password-stdin"};
        args.insert(args.end(), contradiction.begin(), contradiction.end());
        const TToolRun r = RunTool(args, "x\n");
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Err, "wakanto-plan: " + contradiction[0] + " and " + contradiction[1] + " exclude each other\n");
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.kwgu")));
    }
}

// Polish dates wherever new takes one; a month-day date that reads as
// another day is said on standard error, before the plan is made.
TEST(PlanTool, NewTakesPolishDatesAndSaysHowItReadAMonthDayDate)
{
    TempDir dir;
    // The dates given are working days in 2030, since a single chosen date that is free would be
    // refused. 12 November is a Tuesday and the day after a holiday, so it can be in the free list
    // only through --free.
    const std::string file = dir.File("plan.kwgu");
    // 2030 has no holiday on a Saturday, so the notes are the dates' alone.
    const TToolRun r = RunTool({"new", file, "--year=2030", "--days-due=26", "--password-stdin", "--chosen",
                                "05-07,24.06..25.06", "--unchangeable=24.06.2030", "--free=12.11"},
                               "x\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A note is not an error: the status stays 0. The dotted dates add no note, as their order of
    // day and month is not in doubt.
    EXPECT_EQ(r.Err, "wakanto-plan: note: 05-07: 7 May; for 5 July write 05.07\n");
    TWorkingWithSingleXML plan;
    ASSERT_TRUE(plan.LoadPlan(file));
    EXPECT_EQ(plan.EmployeeData.SelectedDays, (TStringList{"20300507", "20300624", "20300625"}));
    EXPECT_EQ(plan.EmployeeData.UnchangeableDays, TStringList{"20300624"});
    const auto& free = plan.PlanData.FreeDays;
    EXPECT_NE(std::find(free.begin(), free.end(), "20301112"), free.end());
}

// The format takes years 1..9999; one outside the usual ones is taken only
// when asked for, at either end.
TEST(PlanTool, NewTakesAnUnusualYearOnlyWithAnyYear)
{
    TempDir dir;
    // 1899 and 2101 lie just outside the usual range of 1900 to 2100, the other two far outside
    // it. The same arguments are run twice, and the refused run must leave no file for the second
    // to trip over.
    for (const char* year : {"1000", "1899", "2101", "9999"}) {
        const std::string file = dir.File(std::string(year) + ".kwgu");
        const std::vector<std::string> args = {"new", file, "--year", year, "--days-due=2", "--password-stdin"};
        EXPECT_EQ(RunTool(args, "x\n").Status, 2) << year;
        EXPECT_FALSE(std::filesystem::exists(file)) << year;
        auto any = args;
        any.push_back("--any-year");
        const TToolRun r = RunTool(any, "x\n");
        EXPECT_EQ(r.Status, 0) << year << ": " << r.Err;
        TWorkingWithSingleXML plan;
        ASSERT_TRUE(plan.LoadPlan(file)) << year;
        EXPECT_EQ(plan.PlanData.IdYear, std::atoi(year));
    }
    // The limits themselves belong to the usual range, so both pass without --any-year.
    for (const char* year : {"1900", "2100"})
        EXPECT_EQ(RunTool({"new", dir.File(std::string(year) + ".kwgu"), "--year", year, "--days-due=2",
                           "--password-stdin"},
                          "x\n")
                      .Status,
                  0)
            << year;
}

// The fixture writes the file directly, so it can hold what new and encode would refuse: too many
// days, a day that does not exist and an entry that is no date. show must still print them all.
TEST(PlanTool, ShowGroupsRunsOfDaysAndQuotesWhatIsNotADay)
{
    TempDir dir;
    TTestPlan fixture;
    fixture.ThisYearDays = 3;
    fixture.LastYearDays = 2;
    fixture.Checksum = 41;
    // Neighbouring days join into a run: 5 to 7 July do, while 9 July stands alone because the 8th
    // is missing. Entries keep their stored order, so 2027-04-31 comes after July. All six count
    // as chosen, which makes Left 3 + 2 - 6 = -1. The byte F1 is ń in code page 1250.
    fixture.SelectedDays = {"20270705", "20270706", "20270707", "20270709", "20270431", "dzie\xF1"};
    // Line breaks shown as such, under the first line; a terminal's escape stays escaped.
    fixture.Comment = "Uwaga:\r\nprosz\xEA\n\x1B[2Jo plan";
    fixture.WriteTo(dir.File("plan.kwgu"));
    const TToolRun r = RunTool({"show", dir.File("plan.kwgu")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Year:                 2027\n"
                     "Employee id:          0042\n"
                     "Name:                 Anna\n"
                     "Surname:              Kowalska\n"
                     "Days due:             3\n"
                     "Carried over:         2\n"
                     "Available:            5\n"
                     "Chosen:               6\n"
                     "Left:                 -1\n"
                     "Limit check:          on\n"
                     "Counter:              41\n"
                     "Free days (0):        none\n"
                     "Chosen days (6):      2027-07-05..2027-07-07, 2027-07-09, 2027-04-31, \"dzień\"\n"
                     "Unchangeable (0):     none\n"
                     "Comment:              Uwaga:\n"
                     "                      proszę\n"
                     "                      \\x1B[2Jo plan\n");
}

TEST(PlanTool, DecodeRefusesBytesTheCodePageLacksUnlessRaw)
{
    TempDir dir;
    TTestPlan fixture;
    const std::string document = fixture.Document();
    std::string odd = document;
    // Code page 1250 assigns no character to the byte 81, so it has no UTF-8 form to print.
    odd.replace(odd.find("Anna"), 4, "An\x81");
    TTestPlan::WriteDocument(dir.File("odd.kwgu"), odd);

    const TToolRun strict = RunTool({"decode", dir.File("odd.kwgu")});
    EXPECT_EQ(strict.Status, 1);
    // The refusal must come before any output, or a pipe would receive part of a document.
    EXPECT_EQ(strict.Out, "");
    EXPECT_NE(strict.Err.find("\\x81"), std::string::npos) << strict.Err;
    EXPECT_NE(strict.Err.find("--raw"), std::string::npos) << strict.Err;
    // With --raw nothing is converted, so the odd byte comes back as stored, followed by the line
    // break that decode adds.
    EXPECT_EQ(RunTool({"decode", "--raw", dir.File("odd.kwgu")}).Out, odd + "\n");
    EXPECT_EQ(RunTool({"show", "--json", dir.File("odd.kwgu")}).Out, "");
}

TEST(PlanTool, EncodeChecksTheDocumentUnlessTold)
{
    TempDir dir;
    const std::string file = dir.File("plan.kwgu");
    // The tags are well formed, but there is a year and nothing else, which does not parse as a
    // plan.
    const std::string broken = "<RIZURAREDUDAZU><IDYEAR>2027</IDYEAR></RIZURAREDUDAZU>";
    const TToolRun refused = RunTool({"encode", file}, broken);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err,
              "wakanto-plan: standard input is not a plan document (give --unchecked to write it anyway)\n");
    EXPECT_FALSE(std::filesystem::exists(file));

    // The line end after the document is not stored: decode adds a single \n of its own, so a kept
    // \r\n would show up in the comparison below. This lets the output of decode be piped back
    // into encode.
    ASSERT_EQ(RunTool({"encode", "--unchecked", file}, broken + "\r\n").Status, 0);
    const TToolRun decoded = RunTool({"decode", file});
    EXPECT_EQ(decoded.Out, broken + "\n");
    // A file that is no plan is still decoded in full. The doubt goes to standard error, so
    // standard output holds the document alone.
    EXPECT_EQ(decoded.Err, "wakanto-plan: warning: " + file +
                               " is not a plan that can be opened: damaged or saved by another program\n");
}

// encode takes a document only as "check" would pass it, unless told; the
// document it writes is the one given, byte for byte.
TEST(PlanTool, EncodeRefusesWhatCheckWouldFaultUnlessUnchecked)
{
    // Each document has a single fault, so the refusal can be compared as one whole line: the
    // checker's own wording and then the hint.
    TTestPlan otherYear;
    otherYear.SelectedDays = {"20270705", "20260105"};
    TTestPlan overTheLimit;
    overTheLimit.ThisYearDays = 1;
    overTheLimit.SelectedDays = {"20270705", "20270706"};
    std::string misreadNumber = TTestPlan{}.Document();
    // The 16 is the length of the text searched for, from the opening bracket to the one after the
    // digit. The digit 0 becomes the letter O.
    misreadNumber.replace(misreadNumber.find("<LASTYEARDAYS>0<"), 16, "<LASTYEARDAYS>O<");
    TTestPlan freeDayChosen;
    freeDayChosen.FreeDays = {"20271224"};
    freeDayChosen.SelectedDays = {"20271224"};
    const std::string hint = " (give --unchecked to write it anyway)\n";
    const struct {
        const char* what;
        std::string document;
        std::string message;
    } cases[] = {
        {"a chosen day of another year", otherYear.Document(),
         "chosen days: 2026-01-05 is not in the plan's year 2027"},
        {"more chosen days than due", overTheLimit.Document(),
         "2 days chosen, but only 1 due (1 this year + 0 carried over) while the limit check is on"},
        {"a chosen free day", freeDayChosen.Document(), "chosen days: 2027-12-24 is a free day"},
        {"a number read as 0", misreadNumber,
         "LASTYEARDAYS holds \"O\", which is not a whole number: the program reads it, and the numbers after it among "
         "LASTYEARDAYS, THISYEARDAYS, CHECKSUM, as 0"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = dir.File("plan.kwgu");
        // The fixture's document is already in the stored code page, so --raw keeps encode from
        // treating it as UTF-8.
        const TToolRun refused = RunTool({"encode", "--raw", file}, c.document);
        EXPECT_EQ(refused.Status, 1) << c.what;
        EXPECT_EQ(refused.Err, "wakanto-plan: " + c.message + hint) << c.what;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;

        // The refused run left no file, so this also shows that --force is accepted when there is
        // nothing to replace.
        EXPECT_EQ(RunTool({"encode", "--raw", "--unchecked", "--force", file}, c.document).Status, 0) << c.what;
        // --unchecked writes the fault as it is; encode neither repairs nor reorders the document.
        EXPECT_EQ(RunTool({"decode", "--raw", file}).Out, c.document + "\n") << c.what;
    }
}

namespace {

// Whether `help` names `--option` (and not only a longer option it begins).
bool NamesOption(const std::string& help, const std::string& option)
{
    // In a help text that has --free-weekends, a search for --free hits it too. The character
    // after the hit decides: a hyphen or a small letter means a longer option, and the search goes
    // on from the next position.
    const std::string word = "--" + option;
    for (std::size_t at = help.find(word); at != std::string::npos; at = help.find(word, at + 1)) {
        // A hit at the very end of the help counts as followed by a blank, which avoids reading
        // past the text.
        const char next = at + word.size() < help.size() ? help[at + word.size()] : ' ';
        // std::islower is undefined for negative values, which a plain char can have for bytes
        // outside ASCII, hence the cast.
        if (!(std::islower(static_cast<unsigned char>(next)) || next == '-')) return true;
    }
    return false;
}

}  // namespace

TEST(PlanTool, HelpForTheToolAndEachCommand)
{
    // Every option each command takes, stated here: one missing from the help fails.
    const struct {
        // This list is kept by hand and must grow with the commands. If it were taken from the
        // tool, an option lost there would be lost here too and go unnoticed.
        const char* command;
        std::vector<std::string> options;
    } commands[] = {
        {"new", {"year", "employee-id", "name", "surname", "days-due", "days-carried", "free", "polish-holidays",
                 "free-weekends", "any-year", "work-weekends", "no-polish-holidays", "chosen", "unchangeable", "comment", "no-limit-check", "password-stdin", "force"}},
        {"new-batch", {"out-dir", "year", "free", "polish-holidays", "free-weekends", "any-year", "work-weekends",
                       "no-polish-holidays", "comment", "no-limit-check"}},
        {"report", {"out", "max-away", "force"}},
        {"show", {"json"}},
        {"check", {}},
        {"decode", {"raw"}},
        {"encode", {"raw", "unchecked", "force"}},
    };
    const TToolRun tool = RunTool({"--help"});
    EXPECT_EQ(tool.Status, 0);
    for (const auto& c : commands) {
        const std::string command = c.command;
        EXPECT_NE(tool.Out.find("\n  " + command + " "), std::string::npos) << command;
        for (const char* help : {"--help", "-h"}) {
            const TToolRun r = RunTool({command, help});
            EXPECT_EQ(r.Status, 0) << command;
            // rfind with position 0 looks at the start of the text alone, so the usage line must
            // come first.
            EXPECT_EQ(r.Out.rfind("Usage: wakanto-plan " + command + " ", 0), 0u) << r.Out;
            for (const std::string& option : c.options) EXPECT_TRUE(NamesOption(r.Out, option)) << command << " --" << option;
        }
    }
    EXPECT_EQ(RunTool({"--version"}).Out.rfind("wakanto-plan ", 0), 0u);
}

// The help is made from the option table: its exact form for one command, and
// for every command each option the help names is one the parser takes.
TEST(PlanTool, CommandHelpComesFromTheOptionTable)
{
    // The whole text is compared, so the wrapping and the column where the descriptions begin are
    // fixed too.
    EXPECT_EQ(RunTool({"decode", "--help"}).Out,
              "Usage: wakanto-plan decode FILE [--raw]\n"
              "\n"
              "Writes the plan's deciphered tag document, password included, to standard\n"
              "output as one line. \"wakanto-plan encode\" takes it back. A file that does not\n"
              "parse as a plan is decoded all the same, with a warning.\n"
              "\n"
              "Options:\n"
              "  --raw       write the bytes as stored (code page 1250) instead of UTF-8\n"
              "  -h, --help  show this help\n");
    const std::string newHelp = RunTool({"new", "--help"}).Out;
    for (const char* line : {"\n  --year YEAR             the plan's year, 1900..2100 (default: the current year)\n",
                             "\n  --free DATES            days that cannot be chosen (repeatable)\n",
                             "\n  --force                 replace FILE if it exists\n"})
        EXPECT_NE(newHelp.find(line), std::string::npos) << line;

    const TToolRun tool = RunTool({"--help"});
    // The command list starts at the first line indented by two blanks. The + 1 steps over the
    // line break before it, and the loop below stops at the first line without that indent.
    std::istringstream commandLines(tool.Out.substr(tool.Out.find("\n  ") + 1));
    std::vector<std::string> commands;
    for (std::string commandLine; std::getline(commandLines, commandLine) && commandLine.rfind("  ", 0) == 0;) {
        // The name runs from column 2 to the next blank: in "  new ..." the blank is at 5, and 5 -
        // 2 = 3 characters give "new".
        const std::string command = commandLine.substr(2, commandLine.find(' ', 2) - 2);
        commands.push_back(command);
        std::istringstream help(RunTool({command, "--help"}).Out);
        int options = 0;
        for (std::string line; std::getline(help, line);) {
            // This counts -h as well as the long options, but the check further down tries the
            // long ones alone. For decode that means two counted and one, --raw, tried.
            options += line.rfind("  -", 0) == 0;
            if (line.rfind("  --", 0) != 0) continue;
            std::istringstream words(line);
            std::string option, value;
            words >> option >> value;
            std::vector<std::string> args = {command, option};
            // An upper-case word after the option is its value; no FILE, so nothing runs.
            if (!value.empty() && value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
                args.push_back("x");
            // The run may well fail, for the missing FILE or because x is no year. That does not
            // matter here: the three complaints below are the ones that would show the help and
            // the parser disagreeing.
            const TToolRun r = RunTool(args);
            EXPECT_EQ(r.Err.find("unknown option"), std::string::npos) << command << " " << option << ": " << r.Err;
            EXPECT_EQ(r.Err.find("needs a value"), std::string::npos) << command << " " << option << ": " << r.Err;
            EXPECT_EQ(r.Err.find("takes no value"), std::string::npos) << command << " " << option << ": " << r.Err;
        }
        // Without this, a help whose option lines had changed their indent would pass with nothing
        // tried.
        EXPECT_GT(options, 0) << command;
    }
    // Two known names show that the list was really read from the help and that reading did not
    // stop after the first line.
    EXPECT_EQ(commands.front(), "new");
    EXPECT_NE(std::find(commands.begin(), commands.end(), "check"), commands.end());
}
