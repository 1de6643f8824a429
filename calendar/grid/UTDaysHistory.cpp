/*
 * Keeps the current step outside two stacks, one of earlier steps and one of undone steps. Record
 * pushes the current step on the first and empties the second; Undo and Redo pass it from one to
 * the other through TakeStep.
 */
#include "UTDaysHistory.h"

void TDaysHistory::Start(const TYearDayStates& days, std::int32_t left)
{
    ShownDays = days;
    Kept = {days, left};
    UndoSteps.clear();
    RedoSteps.clear();
}

bool TDaysHistory::Record(const TYearDayStates& days, std::int32_t left)
{
    // A change in `left` alone is not kept either.
    if (SameMarks(days, Kept.Days)) return false;
    UndoSteps.push_back(Kept);
    RedoSteps.clear();
    Kept = {days, left};
    return true;
}

const TDaysHistory::TStep* TDaysHistory::Undo()
{
    return TakeStep(UndoSteps, RedoSteps);
}

const TDaysHistory::TStep* TDaysHistory::Redo()
{
    return TakeStep(RedoSteps, UndoSteps);
}

const TDaysHistory::TStep* TDaysHistory::TakeStep(std::vector<TStep>& from, std::vector<TStep>& to)
{
    if (from.empty()) return nullptr;
    to.push_back(Kept);
    Kept = from.back();
    from.pop_back();
    // Points at the member itself, so the next step taken overwrites what the caller sees.
    return &Kept;
}

bool TDaysHistory::SameMarks(const TYearDayStates& a, const TYearDayStates& b)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (a[m][d].Selected != b[m][d].Selected || a[m][d].Unchangeable != b[m][d].Unchangeable) return false;
    return true;
}
