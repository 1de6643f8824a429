#include "NewBatchCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "CodePage1250.h"
#include "Csv.h"
#include "NewCommand.h"
#include "PasswordMaker.h"
#include "PlanSecrets.h"
#include "PlanDates.h"
#include "PlanFile.h"
#include "PlanMaker.h"
#include "ToolError.h"
#include "Translate.h"

using namespace std::chrono;

namespace {

enum class TColumn { Id, Name, Surname, DaysDue, DaysCarried, Password, Chosen, Unchangeable };

struct TColumnName {
    TColumn Column;
    bool Required;
    std::vector<std::string> Names;  // lower case; the first one is shown in messages
};

const std::vector<TColumnName> Columns = {
    {TColumn::Id, true, {"employee-id", "id", "identyfikator"}},
    {TColumn::Name, true, {"name", "imię", "imie"}},
    {TColumn::Surname, true, {"surname", "nazwisko"}},
    {TColumn::DaysDue, true, {"days-due", "należny", "urlop należny"}},
    {TColumn::DaysCarried, true, {"days-carried", "zaległy", "urlop zaległy"}},
    {TColumn::Password, false, {"password", "hasło", "haslo"}},
    {TColumn::Chosen, false, {"chosen", "wybrane", "dni urlopu"}},
    {TColumn::Unchangeable, false, {"unchangeable", "niezmienialne", "dni niezmienialne"}},
};

// Lower case for ASCII and the Polish capitals, so that "IMIĘ" names the
// same column as "imię"; blanks around the name do not count.
std::string HeaderKey(std::string text)
{
    static const std::pair<const char*, const char*> polish[] = {
        {"Ą", "ą"}, {"Ć", "ć"}, {"Ę", "ę"}, {"Ł", "ł"}, {"Ń", "ń"}, {"Ó", "ó"}, {"Ś", "ś"}, {"Ź", "ź"}, {"Ż", "ż"}};
    for (const auto& [upper, lower] : polish)
        for (std::size_t at = text.find(upper); at != std::string::npos; at = text.find(upper, at))
            text.replace(at, std::strlen(upper), lower);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::map<TColumn, std::size_t> ReadHeader(const TCsvRecord& header)
{
    std::map<TColumn, std::size_t> at;
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        const std::string key = HeaderKey(header.Fields[i]);
        for (const auto& column : Columns) {
            if (std::find(column.Names.begin(), column.Names.end(), key) == column.Names.end()) continue;
            if (at.count(column.Column))
                throw TToolError::Failure(Format(_("line {1}: two columns for {2}"),
                                                 {std::to_string(header.Line), column.Names.front()}));
            at[column.Column] = i;
        }
    }
    for (const auto& column : Columns)
        if (column.Required && !at.count(column.Column))
            throw TToolError::Failure(Format(_("line {1}: no column for {2} (the first row must name the columns)"),
                                             {std::to_string(header.Line), column.Names.front()}));
    return at;
}

struct TRow {
    std::size_t Line;
    std::unique_ptr<TWorkingWithSingleXML> Plan;
    std::string PasswordUtf8;
    std::string FileName;
    std::optional<TPlanMaker> Made;  // checked, to be written once every row is
};

std::int32_t DayCount(const std::string& text, const std::string& what)
{
    constexpr std::int64_t MaxDays = 1'000'000;
    std::int64_t value = 0;
    const bool digits = !text.empty() && text.size() <= 7 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) value = std::stoll(text);
    if (!digits || value > MaxDays)
        throw TToolError::Failure(Format(_("{1} must be a whole number from 0 to {2}, not \"{3}\""),
                                         {what, std::to_string(MaxDays), text}));
    return static_cast<std::int32_t>(value);
}

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The id names the plan's file, so it must be a plain file name.
void CheckIdNamesAFile(const std::string& id)
{
    if (id.empty()) throw TToolError::Failure(_("the employee id is empty"));
    const bool bad = id.front() == '.' || std::any_of(id.begin(), id.end(), [](char c) {
                         return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                     });
    if (bad) throw TToolError::Failure(Format(_("the employee id \"{1}\" cannot name a file"), {id}));
}

