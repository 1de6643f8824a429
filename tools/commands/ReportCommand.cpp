#include "ReportCommand.h"

#include <ctime>
#include <ostream>

#include "CodePage1250.h"
#include "Csv.h"
#include "PlanFile.h"
#include "ToolError.h"
#include "uCalendarFile.h"
#include "uDayCodes.h"

namespace {

std::string Extension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

}  // namespace

bool TReportCommand::ReadPlanYear(const TWorkingWithSingleXML& plan, TPlanYear& year, std::string& problem)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    if (p.IdYear < 1 || p.IdYear > 9999) {
        problem = "the plan's year " + std::to_string(p.IdYear) + " lies outside 1..9999";
        return false;
    }
    year = TPlanYear{};
    year.Year = p.IdYear;
    year.IdEmployee = TCodePage1250::ToUtf8ForDisplay(e.IdEmployee);
    year.Name = TCodePage1250::ToUtf8ForDisplay(e.Name);
    year.Surname = TCodePage1250::ToUtf8ForDisplay(e.Surname);
    year.DaysDue = e.ThisYearDays;
    year.DaysCarried = e.LastYearDays;
    year.DaysChosen = static_cast<std::int64_t>(e.SelectedDays.size());
    year.Counter = e.Checksum;
    const struct {
        const TStringList& list;
        const char* name;
        std::uint8_t mark;
    } lists[] = {
        {p.FreeDays, "free days", TPlanYear::Free},
        {e.SelectedDays, "chosen days", TPlanYear::Chosen},
        {e.UnchangeableDays, "unchangeable days", TPlanYear::Unchangeable},
    };
    for (const auto& l : lists)
        for (const std::string& entry : l.list) {
            std::int32_t code = 0;
            if (!TryStrToInt(entry, code)) {
                problem = "the entry \"" + TCodePage1250::ToUtf8ForDisplay(entry) + "\" of the " + l.name +
                          " is not a day number";
                return false;
            }
            year.Marks[std::size_t(MonthOfDayCode(code) - 1)][std::size_t(DayOfDayCode(code) - 1)] |= l.mark;
        }
    return true;
}

std::string TReportCommand::Csv(const std::vector<TPlanYear>& plans)
{
    constexpr char Separator = ';';
    std::string csv = "\xEF\xBB\xBF" + TCsv::Row({"Identyfikator", "Imię", "Nazwisko", "Należny", "Zaległy", "Wybrane",
                                                   "Pozostało", "Ponad limit", "Okresy urlopu"},
                                                  Separator);
    for (const TPlanYear& plan : plans)
        csv += TCsv::Row({plan.IdEmployee, plan.Name, plan.Surname, std::to_string(plan.DaysDue),
                          std::to_string(plan.DaysCarried), std::to_string(plan.DaysChosen),
                          std::to_string(plan.Left()), plan.Left() < 0 ? "tak" : "nie", plan.PeriodsText()},
                         Separator);
    return csv;
}

std::string TReportCommand::Summary() const
{
    return "gather plans into one report: .csv, .ics, or the team's year as .pdf, .svg, .png";
}

std::string TReportCommand::Help() const
{
    return R"(Usage: wakanto-plan report PLAN... --out FILE [--max-away N] [--force]

Gathers the plans of one year into one file; its extension gives the format:
  .csv   one row per employee: id, name, surname, days due, carried over,
         chosen, left, over the limit (tak/nie) and the chosen periods;
         semicolons and a byte order mark, as Polish spreadsheets read it
  .ics   iCalendar: one all-day event per continuous period per employee;
         importing a newer file updates the events instead of doubling them
  .pdf   the team's year: employees in rows, the days in columns, a quarter
         per A4 landscape page; .svg and .png give the pages as one picture

Plans are read as the program reads them, without their passwords. A plan of
another year than the first one read, or one that cannot be read, is named
and left out; the rest is written and the exit status is 1.

Options:
  --out FILE        the report to write (required)
  --max-away N      mark every day on which more than N employees are away
  --force           replace FILE if it exists
)";
}

std::vector<TOptionSpec> TReportCommand::Options() const
{
    return {{"out", true, false}, {"max-away", true, false}, {"force", false, false}};
}

int TReportCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    if (args.Positionals.empty()) throw TToolError::Usage("missing PLAN");
    const auto out = args.Value("out");
    if (!out || out->empty()) throw TToolError::Usage("missing --out");
    const std::string format = Extension(*out);
    const bool drawn = format == "pdf" || format == "svg" || format == "png";
    if (format != "csv" && format != "ics" && !drawn)
        throw TToolError::Usage("cannot tell the format of " + *out + "; give a .csv, .ics, .pdf, .svg or .png file");
    if (drawn && drawer_ == nullptr) throw TToolError::Failure("this build of wakanto-plan cannot draw pages");
    TTeamYear team;
    team.MaxAway = args.Number("max-away", 0, 1'000'000).value_or(-1);
    const bool force = args.Has("force");
    TPlanFile::RefuseExisting(*out, force);

    std::vector<std::string> skipped;
    for (const std::string& path : args.Positionals) {
        try {
            TWorkingWithSingleXML plan;
            plan.Inform = [](const std::string&, const std::string&) {};
            TPlanFile::Load(path, plan);
            TPlanYear year;
            std::string problem;
            if (!ReadPlanYear(plan, year, problem)) {
                skipped.push_back(path + ": " + problem + "; left out");
                continue;
            }
            if (team.Plans.empty()) team.Year = year.Year;
            if (year.Year != team.Year) {
                skipped.push_back(path + ": a plan for " + std::to_string(year.Year) + ", not " +
                                  std::to_string(team.Year) + "; left out");
                continue;
            }
            team.Plans.push_back(std::move(year));
        } catch (const TToolError& error) {
            skipped.push_back(std::string(error.what()) + "; left out");
        }
    }
    for (const std::string& line : skipped) io.Err << "wakanto-plan: " << line << '\n';
    if (team.Plans.empty()) throw TToolError::Failure("no plan could be read; nothing written");

    std::string bytes;
    if (format == "csv") bytes = Csv(team.Plans);
    else if (format == "ics") bytes = TCalendarFile::Write(team.Plans, std::time(nullptr));
    else {
        try {
            bytes = drawer_->Team(team, format);
        } catch (const std::runtime_error& error) {
            throw TToolError::Failure(error.what());
        }
    }
    TPlanFile::WriteBytes(*out, bytes, force);
    return skipped.empty() ? 0 : TToolError::FailureStatus;
}
