#pragma once

#include <chrono>

#include "Command.h"
#include "PlanDates.h"

class TNewCommand : public TCommand {
public:
    // The plan's year: --year, or the current year. A year outside the usual
    // ones is refused unless --any-year.
    static int Year(const TParsedArgs& args);

    // Weekends and Poland's public holidays are free unless --work-weekends or
    // --no-polish-holidays; --free-weekends and --polish-holidays, which asked
    // for them before they were the default, are still taken.
    static bool WeekendsFree(const TParsedArgs& args);
    static bool PolishHolidaysFree(const TParsedArgs& args);
    // --any-year and the free days' options, which new and new-batch share.
    static std::vector<TOptionSpec> YearAndFreeDayOptions();

    // The free days of --free, the weekends and the holidays, in date order.
    static std::vector<std::chrono::year_month_day> FreeDays(const TParsedArgs& args, int year,
                                                             TPlanDates::TNotes* notes = nullptr);

    // The days of comma-separated date lists; a range skips the free days in
    // it (a week of vacation means its working days), a single date is taken
    // as given, so that a chosen free day shows up in the plan check.
    static std::vector<std::chrono::year_month_day> DaysOf(const std::vector<std::string>& lists, int year,
                                                           const std::vector<std::chrono::year_month_day>& free,
                                                           TPlanDates::TNotes* notes = nullptr);

    // With the holidays free, a note on standard error naming the year's
    // holidays on a Saturday: each gives another day off, which the plan
    // cannot know until the employer sets it.
    static void SaturdayHolidaysNote(const TParsedArgs& args, int year, TToolIO& io);

    std::string Name() const override { return "new"; }
    std::string Summary() const override;

protected:
    std::string Synopsis() const override;
    std::string Description() const override;
    std::string Notes() const override;
    std::vector<TOptionSpec> Options() const override;
    int Execute(const TParsedArgs& args, TToolIO& io) const override;
};