TRow ReadRow(const TCsvRecord& record, const std::map<TColumn, std::size_t>& at, std::size_t width,
             const TPlanCommonData& common, const std::vector<year_month_day>& free)
{
    if (record.Fields.size() != width)
        throw TToolError::Failure(Format(_("{1} fields where the header has {2}"),
                                         {std::to_string(record.Fields.size()), std::to_string(width)}));
    const auto field = [&](TColumn column) -> std::string {
        const auto it = at.find(column);
        return it == at.end() ? std::string() : record.Fields[it->second];
    };
    TRow row{record.Line, std::make_unique<TWorkingWithSingleXML>(), field(TColumn::Password), "", std::nullopt};
    row.Plan->PlanData = common;
    auto& e = row.Plan->EmployeeData;
    const std::string id = field(TColumn::Id);
    CheckIdNamesAFile(id);
    row.FileName = id + ".kwgu";
    e.IdEmployee = TCodePage1250::FromUtf8(id, _("the employee id"));
    e.Name = TCodePage1250::FromUtf8(field(TColumn::Name), _("the name"));
    e.Surname = TCodePage1250::FromUtf8(field(TColumn::Surname), _("the surname"));
    e.ThisYearDays = DayCount(field(TColumn::DaysDue), _("days due"));
    e.LastYearDays = DayCount(field(TColumn::DaysCarried), _("days carried"));
    const int year = common.IdYear;
    for (const auto& [column, list] :
         {std::pair{TColumn::Chosen, &e.SelectedDays}, std::pair{TColumn::Unchangeable, &e.UnchangeableDays}}) {
        const std::string text = WithoutBlanks(field(column));
        if (text.empty()) continue;
        for (const auto& d : TNewCommand::DaysOf({text}, year, free))
            list->push_back(std::to_string(TPlanDates::DayCode(d)));
    }
    if (row.PasswordUtf8.empty()) row.PasswordUtf8 = TPasswordMaker::Make();
    try {
        e.Pwd = TCodePage1250::FromUtf8(row.PasswordUtf8, _("the password"));
    } catch (const TToolError&) {
        // Without the character: nothing of a password is ever printed.
        throw TToolError::Failure(_("the password holds a character that code page 1250 cannot hold"));
    }
    row.Made = TPlanMaker::FromValues(*row.Plan);
    return row;
}

bool IsEmptyFolder(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Makes the output folder, or takes an empty one; true when it was made here.
bool PrepareFolder(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0777) == 0) return true;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!IsEmptyFolder(dir)) throw TToolError::Failure(Format(_("{1} is not empty; give a new or an empty folder"), {dir}));
        return false;
    }
    throw TToolError::Failure(Format(_("cannot make the folder {1}: {2}"), {dir, std::strerror(error)}));
}

}  // namespace

std::string TNewBatchCommand::Summary() const
{
    return _("make one plan per row of a staff spreadsheet (CSV)");
}

std::string TNewBatchCommand::Synopsis() const
{
    return "STAFF.csv --out-dir DIR [options]";
}

std::string TNewBatchCommand::Description() const
{
    return _("Makes one plan file per row of STAFF.csv, as DIR/ID.kwgu, and writes every\n"
             "plan's password to DIR/passwords.csv, readable by its owner alone. A row\n"
             "without a password gets a new one from the system's random source, twelve\n"
             "characters without the easily misread 0, O, o, 1, l, I and i. Passwords are\n"
             "never printed.\n"
             "\n"
             "The first row names the columns, in any order: employee-id (or id), name,\n"
             "surname, days-due, days-carried, and optionally password, chosen and\n"
             "unchangeable (date lists as for \"new\"). Polish names work too: identyfikator,\n"
             "imię, nazwisko, należny, zaległy, hasło, wybrane, niezmienialne. The file is\n"
             "CSV as spreadsheets write it: comma or semicolon, quotes, UTF-8 with or\n"
             "without a byte order mark, CRLF or LF.\n"
             "\n"
             "All or nothing: a bad row is named by its line and no file is written. DIR\n"
             "must be new or empty.\n");
}

