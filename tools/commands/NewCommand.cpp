/*
 * Makes one plan file from command-line options, and holds the year, free-day and date-list
 * handling that the batch command uses too. Execute fills a plan from the options and checks it,
 * refuses an unwanted target, asks for the password, and then makes and writes the plan. FreeDays
 * has to run before DaysOf, because ranges of chosen or unchangeable days leave out the free ones,
 * found by binary search in its sorted result. Notes on how dates were read are gathered on the
 * way and printed to standard error.
 */
#include "NewCommand.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

#include "CodePage1250.h"
#include "LabourCodeText.h"
#include "PlanChecker.h"
#include "PlanDates.h"
#include "PlanFile.h"
#include "PlanMaker.h"
#include "PlanSecrets.h"
#include "SecretInput.h"
#include "ToolError.h"
#include "Translate.h"
#include "uPlanLimits.h"
#include "uPolishHolidays.h"

using namespace std::chrono;

namespace {

// An option that was not given yields an empty text. The option's name goes along as the label of
// the text being converted.
std::string Text(const TParsedArgs& args, const std::string& option)
{
    return TCodePage1250::FromUtf8(args.Value(option).value_or(""), "--" + option);
}

void AddCodes(TStringList& list, const std::vector<year_month_day>& days)
{
    for (const auto& d : days) list.push_back(std::to_string(TPlanDates::DayCode(d)));
}

}  // namespace

