// The report as an Excel workbook, written by libxlsxwriter: typed cells, so
// that no id loses its zeros and no period turns into another date.

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include <xlsxwriter.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "OwnFolder.h"
#include "ReportCommand.h"
#include "ToolError.h"
#include "Translate.h"
#include "uLabourCode.h"
#include "uPolishHolidays.h"

using namespace std::chrono;

namespace {

// libxlsxwriter writes a file by name: a folder of this user's own for it,
// read back and removed through its descriptor.
class TScratch {
public:
    // Opens the system's temporary folder first and makes the new folder through that descriptor,
    // with mode 0700, so that its owner alone can enter it. If either step throws, no TScratch
    // exists and its destructor does not run; the destructor can therefore count on folder_
    // holding a value.
    TScratch()
    {
        // UTF-8 on every system (a Windows user's temp folder may hold Polish letters).
        const std::u8string folder = std::filesystem::temp_directory_path().u8string();
        const std::string temp(folder.begin(), folder.end());
        const TFileDescriptor parent(TOwnFolder::OpenPath(temp));
        if (!parent)
            throw TToolError::Failure(Format(_("cannot make a temporary folder: {1}"), {std::strerror(errno)}));
        folder_.emplace(TOwnFolder::Make(parent.Get(), temp, "wakanto-report-", 0700));
    }
    // A copy would remove the same folder a second time.
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    ~TScratch()
    {
        // Remove's message is dropped: this also runs while a TToolError is on its way out, and
        // that error is the one the user needs to see.
        std::string ignored;
        folder_->Remove([](const std::string& name) { return name == FileName; }, ignored);
    }
    // The path is for libxlsxwriter, which takes only a name; Read goes through the folder's
    // descriptor instead.
    std::string File() const { return TOwnFolder::Join(folder_->Shown(), FileName); }

