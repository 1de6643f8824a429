#include "ReportCommand.h"

#include <ctime>
#include <ostream>

#include "CodePage1250.h"
#include "Csv.h"
#include "PlanFile.h"
#include "PlanSecrets.h"
#include "ToolError.h"
#include "Translate.h"
#include "uLabourCode.h"
#include "uCalendarFile.h"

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
    TPlanYearRead read = TPlanYear::FromPlan(plan);
    if (read.Year) {
        year = std::move(*read.Year);
        return true;
    }
    const TLayoutProblem& p = read.Problem;
    if (p.Kind == TLayoutProblem::TKind::YearOutOfRange) {
        problem = Format(_("the plan's year {1} lies outside 1..9999"), {std::to_string(p.Year)});
        return false;
    }
    const char* const lists[] = {_("free days"), _("chosen days"), _("unchangeable days")};
    problem = Format(_("the entry \"{1}\" of the {2} is not a day number"),
                     {TCodePage1250::ToUtf8ForDisplay(p.Entry), lists[std::size_t(p.List)]});
    return false;
}

std::string TReportCommand::Csv(const std::vector<TPlanYear>& plans)
{
    constexpr char Separator = ';';
    std::string csv = "\xEF\xBB\xBF" + TCsv::Row({"Identyfikator", "Imię", "Nazwisko", "Należny", "Zaległy", "Wybrane",
                                                   "Pozostało", "Ponad limit", "Okresy urlopu", "Odpoczynek 14 dni",
                                                   "Zaległy do 30.09"},
                                                  Separator);
    const auto yesNo = [](bool b) { return b ? "tak" : "nie"; };
    for (const TPlanYear& plan : plans) {
        const TLabourCodeFindings findings = CheckLabourCode(plan.LeaveYear());
        csv += TCsv::Row({plan.IdEmployee, plan.Name, plan.Surname, std::to_string(plan.DaysDue),
                          std::to_string(plan.DaysCarried), std::to_string(plan.DaysChosen),
                          std::to_string(plan.Left()), yesNo(plan.Left() < 0), plan.PeriodsText(),
                          yesNo(findings.RestOf14Days), yesNo(findings.CarriedOverCovered)},
                         Separator);
    }
    return csv;
}

std::string TReportCommand::Summary() const
{
    return _("gather plans into one report: .csv, .ics, or the team's year as .pdf, .svg, .png");
}

std::string TReportCommand::Synopsis() const
{
    return "PLAN... --out FILE [--max-away N] [--force]";
}

std::string TReportCommand::Description() const
{
    return _("Gathers the plans of one year into one file; its extension gives the format:\n"
             "  .csv   one row per employee: id, name, surname, days due, carried over,\n"
             "         chosen, left, over the limit (tak/nie), the chosen periods, a rest\n"
             "         of 14 days in a row (Art. 162) and the days carried over chosen by\n"
             "         30 September (Art. 168), both tak/nie;\n"
             "         semicolons and a byte order mark, as Polish spreadsheets read it\n"
             "  .ics   iCalendar: one all-day event per continuous period per employee;\n"
             "         importing a newer file updates the events instead of doubling them\n"
             "  .pdf   the team's year: employees in rows, the days in columns, a quarter\n"
             "         per A4 landscape page; .svg and .png give the pages as one picture\n"
             "\n"
             "Plans are read as the program reads them, classic ones without their\n"
             "passwords, sealed ones with --key (one key for the whole staff) or each with\n"
             "its password. A plan of another year than the first one read, or one that\n"
             "cannot be read, is named and left out; the rest is written and the exit\n"
             "status is 1.\n");
}

std::vector<TOptionSpec> TReportCommand::Options() const
{
    std::vector<TOptionSpec> options{
        {"out", true, false, "FILE", N_("the report to write (required)")},
        {"max-away", true, false, "N", N_("mark every day on which more than N employees are away")},
        {"force", false, false, "", N_("replace FILE if it exists")},
    };
    for (TOptionSpec& option : TPlanSecrets::Options()) options.push_back(std::move(option));
    return options;
}

int TReportCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    if (args.Positionals.empty()) throw TToolError::Usage(Format(_("missing {1}"), {"PLAN"}));
    const auto out = args.Value("out");
    if (!out || out->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--out"}));
    const std::string format = Extension(*out);
    const bool drawn = format == "pdf" || format == "svg" || format == "png";
    if (format != "csv" && format != "ics" && !drawn)
        throw TToolError::Usage(
            Format(_("cannot tell the format of {1}; give a .csv, .ics, .pdf, .svg or .png file"), {*out}));
    if (drawn && drawer_ == nullptr) throw TToolError::Failure(_("this build of wakanto-plan cannot draw pages"));
    TTeamYear team;
    team.MaxAway = args.Number("max-away", 0, 1'000'000).value_or(-1);
    const bool force = args.Has("force");
    TPlanFile::RefuseExisting(*out, force);

    TPlanSecrets secrets(args, io);
    std::vector<std::string> skipped;
    for (const std::string& path : args.Positionals) {
        try {
            TWorkingWithSingleXML plan;
            plan.Inform = [](const std::string&, const std::string&) {};
            TPlanFile::Load(path, plan, io.Err, false, &secrets);
            TPlanYear year;
            std::string problem;
            if (!ReadPlanYear(plan, year, problem)) {
                skipped.push_back(Format(_("{1}: {2}; left out"), {path, problem}));
                continue;
            }
            if (team.Plans.empty()) team.Year = year.Year;
            if (year.Year != team.Year) {
                skipped.push_back(Format(_("{1}: a plan for {2}, not {3}; left out"),
                                         {path, std::to_string(year.Year), std::to_string(team.Year)}));
                continue;
            }
            team.Plans.push_back(std::move(year));
        } catch (const TToolError& error) {
            skipped.push_back(Format(_("{1}; left out"), {error.what()}));
        }
    }
    for (const std::string& line : skipped) io.Err << "wakanto-plan: " << line << '\n';
    if (team.Plans.empty()) throw TToolError::Failure(_("no plan could be read; nothing written"));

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
    TPlanFile::WriteOther(*out, bytes, force);
    return skipped.empty() ? 0 : TToolError::FailureStatus;
}
