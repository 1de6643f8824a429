/*
 * Makes a plan for each row of a staff list, CSV or workbook, together with a list of the plans'
 * passwords. The first record goes to ReadHeader, which maps columns to field positions; later
 * ones go through ReadRow, which yields a finished plan held in memory. Bad rows are collected
 * rather than ending the run at once, and if there are any, nothing is written. After that the
 * envelopes of sealed plans are computed, then plans and password list go into a staging folder,
 * and Finish comes last. Rows, sealing requests and envelopes share one order, so an index means
 * the same employee in all three.
 */
#include "NewBatchCommand.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <ostream>

#include "CodePage1250.h"
#include "Csv.h"
#include "Xlsx.h"
#include "NewCommand.h"
#include "PasswordList.h"
#include "PasswordMaker.h"
#include "PlanSecrets.h"
#include "PlanDates.h"
#include "PlanFile.h"
#include "SecretInput.h"
#include "PlanMaker.h"
#include "Staging.h"
#include "ToolError.h"
#include "Translate.h"
#include "uPlanLimits.h"

using namespace std::chrono;

namespace {

// The fields a staff list can supply. A value serves as the key of THeader::At, so a column's
// place in the file does not matter.
enum class TColumn { Id, Name, Surname, DaysDue, DaysCarried, Password, Chosen, Unchangeable };

// One field and the header names that select it. The order of Names carries meaning: those before
// index English are English, the rest Polish.
struct TColumnName {
    TColumn Column;
    bool Required;
    const char* Shown;               // in messages, translated
    std::vector<std::string> Names;  // the English ones first, then the Polish ones
    std::size_t English = 1;         // how many of Names are English
};

// Names are compared through HeaderKey on both sides, so they can be spelled here with Polish
// letters. For the id English is 2, which makes "id" (index 1) English and "nr" (index 3) Polish.
// A new English name has to go before the Polish ones, with English raised to match, or it would
// switch passwords.csv to Polish headers.
const std::vector<TColumnName> Columns = {
    {TColumn::Id, true, N_("employee-id"),
     {"employee-id", "id", "identyfikator", "nr", "numer", "nr ewidencyjny", "numer ewidencyjny", "nr pracownika",
      "numer pracownika", "nr kadrowy", "identyfikator pracownika"},
     2},
    {TColumn::Name, true, N_("name"), {"name", "imię", "imię pracownika"}},
    {TColumn::Surname, true, N_("surname"), {"surname", "nazwisko", "nazwisko pracownika"}},
    {TColumn::DaysDue, true, N_("days-due"),
     {"days-due", "należny", "urlop należny", "wymiar urlopu", "dni należne", "należny urlop"}},
    {TColumn::DaysCarried, true, N_("days-carried"),
     {"days-carried", "zaległy", "urlop zaległy", "zaległe", "dni zaległe", "zaległy urlop", "urlop zaległy z lat ubiegłych"}},
    {TColumn::Password, false, N_("password"), {"password", "hasło"}},
    {TColumn::Chosen, false, N_("chosen"), {"chosen", "wybrane", "dni urlopu", "wybrane dni", "plan urlopu", "urlop planowany"}},
    {TColumn::Unchangeable, false, N_("unchangeable"), {"unchangeable", "niezmienialne", "dni niezmienialne"}},
};

// The running number of a list ("Lp."): the employee's id only where the list
// has no other, so that a list of names alone still makes a plan per row.
const std::vector<std::string> RowNumberNames = {"lp", "l.p"};

// A header name as it is compared: lower case, without Polish diacritics and
// the blanks around it, so that "URLOP NALEŻNY" names the same column as
// "urlop należny" and "Urlop nalezny".
std::string HeaderKey(std::string text)
{
    // Capital and small letters are both listed because the lower-casing further down handles A to
    // Z alone and would leave a capital Polish letter as it is.
    static const std::pair<const char*, const char*> polish[] = {
        {"Ą", "a"}, {"Ć", "c"}, {"Ę", "e"}, {"Ł", "l"}, {"Ń", "n"}, {"Ó", "o"}, {"Ś", "s"}, {"Ź", "z"}, {"Ż", "z"},
        {"ą", "a"}, {"ć", "c"}, {"ę", "e"}, {"ł", "l"}, {"ń", "n"}, {"ó", "o"}, {"ś", "s"}, {"ź", "z"}, {"ż", "z"}};
    // Each letter takes more than one byte in UTF-8, so the whole sequence is replaced by one
    // plain letter and the text shrinks. The search can resume at the same position, since the
    // plain letter is not the start of such a sequence.
    for (const auto& [letter, plain] : polish)
        for (std::size_t at = text.find(letter); at != std::string::npos; at = text.find(letter, at))
            text.replace(at, std::strlen(letter), plain);
    // Done by hand on A to Z, so the result does not depend on the locale and bytes of other UTF-8
    // characters stay intact.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    // "Lp." and "Nr:" as written in many lists.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.' || text.back() == ':')) text.pop_back();
    // The end is already trimmed, so leading blanks are what remains: " Lp. " has become " lp" and
    // leaves as "lp". A cell of blanks, dots and colons alone ends up empty.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first);
}

// What the header row settles for all rows below it. An optional column that the list does not
// have is simply not in At; the required ones are there whenever ReadHeader returns.
struct THeader {
    std::map<TColumn, std::size_t> At;
    std::size_t Width = 0;
    bool Polish = false;  // some column named in Polish: passwords.csv answers in Polish
};

// Works in three passes: known names are matched, a running number stands in for an id that was
// not found, and required columns still absent are reported. Headers that match nothing are
// ignored, so a list may carry extra columns. The encoding note goes into the missing-column error
// because a wrongly read encoding garbles the names.
THeader ReadHeader(const TCsvRecord& header, const std::string& encodingNote)
{
    THeader result;
    result.Width = header.Fields.size();
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        const std::string key = HeaderKey(header.Fields[i]);
        for (const auto& column : Columns) {
            const auto named = std::find_if(column.Names.begin(), column.Names.end(),
                                            [&](const std::string& name) { return HeaderKey(name) == key; });
            if (named == column.Names.end()) continue;
            // Two headers for one field, such as "name" and "imię", are refused, since nothing
            // tells which of them should count.
            if (result.At.count(column.Column))
                throw TToolError::Failure(Format(_("line {1}: two columns for {2}"),
                                                 {std::to_string(header.Line), _(column.Shown)}));
            result.At[column.Column] = i;
            // The position of the match tells the language: "surname" is index 0, below English =
            // 1, while "nazwisko" is index 1 and sets Polish. One Polish name is enough.
            if (std::size_t(named - column.Names.begin()) >= column.English) result.Polish = true;
        }
    }
    // Must follow the loop above, so that a real id column wins even when it stands to the right
    // of "Lp.". The loop condition ends the search at the first running-number column taken.
    for (std::size_t i = 0; i < header.Fields.size() && !result.At.count(TColumn::Id); ++i) {
        const std::string key = HeaderKey(header.Fields[i]);
        if (std::find(RowNumberNames.begin(), RowNumberNames.end(), key) == RowNumberNames.end()) continue;
        result.At[TColumn::Id] = i;
        result.Polish = true;
    }
    // Missing columns are gathered first and thrown as one error, so a list lacking three of them
    // is told about all three at once, with the names that would do.
    std::string missing, accepted;
    for (const auto& column : Columns) {
        if (!column.Required || result.At.count(column.Column)) continue;
        if (!missing.empty()) missing += ", ";
        missing += _(column.Shown);
        std::string names;
        for (const std::string& name : column.Names) names += (names.empty() ? "" : ", ") + name;
        // The running number is not among the Names of the id column, so it is added by hand to
        // keep the message complete.
        if (column.Column == TColumn::Id) names += ", Lp.";
        accepted += Format(_("; for {1}: {2}"), {_(column.Shown), names});
    }
    if (!missing.empty())
        throw TToolError::Failure(Format(_("line {1}: no column for {2} (the first row must name the columns)"),
                                         {std::to_string(header.Line), missing}) +
                                  Format(_(". Names accepted, in any case and with or without Polish letters{1}"),
                                         {accepted}) +
                                  encodingNote);
    return result;
}

