/*
 * Does a plan's day arithmetic in 64 bits and cuts each result back to 32, so a sum too large for
 * the counter wraps instead of being undefined. Left builds on Available, and Wraps compares both
 * with the uncut sums.
 */
#include "uPlanFigures.h"

#include "UWorkingWithSimpleXml.h"

namespace {

// Two's-complement arithmetic in 32 bits, as the window's counter has.
std::int32_t Wrapped(std::int64_t value)
{
    return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

}  // namespace

TPlanFigures TPlanFigures::Of(const TWorkingWithSingleXML& plan)
{
    const TEmployeeCommonData& e = plan.EmployeeData;
    return {e.ThisYearDays, e.LastYearDays, ChosenCount(e.SelectedDays.size())};
}

std::int32_t TPlanFigures::ChosenCount(std::size_t entries)
{
    return Wrapped(std::int64_t(entries));
}

std::int32_t TPlanFigures::Available() const
{
    return Wrapped(std::int64_t{DaysDue} + DaysCarried);
}

std::int32_t TPlanFigures::Left() const
{
    // Wrapped once is wrapped step by step: one entry, one step down.
    return Wrapped(std::int64_t{Available()} - DaysChosen);
}

bool TPlanFigures::Wraps() const
{
    const std::int64_t available = std::int64_t{DaysDue} + DaysCarried;
    return available != Available() || available - DaysChosen != Left();
}

void TPlanFigures::TakeLeft(std::int32_t left)
{
    // The inverse of Left: with 26 available, leaving 20 stores 6 chosen, and Left then gives 20
    // again, even where a step wraps.
    DaysChosen = Wrapped(std::int64_t{Available()} - left);
}

std::int32_t TPlanFigures::LeftAfterChoosing(std::int32_t left, std::int64_t days)
{
    return Wrapped(std::int64_t{left} - days);
}