// A given year must lie within MinPlanYear..MaxPlanYear, which --any-year does not widen; that
// flag lifts just the narrower range of usual years. With no --year the current one is used.
int TNewCommand::Year(const TParsedArgs& args)
{
    if (const auto year = args.Number("year", MinPlanYear, MaxPlanYear)) {
        if (!PlanYearUsual(*year) && !args.Has("any-year"))
            throw TToolError::Usage(Format(_("the year {1} is outside {2}..{3}; give --any-year if it is meant"),
                                           {std::to_string(*year), std::to_string(MinUsualPlanYear),
                                            std::to_string(MaxUsualPlanYear)}));
        return *year;
    }
    // The year follows the local time zone, so around midnight on New Year's Eve it can differ
    // from the UTC year. tm_year counts from 1900: 127 stands for 2027.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Merges the --free lists, the public holidays and the weekends. The set drops repeats, such as a
// holiday on a Sunday, and hands the days back in ascending order, which DaysOf depends on.
std::vector<year_month_day> TNewCommand::FreeDays(const TParsedArgs& args, int year, TPlanDates::TNotes* notes)
{
    std::set<year_month_day> free;
    for (const std::string& list : args.Values("free")) {
        const auto days = TPlanDates::ParseList(list, year, notes);
        free.insert(days.begin(), days.end());
    }
    if (PolishHolidaysFree(args)) {
        const auto days = TPolishHolidays::Of(year);
        free.insert(days.begin(), days.end());
    }
    if (WeekendsFree(args)) {
        // Counting in sys_days steps one real day at a time, so month ends and 29 February need no
        // care. The comparison includes 31 December.
        const sys_days last{year_month_day{std::chrono::year{year}, December, std::chrono::day{31}}};
        for (sys_days d{year_month_day{std::chrono::year{year}, January, std::chrono::day{1}}}; d <= last; d += days{1}) {
            const weekday w{d};
            if (w == Saturday || w == Sunday) free.insert(year_month_day{d});
        }
    }
    return {free.begin(), free.end()};
}

namespace {

// The old flag asks for what is now the default; with its opposite it is a
// contradiction that should not be settled silently.
bool Default(const TParsedArgs& args, const char* on, const char* off)
{
    // With neither flag the answer is true, with the first alone true, with the second alone
    // false; both together are a usage error.
    if (args.Has(on) && args.Has(off))
        throw TToolError::Usage(
            Format(_("{1} and {2} exclude each other"), {std::string("--") + on, std::string("--") + off}));
    return !args.Has(off);
}

}  // namespace

bool TNewCommand::WeekendsFree(const TParsedArgs& args)
{
    return Default(args, "free-weekends", "work-weekends");
}

bool TNewCommand::PolishHolidaysFree(const TParsedArgs& args)
{
    return Default(args, "polish-holidays", "no-polish-holidays");
}

std::vector<TOptionSpec> TNewCommand::YearAndFreeDayOptions()
{
    return {
        {"free", true, true, N_("DATES"), N_("days that cannot be chosen")},
        {"any-year", false, false, "", N_("take a --year outside {3}..{4}")},
        {"work-weekends", false, false, "",
         N_("leave Saturdays and Sundays as working days (by default they are free)")},
        {"no-polish-holidays", false, false, "",
         N_("leave Poland's public holidays as working days (by default they are free)")},
        {"free-weekends", false, false, "", N_("Saturdays and Sundays are free (the default)")},
        {"polish-holidays", false, false, "", N_("Poland's public holidays are free (the default)")},
    };
}

// Says nothing when public holidays are working days in this plan, as a holiday on a Saturday then
// has no bearing on it. The callers run it before a plan is written.
void TNewCommand::SaturdayHolidaysNote(const TParsedArgs& args, int year, TToolIO& io)
{
    if (!PolishHolidaysFree(args)) return;
    const std::string note = TLabourCodeText::SaturdayHolidaysNote(year);
    if (!note.empty()) io.Err << "wakanto-plan: " << Format(_("note: {1}"), {note}) << '\n';
}

// Turns comma-separated date lists into one ascending list. Free days are dropped from ranges but
// kept when named singly: with 25 and 26 December free, "24.12..27.12" gives the 24th and 27th,
// while "25.12" gives the 25th. The parameter free must be sorted. Repeats are not removed, so a
// day named twice comes out twice.
std::vector<year_month_day> TNewCommand::DaysOf(const std::vector<std::string>& lists, int year,
                                                const std::vector<year_month_day>& free, TPlanDates::TNotes* notes)
{
    std::vector<year_month_day> result;
    for (const std::string& list : lists) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = list.find(',', start);
            // For the last item comma is npos, and the large length that results is cut by substr
            // at the end of the text. An empty list or a trailing comma hands ParseItem an empty
            // item.
            const std::string item = list.substr(start, comma - start);
            for (const auto& d : TPlanDates::ParseItem(item, year, notes)) {
                const bool isRange = item.find("..") != std::string::npos;
                if (!isRange || !std::binary_search(free.begin(), free.end(), d)) result.push_back(d);
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    std::stable_sort(result.begin(), result.end());
    return result;
}

std::string TNewCommand::Summary() const
{
    return _("make a new plan file");
}

std::string TNewCommand::Synopsis() const
{
    return _("FILE --days-due N [options]");
}

std::string TNewCommand::Description() const
{
    return _("Makes a new plan file. The password is asked twice on the terminal, without\n"
             "echo, or read as the first line of standard input with --password-stdin; it is\n"
             "never taken from the command line.\n");
}

std::string TNewCommand::Notes() const
{
    return _("DATES is a comma-separated list of dates (24.12.2027, or 24.12 in the plan's\n"
             "year; 2027-12-24, or 12-24 as month-day) and ranges (20.12..31.12). A\n"
             "month-day date that reads as another day the Polish way (05-07) is taken as\n"
             "month-day with a note on standard error. A range of chosen or unchangeable\n"
             "days leaves out the free days in it. Texts are UTF-8 and must fit code page\n"
             "1250. The plan's counter starts at 0. A plan that \"wakanto-plan check\" would\n"
             "fault is not made. Saturdays, Sundays and Poland's public holidays are free\n"
             "unless --work-weekends or --no-polish-holidays is given. The holidays of the\n"
             "year that fall on a Saturday are named on standard error before the plan is\n"
             "written: each gives another day off, set by the employer (Art. 130 § 2), to\n"
             "be given with --free.\n");
}

std::vector<TOptionSpec> TNewCommand::Options() const
{
    std::vector<TOptionSpec> options{
        {"year", true, false, N_("YEAR"), N_("the plan's year, {3}..{4} (default: the current year)")},
        {"employee-id", true, false, N_("TEXT"), N_("the employee's identifier")},
        {"name", true, false, N_("TEXT"), N_("the employee's given name")},
        {"surname", true, false, N_("TEXT"), N_("the employee's surname")},
        {"days-due", true, false, "N", N_("vacation days due this year (required)")},
        {"days-carried", true, false, "N", N_("vacation days carried over from last year (default 0)")},
    };
    // Takes its vector by value, so the option texts can be moved on rather than copied.
    const auto append = [&](std::vector<TOptionSpec> more) {
        for (TOptionSpec& option : more) options.push_back(std::move(option));
    };
    append(YearAndFreeDayOptions());
    append({
        {"chosen", true, true, N_("DATES"), N_("days already chosen as vacation")},
        {"unchangeable", true, true, N_("DATES"), N_("days marked unchangeable")},
        {"comment", true, false, N_("TEXT"), N_("the comment shown before editing")},
        {"no-limit-check", false, false, "", N_("allow choosing more days than are due")},
        {"password-stdin", false, false, "", N_("read the password from standard input")},
        {"force", false, false, "", N_("replace FILE if it exists")},
    });
    append(TSealing::Options());
    return options;
}

// The steps run from cheap to costly for the user: options and plan contents are checked first,
// then the target file, and the password is asked for when those have passed.
int TNewCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::string& path = OnlyFile(args);
    const int year = Year(args);
    // An absent option and --days-due 0 are different things: zero is accepted, absence is an
    // error. For --days-carried below, absence simply means 0.
    const auto due = args.Number("days-due", 0, MaxPlanDays);
    if (!due) throw TToolError::Usage(Format(_("missing {1}"), {"--days-due"}));

    TWorkingWithSingleXML plan;
    auto& p = plan.PlanData;
    auto& e = plan.EmployeeData;
    p.IdYear = year;
    e.ThisYearDays = *due;
    e.LastYearDays = args.Number("days-carried", 0, MaxPlanDays).value_or(0);
    p.CheckRange = !args.Has("no-limit-check");
    TPlanDates::TNotes notes;
    const auto free = FreeDays(args, year, &notes);
    // The plan stores day codes, while DaysOf below needs the same free days as dates, so both
    // forms are used.
    AddCodes(p.FreeDays, free);
    AddCodes(e.SelectedDays, DaysOf(args.Values("chosen"), year, free, &notes));
    AddCodes(e.UnchangeableDays, DaysOf(args.Values("unchangeable"), year, free, &notes));
    for (const std::string& note : notes) io.Err << "wakanto-plan: " << Format(_("note: {1}"), {note}) << '\n';
    e.IdEmployee = Text(args, "employee-id");
    e.Name = Text(args, "name");
    e.Surname = Text(args, "surname");
    p.Comment = Text(args, "comment");

    // What was asked for on the command line is checked before a password is.
    const auto problems = TPlanChecker::Check(plan);
    // Only the first problem is shown, so a plan with several faults reveals them one run at a
    // time.
    if (!problems.empty()) throw TToolError::Usage(problems.front());

    const TExisting existing = Existing(args);
    // Tested before the password prompts, so nobody types a password twice just to learn that the
    // file exists.
    TPlanFile::RefuseExisting(path, existing);
    const TSealing sealing(args, io);

    e.Pwd = NewPassword(io, args.Has("password-stdin"),
                        {_("Password: "), _("Repeat the password: "),
                         _("no terminal to ask for the password on; give --password-stdin")});
    const TPlanMaker made = TPlanMaker::FromValues(plan);
    // Before the file is made, so that the substitute day can still be given.
    SaturdayHolidaysNote(args, year, io);
    // The envelope returned by For is a temporary that lives until the end of this statement, so
    // the plain pointer stays valid throughout Write. Splitting the line would need a variable to
    // hold it.
    made.Write(path, existing, sealing.For(e.Pwd, e.IdEmployee, p.IdYear).get());
    return 0;
}