// One employee between reading and writing. Listed has a fixed order that Execute relies on by
// index when it fills the password list.
struct TRow {
    std::size_t Line;
    std::vector<std::string> Listed;  // id, name, surname, file, password for passwords.csv
    std::string FileName;
    std::optional<TPlanMaker> Made;  // checked, to be written once every row is
    std::string Password;            // the plan's own, as the plan holds it: a sealed plan is sealed with it
    std::string IdEmployee;          // as the plan holds it, for the statement of a vouched plan
};

// Reads a count made of digits alone, so an empty cell, "-1", "+5" and "2.5" are refused, while
// "007" gives 7. The parameter what names the field in the message.
std::int32_t DayCount(const std::string& text, const std::string& what)
{
    std::int64_t value = 0;
    // digits10 is 18 for a 64-bit integer, and a number of up to 18 digits always fits. The length
    // test therefore keeps stoll from throwing on a long run of digits, which gets the ordinary
    // message instead.
    const bool digits = !text.empty() && text.size() <= std::size_t(std::numeric_limits<std::int64_t>::digits10) &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) value = std::stoll(text);
    if (!digits || value > MaxPlanDays)
        throw TToolError::Failure(Format(_("{1} must be a whole number from 0 to {2}, not \"{3}\""),
                                         {what, std::to_string(MaxPlanDays), text}));
    return static_cast<std::int32_t>(value);
}

