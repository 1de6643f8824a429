#pragma once
// Undo and redo of the editing window's ticks and marks, kept as whole years
// of day states: one step per click, key or Shift range, each with the count
// of days left it showed. No widgets: the window hands the calendar's days in
// and puts the step it gets back into the calendar.

#include <cstdint>
#include <vector>

#include "UTDayGridModel.h"

class TDaysHistory {
public:
    struct TStep {
        TYearDayStates Days{};
        std::int32_t Left = 0;
    };

    // A fresh history from the days as shown: nothing to undo or redo.
    void Start(const TYearDayStates& days, std::int32_t left);
    // The calendar now shows `days`: a new step, which drops whatever could be
    // redone, unless no day differs from the current step in its choice or
    // its mark. True when a step was taken.
    bool Record(const TYearDayStates& days, std::int32_t left);
    // Back or forward one step; the step now current, nullptr when there is
    // none to take.
    const TStep* Undo();
    const TStep* Redo();

    bool CanUndo() const { return !UndoSteps.empty(); }
    bool CanRedo() const { return !RedoSteps.empty(); }
    const TStep& Current() const { return Kept; }
    // The days as shown at the start.
    const TYearDayStates& Shown() const { return ShownDays; }
    // The current days differ from those at the start in a choice or a mark.
    bool HasChanges() const { return !SameMarks(Kept.Days, ShownDays); }

    // The same days chosen and marked; a day's other fields do not count.
    static bool SameMarks(const TYearDayStates& a, const TYearDayStates& b);

private:
    const TStep* TakeStep(std::vector<TStep>& from, std::vector<TStep>& to);
    TYearDayStates ShownDays{};
    TStep Kept;
    std::vector<TStep> UndoSteps;
    std::vector<TStep> RedoSteps;
};