std::vector<TOptionSpec> TNewBatchCommand::Options() const
{
    std::vector<TOptionSpec> options{
        {"out-dir", true, false, "DIR", N_("the folder for the plans (required)")},
        {"year", true, false, "YEAR", N_("the plans' year, 1..9999 (default: the current year)")},
        {"free", true, true, "DATES", N_("days that cannot be chosen")},
        {"polish-holidays", false, false, "", N_("add Poland's public holidays of the year to the free days")},
        {"free-weekends", false, false, "", N_("add every Saturday and Sunday of the year to the free days")},
        {"comment", true, false, "TEXT", N_("the comment shown before editing")},
        {"no-limit-check", false, false, "", N_("allow choosing more days than are due")},
    };
    for (TOptionSpec& option : TSealing::Options()) options.push_back(std::move(option));
    return options;
}

int TNewBatchCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& staff = OnlyFile(args);
    const auto dir = args.Value("out-dir");
    if (!dir || dir->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--out-dir"}));
    const int year = TNewCommand::Year(args);
    const TSealing sealing(args);

    TPlanCommonData common;
    common.IdYear = year;
    common.CheckRange = !args.Has("no-limit-check");
    const auto free = TNewCommand::FreeDays(args, year);
    for (const auto& d : free) common.FreeDays.push_back(std::to_string(TPlanDates::DayCode(d)));
    common.Comment = TCodePage1250::FromUtf8(args.Value("comment").value_or(""), "--comment");

    char separator = ',';
    const auto records = TCsv::Read(TPlanFile::ReadBytes(staff), separator);
    if (records.empty()) throw TToolError::Failure(Format(_("{1} is empty"), {staff}));
    const auto at = ReadHeader(records.front());

    // Every row is read and checked before anything is written.
    std::vector<TRow> rows;
    std::map<std::string, std::size_t> lineOfFile;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const TCsvRecord& record = records[i];
        const std::string where = Format(_("line {1}: "), {std::to_string(record.Line)});
        try {
            rows.push_back(ReadRow(record, at, records.front().Fields.size(), common, free));
        } catch (const TToolError& error) {
            throw TToolError::Failure(where + error.what());
        }
        // Files named alike but for case are one file on some shared folders.
        std::string key = rows.back().FileName;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        const auto [seen, added] = lineOfFile.emplace(key, record.Line);
        if (!added)
            throw TToolError::Failure(where + Format(_("the employee id \"{1}\" repeats the one on line {2}"),
                                                     {record.Fields[at.at(TColumn::Id)], std::to_string(seen->second)}));
    }
    if (rows.empty()) throw TToolError::Failure(Format(_("{1} has no rows below its header"), {staff}));

    const bool madeFolder = PrepareFolder(*dir);
    std::vector<std::string> written;
    try {
        std::string passwords = TCsv::Row({"employee-id", "name", "surname", "file", "password"}, separator);
        for (const TRow& row : rows) {
            const std::string path = *dir + "/" + row.FileName;
            row.Made->Write(path, false, sealing.For(row.Plan->EmployeeData.Pwd).get());
            written.push_back(path);
            const auto& e = row.Plan->EmployeeData;
            passwords += TCsv::Row({TCodePage1250::ToUtf8(e.IdEmployee, _("the employee id")),
                                    TCodePage1250::ToUtf8(e.Name, _("the name")),
                                    TCodePage1250::ToUtf8(e.Surname, _("the surname")), row.FileName, row.PasswordUtf8},
                                   separator);
        }
        TPlanFile::WriteOther(*dir + "/" + PasswordFileName, passwords, false, 0600);
    } catch (const TToolError&) {
        for (const std::string& path : written) ::unlink(path.c_str());
        if (madeFolder) ::rmdir(dir->c_str());
        throw;
    }
    io.Out << Format(::ngettext("made {1} plan in {2}; their passwords are in {3}",
                                "made {1} plans in {2}; their passwords are in {3}", rows.size()),
                     {std::to_string(rows.size()), *dir, *dir + "/" + PasswordFileName})
           << '\n';
    TNewCommand::SaturdayHolidaysNote(args, year, io);
    return 0;
}