// Lets a date cell be written as "24.12, 27.12"; it is parsed as "24.12,27.12". Tabs and line
// breaks are not removed.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The id names the plan's file, so it must be a plain file name.
void CheckIdNamesAFile(const std::string& id)
{
    if (id.empty()) throw TToolError::Failure(_("the employee id is empty"));
    // A leading dot would give a hidden file or a name such as "..", and a slash or backslash
    // could lead out of the folder. The cast matters where char is signed: the bytes of "ł" would
    // be negative there and count as control characters.
    const bool bad = id.front() == '.' || std::any_of(id.begin(), id.end(), [](char c) {
                         return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                     });
    if (bad) throw TToolError::Failure(Format(_("the employee id \"{1}\" cannot name a file"), {id}));
}

// Builds one plan from one record and stops at the row's first problem by throwing TToolError.
// Notes are added to the caller's list as the dates are read, so those found before a failure are
// still there afterwards.
TRow ReadRow(const TCsvRecord& record, const THeader& header, const TPlanCommonData& common,
             const std::vector<year_month_day>& free, TPlanDates::TNotes& notes)
{
    // The positions in header.At are below Width, so equal counts are what makes the unchecked
    // indexing in the lambda below valid.
    if (record.Fields.size() != header.Width)
        throw TToolError::Failure(Format(_("{1} fields where the header has {2}"),
                                         {std::to_string(record.Fields.size()), std::to_string(header.Width)}));
    // A column the list does not have reads as an empty cell, so optional fields need no separate
    // case.
    const auto field = [&](TColumn column) -> std::string {
        const auto it = header.At.find(column);
        return it == header.At.end() ? std::string() : record.Fields[it->second];
    };
    TRow row{record.Line, {}, "", std::nullopt, {}, {}};
    TWorkingWithSingleXML plan;
    // Year, free days, comment and limit check are the same for the whole batch; the row adds the
    // employee's data to its own copy.
    plan.PlanData = common;
    auto& e = plan.EmployeeData;
    const std::string id = field(TColumn::Id);
    CheckIdNamesAFile(id);
    row.FileName = id + ".kwgu";
    e.IdEmployee = TCodePage1250::FromUtf8(id, _("the employee id"));
    e.Name = TCodePage1250::FromUtf8(field(TColumn::Name), _("the name"));
    e.Surname = TCodePage1250::FromUtf8(field(TColumn::Surname), _("the surname"));
    e.ThisYearDays = DayCount(field(TColumn::DaysDue), _("days due"));
    e.LastYearDays = DayCount(field(TColumn::DaysCarried), _("days carried"));
    const int year = common.IdYear;
    // Both date columns go through the same steps, with the pair naming the cell to read and the
    // list to fill. An empty cell leaves its list empty.
    for (const auto& [column, list] :
         {std::pair{TColumn::Chosen, &e.SelectedDays}, std::pair{TColumn::Unchangeable, &e.UnchangeableDays}}) {
        const std::string text = WithoutBlanks(field(column));
        if (text.empty()) continue;
        // The cell is passed as a single list, which DaysOf splits at commas. It needs free in
        // ascending order, because it looks free days up by binary search.
        for (const auto& d : TNewCommand::DaysOf({text}, year, free, &notes))
            list->push_back(std::to_string(TPlanDates::DayCode(d)));
    }
    std::string password = field(TColumn::Password);
    // Runs before the formula test below, so a made password has to pass it like one from the
    // list.
    if (password.empty()) password = TPasswordMaker::Make();
    // A guard before such a cell of passwords.csv would make the listed
    // password differ from the plan's.
    if (TCsv::StartsAFormula(password))
        throw TToolError::Failure(_("the password starts with =, +, -, @, a tab or a carriage return, which a "
                                    "spreadsheet takes for a formula"));
    std::string converted = password;  // the list gets it as it was given
    e.Pwd = TSecretInput::InPlanCodePage(converted);
    // The plan is made here, while errors can still be tied to the row; Execute later just writes
    // the result.
    row.Made = TPlanMaker::FromValues(plan);
    row.Password = e.Pwd;
    row.IdEmployee = e.IdEmployee;
    row.Listed = {id, field(TColumn::Name), field(TColumn::Surname), row.FileName, password};
    return row;
}

}  // namespace

