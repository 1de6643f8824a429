#pragma once
// A plan's figures as the editing window counts them, decided once for the
// window, the pages, the reports and the tool: days due and carried over,
// available, chosen, left, over the limit.
//
// The window counts in 32 bits, as designed: every sum wraps as a 32-bit
// two's-complement counter does, so 2147483647 due and 1 carried over are
// -2147483648 available, and the window refuses to save such a plan while
// its limit check is on. Everything that shows or judges the figures shows
// and judges these.

#include <cstddef>
#include <cstdint>

#include "uPlanLimits.h"

class TWorkingWithSingleXML;

struct TPlanFigures {
    std::int32_t DaysDue = 0;      // THISYEARDAYS
    std::int32_t DaysCarried = 0;  // LASTYEARDAYS
    // Every entry of the chosen list counts, repeats and free days included.
    std::int32_t DaysChosen = 0;

    static TPlanFigures Of(const TWorkingWithSingleXML& plan);
    // A count of chosen entries as the 32-bit counter holds it.
    static std::int32_t ChosenCount(std::size_t entries);

    std::int32_t Available() const;
    std::int32_t Left() const;
    bool OverLimit() const { return OverLimit(Left()); }
    // Whether the 32-bit figures differ from the true sums.
    bool Wraps() const;
    // As many chosen days as leave `left`: the window keeps the days left.
    void TakeLeft(std::int32_t left);

    // For the days left kept tick by tick, as the window keeps them.
    static std::int32_t LeftAfterChoosing(std::int32_t left, std::int64_t days);
    static bool OverLimit(std::int32_t left) { return left < 0; }
    // "Zapisz zmiany" keeps nothing while the plan is over its limit and
    // its limit check is on; 0 left passes.
    static bool SaveRefused(std::int32_t left, bool checkRange) { return checkRange && OverLimit(left); }
};
