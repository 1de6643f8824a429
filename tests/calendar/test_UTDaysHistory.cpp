// The editing window's undo history, without a window: which edits make a
// step, what undo and redo give back, and what counts as a change.
#include "UTDaysHistory.h"

#include <gtest/gtest.h>

namespace {

// The days with `month`/`day` chosen (and marked, when asked) on top of `base`.
TYearDayStates With(TYearDayStates base, int month, int day, bool unchangeable = false)
{
    base[month][day].Selected = true;
    base[month][day].Unchangeable = unchangeable;
    return base;
}

TYearDayStates Shown()
{
    TYearDayStates days{};
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            days[m][d].Day = std::uint8_t(d);
            days[m][d].Selectable = true;
        }
    days[1][1].Selectable = false;
    return With(days, 2, 3);
}

bool Same(const TYearDayStates& a, const TYearDayStates& b)
{
    return TDaysHistory::SameMarks(a, b);
}

} // namespace

TEST(DaysHistory, StartsWithNothingToUndoOrRedo)
{
    TDaysHistory history;
    history.Record(With(Shown(), 5, 5), 10);
    history.Start(Shown(), 20);  // a second show forgets the first one's steps
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.HasChanges());
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(history.Current().Left, 20);
    EXPECT_TRUE(Same(history.Current().Days, Shown()));
}

// Only a day's choice and mark make a step: what else the calendar hands
// back (day numbers, free days) does not.
TEST(DaysHistory, OnlyChoicesAndMarksMakeAStep)
{
    struct TCase {
        const char* What;
        TYearDayStates Days;
        bool Step;
    };
    TYearDayStates otherFields = Shown();
    otherFields[1][1].Selectable = true;
    otherFields[4][31].Day = 0;
    const TCase cases[] = {
        {"the same days", Shown(), false},
        {"other fields only", otherFields, false},
        {"a tick", With(Shown(), 3, 9), true},
        {"an untick", [] { auto d = Shown(); d[2][3].Selected = false; return d; }(), true},
        {"a mark", With(Shown(), 2, 3, true), true},
    };
    for (const TCase& c : cases) {
        TDaysHistory history;
        history.Start(Shown(), 20);
        EXPECT_EQ(history.Record(c.Days, 19), c.Step) << c.What;
        EXPECT_EQ(history.CanUndo(), c.Step) << c.What;
        EXPECT_EQ(history.HasChanges(), c.Step) << c.What;
        EXPECT_EQ(history.Current().Left, c.Step ? 19 : 20) << c.What;
    }
}

TEST(DaysHistory, UndoAndRedoWalkTheStepsWithTheirCounts)
{
    TDaysHistory history;
    history.Start(Shown(), 20);
    const TYearDayStates one = With(Shown(), 3, 9);
    const TYearDayStates range = With(With(With(one, 3, 10), 3, 11), 3, 12);
    ASSERT_TRUE(history.Record(one, 19));
    ASSERT_TRUE(history.Record(range, 16));

    const TDaysHistory::TStep* step = history.Undo();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step, &history.Current());
    EXPECT_TRUE(Same(step->Days, one));
    EXPECT_EQ(step->Left, 19);
    step = history.Undo();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(Same(step->Days, Shown()));
    EXPECT_EQ(step->Left, 20);
    EXPECT_FALSE(history.HasChanges());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Current().Left, 20);

    step = history.Redo();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Left, 19);
    step = history.Redo();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(Same(step->Days, range));
    EXPECT_EQ(step->Left, 16);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_TRUE(history.HasChanges());
}

TEST(DaysHistory, ANewStepAfterAnUndoDropsTheRedo)
{
    TDaysHistory history;
    history.Start(Shown(), 20);
    history.Record(With(Shown(), 3, 9), 19);
    history.Undo();
    ASSERT_TRUE(history.CanRedo());
    ASSERT_TRUE(history.Record(With(Shown(), 3, 2), 19));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_TRUE(Same(history.Current().Days, With(Shown(), 3, 2)));
}

// Ticked and unticked again: two steps to undo, but nothing to save.
TEST(DaysHistory, BackToTheShownDaysIsNoChange)
{
    TDaysHistory history;
    history.Start(Shown(), 20);
    history.Record(With(Shown(), 3, 9), 19);
    history.Record(Shown(), 20);
    EXPECT_TRUE(history.CanUndo());
    EXPECT_FALSE(history.HasChanges());
    history.Undo();
    EXPECT_TRUE(history.HasChanges());
    EXPECT_TRUE(Same(history.Shown(), Shown()));
}