std::string TNewBatchCommand::Summary() const
{
    return _("make one plan per row of a staff spreadsheet (CSV or .xlsx)");
}

std::string TNewBatchCommand::Synopsis() const
{
    return _("STAFF.csv --out-dir DIR [options]");
}

std::string TNewBatchCommand::Description() const
{
    return _("Makes one plan file per row of STAFF.csv, as DIR/ID.kwgu, and writes every\n"
             "plan's password to DIR/passwords.csv, readable by its owner alone. A row\n"
             "without a password gets a new one from the system's random source, twelve\n"
             "characters without the easily misread 0, O, o, 1, l, I and i. Passwords are\n"
             "never printed.\n"
             "\n"
             "The first row names the columns, in any order: employee-id (or id, Nr,\n"
             "Nr ewidencyjny; Lp. where no other is), name (Imię), surname (Nazwisko),\n"
             "days-due (Urlop należny, Wymiar urlopu), days-carried (Urlop zaległy), and\n"
             "optionally password (Hasło), chosen (Wybrane) and\n"
             "unchangeable (Niezmienialne), date lists as for \"new\"; in any case, with\n"
             "or without Polish letters. The list is CSV as spreadsheets save it (comma,\n"
             "semicolon or tab; UTF-8, code page 1250 or UTF-16 with a byte order mark),\n"
             "or the first sheet of an .xlsx workbook. Rows of empty cells are left out.\n"
             "passwords.csv has a byte order mark and the headers in the list's language;\n"
             "a cell that would start with =, +, -, @, a tab or a carriage return gets an\n"
             "apostrophe before it, so that no spreadsheet takes it for a formula.\n"
             "\n"
             "All or nothing: every bad row is named by its line (the first 100 of them)\n"
             "and no file is written; the plans and passwords.csv appear together, even if\n"
             "the tool is killed. DIR must be new or empty. STAFF.csv may hold at most\n"
             "8 MiB.\n");
}

std::vector<TOptionSpec> TNewBatchCommand::Options() const
{
    std::vector<TOptionSpec> options{
        {"out-dir", true, false, N_("DIR"), N_("the folder for the plans (required)")},
        {"year", true, false, N_("YEAR"), N_("the plans' year, {3}..{4} (default: the current year)")},
    };
    // Taken from the "new" command so that both offer the same year and free-day options. The
    // returned vector lives until the loop ends, so its elements can be moved out.
    for (TOptionSpec& option : TNewCommand::YearAndFreeDayOptions()) options.push_back(std::move(option));
    options.emplace_back("comment", true, false, N_("TEXT"), N_("the comment shown before editing"));
    options.emplace_back("no-limit-check", false, false, "", N_("allow choosing more days than are due"));
    for (TOptionSpec& option : TSealing::Options()) options.push_back(std::move(option));
    return options;
}

int TNewBatchCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& staff = OnlyFile(args);
    const auto dir = args.Value("out-dir");
    if (!dir || dir->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--out-dir"}));
    const int year = TNewCommand::Year(args);
    const TSealing sealing(args, io);

    TPlanCommonData common;
    common.IdYear = year;
    common.CheckRange = !args.Has("no-limit-check");
    TPlanDates::TNotes freeNotes;
    // Worked out once for the batch. The result is used twice: as day codes in the common data,
    // and as dates for leaving free days out of ranges in the rows.
    const auto free = TNewCommand::FreeDays(args, year, &freeNotes);
    for (const std::string& note : freeNotes) io.Err << "wakanto-plan: " << Format(_("note: {1}"), {note}) << '\n';
    for (const auto& d : free) common.FreeDays.push_back(std::to_string(TPlanDates::DayCode(d)));
    common.Comment = TCodePage1250::FromUtf8(args.Value("comment").value_or(""), "--comment");

    const std::string bytes = TCsv::ReadFile(staff);
    // The contents decide the format, not the file's extension. A workbook skips the text
    // decoding, and its bytes go straight to TXlsx further down.
    const bool workbook = TXlsx::IsWorkbook(bytes);
    TCsvText text;
    if (!workbook) text = TCsv::Decode(bytes);
    const std::string encodingNote =
        text.Encoding == TCsvEncoding::Utf8 ? std::string()
                                            : Format(_(" (the file was read as {1})"), {TCsv::EncodingName(text.Encoding)});

    // Every row is read and checked before anything is written; every bad
    // row is named, so that one run shows the list's mistakes.
    std::optional<THeader> header;
    std::vector<TRow> rows;
    // Lower-cased file name to the line that first used it, for finding repeated ids.
    std::map<std::string, std::size_t> lineOfFile;
    std::size_t rowsRead = 0;
    std::vector<std::string> badRows;
    std::size_t badCount = 0;
    // A month-day date read one way is said once, on the first line it is on.
    std::set<std::string> noted;
    // Called with one record at a time by whichever reader is used. The first record becomes the
    // header, and an error in it ends the run at once, since no row can be read without the
    // columns.
    const auto onRecord = [&](TCsvRecord&& record) {
        if (!header) {
            header = ReadHeader(record, encodingNote);
            return;
        }
        const std::string where = Format(_("line {1}: "), {std::to_string(record.Line)});
        // The old value is compared, so with MaxRows at 10000 the rows numbered 0 to 9999 pass and
        // the next one throws. Bad rows count as well. This stands outside the try block, so it
        // ends the reading instead of being collected as one more bad row.
        if (rowsRead++ == MaxRows)
            throw TToolError::Failure(where + Format(_("more than {1} employees; give the list in parts"),
                                                     {std::to_string(MaxRows)}));
        TPlanDates::TNotes notes;
        // Prints the row's notes, leaving out those already in noted. The insertion reports
        // whether the note is new, so a date form used on many rows is mentioned on the first.
        const auto say = [&] {
            for (const std::string& note : notes)
                if (noted.insert(note).second)
                    io.Err << "wakanto-plan: " << where << Format(_("note: {1}"), {note}) << '\n';
        };
        // A TToolError marks the row as bad and reading goes on; other exceptions are not caught
        // here and end the run.
        try {
            TRow row = ReadRow(record, *header, common, free, notes);
            say();
            // Files named alike but for case are one file on some shared folders.
            std::string key = row.FileName;
            std::transform(key.begin(), key.end(), key.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
            const auto [seen, added] = lineOfFile.emplace(key, record.Line);
            if (!added)
                throw TToolError::Failure(Format(_("the employee id \"{1}\" repeats the one on line {2}"),
                                                 {record.Fields[header->At.at(TColumn::Id)], std::to_string(seen->second)}));
            rows.push_back(std::move(row));
        } catch (const TToolError& error) {
            // ReadRow may have left notes before it threw. After a repeated id the notes were
            // already said above, and noted keeps them from appearing twice.
            say();
            // The count goes on past the limit while the texts do not: with 130 bad rows, badCount
            // is 130 and badRows holds 100.
            if (++badCount <= MaxBadRowsNamed) badRows.push_back(where + error.what());
        }
    };
    // A workbook leaves this at ';', which then separates the fields of passwords.csv.
    char separator = ';';
    if (workbook) {
        TXlsx::ReadFirstSheet(bytes, onRecord);
    } else {
        TCsv::Read(text.Utf8, separator, onRecord);
    }
    if (!header) throw TToolError::Failure(Format(_("{1} is empty"), {staff}));
    // One bad row becomes the error itself. With more, the rows are printed first and the error is
    // a summary of their number.
    if (badCount == 1) throw TToolError::Failure(badRows.front());
    if (badCount > 1) {
        for (const std::string& bad : badRows) io.Err << "wakanto-plan: " << bad << '\n';
        std::string summary = Format(::ngettext("{1} bad row in {2}; no plan was made",
                                                "{1} bad rows in {2}; no plan was made", badCount),
                                     {std::to_string(badCount), staff});
        if (badCount > badRows.size())
            summary += Format(_(" (the first {1} are named)"), {std::to_string(badRows.size())});
        throw TToolError::Failure(summary);
    }
    // Reached when a header was read but no row followed; without this the run would end in a
    // password list with no plans.
    if (rows.empty()) throw TToolError::Failure(Format(_("{1} has no rows below its header"), {staff}));

    // Sealed before anything is written: the key derivations are the long
    // part, and a failure among them leaves nothing behind.
    std::vector<TSealing::TRequest> requests;
    // Built in the order of rows, because the envelopes are matched back by index below. Without
    // sealing the requests stay empty.
    if (sealing.Sealed())
        for (const TRow& row : rows) requests.push_back({row.Password, row.IdEmployee, year});
    const auto envelopes = sealing.ForAll(requests, io);

    // From here on files are written. The list's rows have all been checked and the envelopes
    // computed, so what can still fail is mainly the writing itself.
    TStaging staging(*dir, io.Err);
    staging.Start();
    // Before any plan is written, so that the substitute days can still be given.
    TNewCommand::SaturdayHolidaysNote(args, year, io);
    // The headers in the language of the staff list's own; semicolons where
    // the list had tabs (Excel's "Unicode text").
    TPasswordList passwords(header->Polish ? TPasswordList::THeaders::Polish : TPasswordList::THeaders::English,
                            separator == '\t' ? ';' : separator);
    // An empty envelopes means unsealed plans, and null is passed. Plan and password entry are
    // handled in the same step, so the list keeps the order of the staff file.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRow& row = rows[i];
        row.Made->WriteAt(staging.Fd(), row.FileName, staging.Shown(row.FileName),
                          envelopes.empty() ? nullptr : envelopes[i].get());
        const auto& listed = row.Listed;
        passwords.Add(listed[0], listed[1], listed[2], listed[3], listed[4]);
    }
    // Has to come before Finish, so that the plans do not appear without the passwords that open
    // them.
    staging.WritePrivate(PasswordFileName, passwords.Text());
    staging.Finish();

    // Success is reported after Finish, when the files are in place. An encoding other than UTF-8
    // is named so the user can notice a wrong reading of the names.
    if (text.Encoding != TCsvEncoding::Utf8)
        io.Out << Format(_("read {1} as {2}"), {staff, TCsv::EncodingName(text.Encoding)}) << '\n';
    io.Out << Format(::ngettext("made {1} plan in {2}; their passwords are in {3}",
                                "made {1} plans in {2}; their passwords are in {3}", rows.size()),
                     {std::to_string(rows.size()), *dir, staging.Shown(PasswordFileName)})
           << '\n';
    return 0;
}
