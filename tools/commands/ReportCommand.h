#pragma once

#include "Command.h"
#include "UWorkingWithSimpleXml.h"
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
    // spreadsheets read it.
    static std::string Csv(const std::vector<TPlanYear>& plans);

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;

private:
    const TPageDrawer* drawer_;
};