    // The workbook's bytes, from the file in this very folder.
    std::string Read() const
    {
#ifdef _WIN32
        const TFileDescriptor fd(TOwnFolder::OpenEntry(folder_->Fd(), FileName, GENERIC_READ));
#else
        // O_NOFOLLOW makes the open fail if the name is a symbolic link, and O_CLOEXEC keeps the
        // descriptor from programs started later.
        const TFileDescriptor fd(::openat(folder_->Fd(), FileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
#endif
        std::string bytes;
        char buffer[64 * 1024];
        // Stays 0 when the open failed, as the loop is then skipped. After the loop, 0 means the
        // end of the file was reached and a negative value means a read error.
        ssize_t n = 0;
        while (fd && (n = ::read(fd.Get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        // Both failures share this message, with errno still set by the call that failed, the open
        // or the read. An empty file is no failure here and gives an empty string.
        if (!fd || n < 0)
            throw TToolError::Failure(Format(_("cannot make the workbook: {1}"), {std::strerror(errno)}));
        return bytes;
    }

private:
    static constexpr const char* FileName = "report.xlsx";
    std::optional<TOwnFolder> folder_;
};

// The last three fields are the time of day, left at midnight, so that the cell holds a whole day.
lxw_datetime Date(const year_month_day& d)
{
    return {int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())), 0, 0, 0};
}

// The period's days that are working days whatever the plan frees: neither
// a weekend nor a public holiday, nor free in the plan.
int WorkingDays(const TPlanYear& plan, const TPlanYear::TPeriod& period, const std::vector<year_month_day>& holidays)
{
    int count = 0;
    // Stepping through sys_days crosses the ends of months and years by itself. Both ends belong
    // to the period, so a one-day period makes one pass.
    for (sys_days d{period.First}; d <= sys_days{period.Last}; d += days{1}) {
        const year_month_day ymd{d};
        const unsigned m = unsigned(ymd.month()), day = unsigned(ymd.day());
        // Seven days from Monday to Sunday with a public holiday on the Wednesday give 4, if the
        // plan frees nothing else. Holidays are compared as full dates, year included, so the list
        // must be of the period's year.
        if (!plan.IsWeekend(m, day) && !plan.IsFree(m, day) &&
            std::find(holidays.begin(), holidays.end(), ymd) == holidays.end())
            ++count;
    }
    return count;
}

}  // namespace

std::string TReportCommand::Workbook(const TTeamYear& team)
{
    // Declared first, so that the folder outlives all writing into it and is removed on return as
    // well as on a throw.
    const TScratch scratch;
    const std::string path = scratch.File();
    // This only prepares the workbook in memory; the file is written by workbook_close at the end.
    lxw_workbook* book = workbook_new(path.c_str());
    if (book == nullptr) throw TToolError::Failure(_("cannot make the workbook"));

    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* red = workbook_add_format(book);
    format_set_pattern(red, LXW_PATTERN_SOLID);
    format_set_bg_color(red, LXW_COLOR_RED);
    // A cell takes a single format, so a red date needs one that joins the date pattern and the
    // fill.
    lxw_format* redDate = workbook_add_format(book);
    format_set_num_format(redDate, "dd.mm.yyyy");
    format_set_pattern(redDate, LXW_PATTERN_SOLID);
    format_set_bg_color(redDate, LXW_COLOR_RED);
    // Excel counts days from 1900: an earlier year's dates are written as text.
    const bool realDates = team.Year >= 1900;
    const auto writeDate = [&](lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const year_month_day& d,
                               lxw_format* format) {
        if (realDates) {
            lxw_datetime value = Date(d);
            worksheet_write_datetime(sheet, row, col, &value, format);
        } else {
            // A date with a four-digit year takes 10 characters and the closing zero, for example
            // 05.03.1899.
            char text[16];
            std::snprintf(text, sizeof text, "%02u.%02u.%04d", unsigned(d.day()), unsigned(d.month()), int(d.year()));
            // A number format does nothing for text, so only the fill is carried over: redDate
            // becomes red, and date becomes no format.
            worksheet_write_string(sheet, row, col, text, format == redDate ? red : nullptr);
        }
    };
    // Names go into row 0, which stays in view when the sheet is scrolled. Rows of data therefore
    // start at 1 on each sheet.
    const auto header = [&](lxw_worksheet* sheet, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i)
            worksheet_write_string(sheet, 0, lxw_col_t(i), names[i].c_str(), bold);
        worksheet_freeze_panes(sheet, 1, 0);
    };
    // Counted once over all plans and used on both the staff and the absence sheet, so that the
    // two agree. The first index is the month less one, the second the day less one.
    const auto away = AwayCounts(team.Plans);

    lxw_worksheet* staff = workbook_add_worksheet(book, "Pracownicy");
    std::vector<std::string> names = {"Identyfikator", "Imię",        "Nazwisko",          "Należny",
                                      "Zaległy",       "Wybrane",     "Pozostało",         "Ponad limit",
                                      "Okresy urlopu", "Odpoczynek 14 dni", "Zaległy do 30.09"};
    // The eleven names above take columns 0 to 10, so this optional one lands in column 11, the
    // number used when the rows are written. A negative MaxAway means that there is no limit and
    // no such column.
    if (team.MaxAway >= 0) names.push_back("Dni ponad " + std::to_string(team.MaxAway) + " nieobecnych");
    names.push_back("Stan planu");
    // The plan's state comes last, in column 12 with a limit and in column 11 without one. A name
    // added before it moves it along, but the fixed column numbers below must then be changed by
    // hand.
    const lxw_col_t handedInColumn = lxw_col_t(names.size() - 1);
    header(staff, names);
    worksheet_set_column(staff, 0, 2, 16, nullptr);
    worksheet_set_column(staff, 8, 8, 30, nullptr);
    lxw_row_t row = 1;
    for (const TPlanYear& plan : team.Plans) {
        const TLabourCodeFindings findings = CheckLabourCode(plan.LeaveYear());
        worksheet_write_string(staff, row, 0, plan.IdEmployee.c_str(), nullptr);
        worksheet_write_string(staff, row, 1, plan.Name.c_str(), nullptr);
        worksheet_write_string(staff, row, 2, plan.Surname.c_str(), nullptr);
        worksheet_write_number(staff, row, 3, double(plan.DaysDue), nullptr);
        worksheet_write_number(staff, row, 4, double(plan.DaysCarried), nullptr);
        worksheet_write_number(staff, row, 5, double(plan.DaysChosen), nullptr);
        worksheet_write_number(staff, row, 6, double(plan.Left()), plan.OverLimit() ? red : nullptr);
        worksheet_write_string(staff, row, 7, plan.OverLimit() ? "tak" : "nie", nullptr);
        worksheet_write_string(staff, row, 8, plan.PeriodsText().c_str(), nullptr);
        worksheet_write_string(staff, row, 9, findings.RestOf14Days ? "tak" : "nie", nullptr);
        worksheet_write_string(staff, row, 10, findings.CarriedOverCovered ? "tak" : "nie", nullptr);
        if (team.MaxAway >= 0) {
            const int over = DaysOverLimit(plan, away, team.MaxAway);
            worksheet_write_number(staff, row, 11, over, over > 0 ? red : nullptr);
        }
        // Red marks a plan that its employee never saved.
        worksheet_write_string(staff, row, handedInColumn, HandedInText(plan).c_str(),
                               plan.HandedIn() ? nullptr : red);
        ++row;
    }

    lxw_worksheet* periods = workbook_add_worksheet(book, "Okresy");
    header(periods, {"Identyfikator", "Imię", "Nazwisko", "Od", "Do", "Dni kalendarzowe", "Dni robocze"});
    const auto holidays = TPolishHolidays::Of(team.Year);
    worksheet_set_column(periods, 0, 4, 14, nullptr);
    // One row for each period, not for each plan: an employee with three periods gets three rows,
    // and one with none does not appear.
    row = 1;
    for (const TPlanYear& plan : team.Plans) {
        for (const TPlanYear::TPeriod& p : plan.Periods()) {
            worksheet_write_string(periods, row, 0, plan.IdEmployee.c_str(), nullptr);
            worksheet_write_string(periods, row, 1, plan.Name.c_str(), nullptr);
            worksheet_write_string(periods, row, 2, plan.Surname.c_str(), nullptr);
            writeDate(periods, row, 3, p.First, date);
            writeDate(periods, row, 4, p.Last, date);
            // The difference leaves out one end, so 1 is added: from 1 to 14 July is 13 days apart
            // and 14 calendar days.
            worksheet_write_number(periods, row, 5, double((sys_days{p.Last} - sys_days{p.First}).count() + 1), nullptr);
            worksheet_write_number(periods, row, 6, WorkingDays(plan, p, holidays), nullptr);
            ++row;
        }
    }

    lxw_worksheet* absent = workbook_add_worksheet(book, "Nieobecni");
    header(absent, {"Dzień", "Nieobecnych"});
    worksheet_set_column(absent, 0, 0, 12, nullptr);
    row = 1;
    const sys_days last{year_month_day{year{team.Year}, December, day{31}}};
    // Walking real dates gives 365 rows, or 366 in a leap year, and never touches the array's
    // places for days that do not exist, such as 30 February.
    for (sys_days d{year_month_day{year{team.Year}, January, day{1}}}; d <= last; d += days{1}) {
        const year_month_day ymd{d};
        // 3 May is read from away[4][2].
        const int count = away[unsigned(ymd.month()) - 1][unsigned(ymd.day()) - 1];
        // The limit itself is still allowed: with MaxAway 2, two absent leave the day plain and
        // three turn it red. With 0, a single absence is enough.
        const bool over = team.MaxAway >= 0 && count > team.MaxAway;
        writeDate(absent, row, 0, ymd, over ? redDate : date);
        worksheet_write_number(absent, row, 1, count, over ? red : nullptr);
        ++row;
    }

    // Writes the file and frees the workbook with its sheets and formats, so none of these
    // pointers may be used afterwards.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw TToolError::Failure(Format(_("cannot make the workbook: {1}"), {lxw_strerror(error)}));
    // The bytes are in memory before the scratch folder is removed.
    return scratch.Read();
}
