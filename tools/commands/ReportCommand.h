#pragma once

#include <array>

#include "Command.h"
#include "UWorkingWithSimpleXml.h"
#include "uPageDrawer.h"
#include "uPlanYear.h"

class TReportCommand : public TCommand {
public:
    // Without a drawer the command makes .csv and .ics files only.
    explicit TReportCommand(const TPageDrawer* drawer) : drawer_(drawer) {}

    std::string Name() const override { return "report"; }
    std::string Summary() const override;

    // A plan as the editing window lays it out (TPlanYear::FromPlan). False,
    // with why in the tool's words in `problem`, when the window could not
    // lay the plan out.
    static bool ReadPlanYear(const TWorkingWithSingleXML& plan, TPlanYear& year, std::string& problem);

    // The .csv report: a byte order mark, semicolons, CRLF, as Polish
    // spreadsheets read it; ids kept as text, no cell a formula. With
    // `maxAway` >= 0, a last column of each employee's days on which more
    // than `maxAway` are away.
    static std::string Csv(const std::vector<TPlanYear>& plans, int maxAway = -1);

    // The .xlsx report: the employees' figures, their periods with real
    // dates, and the day-by-day count of absent employees, the days over
    // the team's MaxAway filled red. Throws TToolError.
    static std::string Workbook(const TTeamYear& team);

    // The periods as a cell: a lone one-day period written as a range.
    static std::string PeriodsCell(const TPlanYear& plan);

    // "oddany", or "nie oddany" for a plan its employee never saved.
    static std::string HandedInText(const TPlanYear& plan);

    // The days `plan` is away on which more than `maxAway` are.
    static int DaysOverLimit(const TPlanYear& plan, const std::array<std::array<int, 31>, 12>& away, int maxAway);

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;

private:
    const TPageDrawer* drawer_;
};
