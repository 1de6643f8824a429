#pragma once
// The calendar controls, built in code at run time: the month calendar
// TCalendarSelector, a 7 x 7 owner-drawn grid with a day label and a day box
// per day on its own host panel, and the year calendar TYearCalendarSelector,
// twelve titled month panels on one host.

#include "UTCalendarPalette.h"
#include "UTDayGridModel.h"
#include "uToolkit.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QFrame;

// Told of every tick and untick with the day's new state.
using TDayChangeEvent = std::function<void(bool Ticked)>;

// True while the editing window marks unchangeable days; read at every click.
extern bool MarkingUnchangeable;

// Monday..Sunday, index 0..6, and January..December, index 1..12, as
// TCalendarNames gives them.
extern const std::array<QString, 7> DayNames;
extern const TRangeArray<QString, 1, 12> MonthNames;

// The seventeen look settings of a month calendar, with its own defaults.
struct TCalendarSettings {
    TColor EmptyCellColor = TCalendarPalette::White;
    TColor SundayColor = TCalendarPalette::Sunday;
    TColor SundayFontColor = TCalendarPalette::Black;
    TFontStyles SundayFontStyle = 0;
    TColor SaturdayColor = TCalendarPalette::Saturday;
    TColor SaturdayFontColor = TCalendarPalette::Black;
    TFontStyles SaturdayFontStyle = 0;
    TColor HeaderColor = TCalendarPalette::Black;
    TColor HeaderFontColor = TCalendarPalette::White;
    TFontStyles HeaderFontStyle = fsBold;
    TColor DayColor = TCalendarPalette::White;
    TColor DayFontColor = TCalendarPalette::Black;
    TFontStyles DayFontStyle = 0;
    TColor SelectedColor = TCalendarPalette::Selected;
    TFontStyles SelectedFontStyle = fsBold;
    TColor UnchangeableColor = TCalendarPalette::Black;
    TColor UnchangeableSelectedColor = TCalendarPalette::Black;
};

// The team's load on the days of one month, as the calendar shows it:
// colleagues away on each day of the month (index 1..31), the team's size and
// its limit, if any (0 too: nobody may be away).
struct TTeamDays {
    std::array<std::uint16_t, 32> Others{};
    std::uint32_t TeamSize = 0;
    std::optional<std::uint32_t> Limit;
    bool Full(int day) const { return Limit && Others[std::size_t(day)] >= *Limit; }
    // The blocks that fill a day's strip: below the limit the blocks never
    // reach it, so it sets their size; without one, the whole team but one.
    std::uint32_t MostShown() const { return Limit ? *Limit : TeamSize - 1; }
};

// What a day's tooltip and reader say of the team: "Nieobecni w zespole: 3 z 9;
// limit 3", without the limit part where there is none.
QString TeamDayText(std::uint32_t others, std::uint32_t teamSize, std::optional<std::uint32_t> limit);

// The team mark of one day in a cell's top margin (`strip`): a short block
// per colleague away, `most` of them filling the strip, or a zigzag on a day
// at or over the limit, so that a full day is told by its shape and not by its
// colour alone. The window's legend draws its samples with it.
void PaintTeamMark(QPainter& painter, const QRect& strip, std::uint32_t others, std::uint32_t most, bool full);

// A day label: a static text that paints its cell's colour and its number
// itself, with no palette of its own, cheap enough for a year of days.
class TDayLabel : public TStaticText {
public:
    explicit TDayLabel(QWidget* parent);
    // Its background, the colour of its cell.
    TColor Color = 0;
    void SetColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One month on a panel of its own. The control is not owned by its host:
// whoever creates it deletes it. Usage: construct, settings, SetMonthData,
// OnDayChange, ShowMonth; GetMonthData at any time; HideMonth before the next
// SetMonthData.
class TCalendarSelector : public QObject, public TMonthModel, public TCalendarSettings {
    Q_OBJECT
public:
    // Create: the grid is made on Host, invisible; no day controls yet.
    explicit TCalendarSelector(QWidget* Host);
    // Destroy: frees the day controls and the grid.
    ~TCalendarSelector() override;

    QPointer<QWidget> HostPanel;
    QPointer<TDrawGrid> Grid;
    bool ReadOnly = false;
    TDayChangeEvent OnDayChange;

    // Lays the month out, makes its day controls and shows grid and host.
    // Throws EInvalidDate (from LayOutMonth) before anything changes.
    void ShowMonth(bool readOnly);
    // Hides grid and host and frees the day controls.
    void HideMonth();

    // The grid's cell painter.
    void DrawDayCell(int ACol, int ARow, const QRect& Rect, QPainter& Canvas);
    // A day label was clicked: its box changes state, which runs DayCheckClick.
    void DayLabelClick(TStaticText* Sender);
    // A day box changed state (by the user or by DayLabelClick).
    void DayCheckClick(QCheckBox* Sender);
    void DefaultDayChange(bool Ticked);

    // Name of the day label ('l') or day box ('c') of a cell, e.g. l2332009.
    QString DayControlName(QChar kind, int column, int row) const;

    // Added around the designed control: keyboard, reader and today.
    // Day of the month outlined as today, 0 for none; read by ShowMonth.
    int Today = 0;
    // Told of every click on a day box outside the marking mode of an
    // editable month, before anything changes, with the day's new state and
    // whether Shift was held; true when it took the change over.
    std::function<bool(TCalendarSelector& month, int day, bool ticked, bool shift)> OnDayClick;
    // Offered every key pressed on a day box; true when it took the key.
    std::function<bool(TCalendarSelector& month, int day, const QKeyEvent& event)> OnDayKey;
    // Told when a day box gains the focus.
    std::function<void(TCalendarSelector& month, int day)> OnDayFocus;
    // Told after every change the user made to an editable month (a tick,
    // a mark, or a Shift range taken over by OnDayClick), once it is shown.
    std::function<void()> OnEdited;

    // The full Polish date of a day of this month: "poniedziałek, 5 lipca 2027".
    QString DateText(int day) const;
    // The day's box while the month is shown, or nullptr (a free day, none such).
    QCheckBox* DayBox(int day) const;
    // Chooses or unchooses a day as its box would, without telling the owner;
    // true when the day changed.
    bool SetDaySelected(int day, bool selected);
    // The same for the unchangeable mark.
    bool SetDayUnchangeable(int day, bool unchangeable);
    bool IsWorkingDay(int day) const;
    // The team's load on this month's days, shown from the next ShowMonth;
    // none: no mark and nothing said.
    std::optional<TTeamDays> Team;

private:
    bool CellOfDay(int day, int& column, int& row) const;
    // What a reader says after the date: chosen, unchangeable, free, today.
    QString StateText(int column, int row) const;
    int FocusColumn = -1;
    int FocusRow = -1;

    struct TCellLook {
        TColor Color;
        TFontStyles Style;
    };
    // The brush of a week-row cell, which is also its label's background, and
    // its label's font style.
    TCellLook LookOf(int column, int row) const;
    // Brings every day label and box in line with the cells, creating the
    // ones that are missing. Runs outside painting: at ShowMonth and after
    // each click.
    void SyncDayControls();
    // `fresh`: the month has no day controls yet, so none is looked for.
    void SyncDayControl(int column, int row, bool fresh = false);
    void FreeDayControls();
    // Day controls have been made since they were last freed.
    bool DayControlsMade = false;
};

// A year of month calendars on one host panel: four columns, three rows, each
// month on its own panel with a centred title above. Not owned by its host.
class TYearCalendarSelector : public QObject, public TCalendarSettings {
    Q_OBJECT
public:
    // Create: twelve panels, titles and month calendars on Host.
    explicit TYearCalendarSelector(QWidget* Host);
    // Destroy: frees each month's control, title and panel in turn.
    ~TYearCalendarSelector() override;

    QPointer<QWidget> HostPanel;
    TRangeArray<std::unique_ptr<TCalendarSelector>, 1, 12> Months;
    // Children of HostPanel, freed by the selector.
    TRangeArray<QPointer<QFrame>, 1, 12> MonthPanels;
    TRangeArray<QPointer<TStaticText>, 1, 12> MonthTitles;
    // Reaches the months at the next ShowYear.
    TDayChangeEvent OnDayChange;

    TColor TitleColor = TCalendarPalette::Title;
    TColor TitleFontColor = TCalendarPalette::Black;
    TFontStyles TitleFontStyle = fsBold;

    void ShowYear(bool readOnly);
    void HideYear();
    void SetYearData(std::int32_t year, TYearDayStates days);
    TYearDayStates GetYearData() const;
    void DefaultDayChange(bool Ticked);

    // Added around the designed control.
    // Told once of a Shift range with the days ticked less those unticked;
    // every day of the range is then as the clicked one.
    std::function<void(int Change)> OnDaysChange;
    // Where the calendar's day is taken from (tests give their own).
    QDate (*CurrentDate)() = &QDate::currentDate;
    // The day box the keyboard enters the calendar at: the day that last had
    // the focus, else today, else the first day that has a box.
    QCheckBox* EntryBox() const;
    // Told after every change the user made to the year's days: one call per
    // click, key or Shift range.
    std::function<void()> OnEdited;
    // Brings every shown day's chosen and unchangeable state to `days`, day
    // by day, without telling the owner (undo and redo).
    void TakeDayStates(const TYearDayStates& days);
    // The team's load, shown from the next ShowYear: colleagues away on each
    // day of the year (1 January first), the team's size, the limit if any.
    // ClearTeamLoad: nothing of the team is shown.
    void SetTeamLoad(const std::vector<std::uint16_t>& others, std::uint32_t teamSize,
                     std::optional<std::uint32_t> limit);
    void ClearTeamLoad();

private:
    bool DayClick(TCalendarSelector& month, int day, bool ticked, bool shift);
    bool DayKey(TCalendarSelector& month, int day, const QKeyEvent& event);
    QCheckBox* BoxOf(const QDate& date) const;
    QDate Anchor;   // the day last clicked
    QDate Current;  // the day that last had the focus
};
