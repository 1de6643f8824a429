#pragma once
// The schedule editing window: the plan's numbers and its twelve-month
// calendar, the count of days left, the unchangeable-day marking mode, and on
// "Zapisz zmiany" the plan's two day lists rebuilt from the calendar.

#include <QDialog>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UTCalendarSelector.h"
#include "UTDaysHistory.h"
#include "uPlanYear.h"

class QAction;
class QLabel;
class QScrollArea;
class QToolButton;
class TLabourCodePanel;
class TTeamLoadPanel;
struct TTeamLoadView;
class TWorkingWithSingleXML;

class TfEditSingleCalendar : public QDialog {
    Q_OBJECT
public:
    TfEditSingleCalendar();
    ~TfEditSingleCalendar() override;

    QWidget* Panel7 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label4 = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* yearName = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* labelEmployee = nullptr;
    QWidget* Panel8 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* labelThisYear = nullptr;
    QLabel* labelLastYear = nullptr;
    QLabel* labelSummary = nullptr;
    QLabel* labelLeft = nullptr;
    QWidget* Panel3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* panelCalendar = nullptr;
    QWidget* Panel4 = nullptr;
    QToolButton* SBNiezmienialne = nullptr;
    QWidget* Panel5 = nullptr;
    QToolButton* SBZapisz = nullptr;
    QToolButton* SBAnuluj = nullptr;
    TStaticText* StaticText1 = nullptr;
    TStaticText* StaticText2 = nullptr;
    // Added under the calendar: the labour-code hints for the year as shown,
    // a line a rule.
    TLabourCodePanel* panelLabourCode = nullptr;
    // The day the hints take as today (bridge days only from it on); the
    // computer's date unless a test sets another.
    std::function<std::chrono::year_month_day()> Today;

    // The main window's plan; set before each show, never owned.
    TWorkingWithSingleXML* PlanDocument = nullptr;
    std::int32_t DaysLeft = 0;
    std::unique_ptr<TYearCalendarSelector> YearCalendar;
    // The last FormShow could not lay the plan out (a day-list entry that is
    // not a number, or a year outside the plan years); it has said so under "Błąd"
    // and the window closes without touching the plan.
    bool LayoutFailed = false;

    void FormCreate();
    void FormShow();
    void FormKeyPress(char& Key);
    void FormDestroy();
    void SBZapiszClick();
    void SBAnulujClick();
    void SBNiezmienialneClick();
    void CalendarDayChanged(bool Ticked);

    // Added around the designed window.
    // Shift ranges: the count of days left changes once per range.
    void CalendarDaysChanged(int Change);
    // The client size the window opens at on a screen whose available area
    // is `available` (in Qt's device-independent pixels), with a window frame
    // of `frame`: at least the designed size, wide and high enough for the
    // whole year where the screen allows, never larger than the screen.
    // The hints under the year ask `hintsHeight` more.
    static QSize OpeningSize(const QSize& available, const QSize& frame, int hintsHeight = 0);

    // The calendar's context menu and its shortcuts: the employee's year on
    // one A4 page through the print dialog, and the chosen days as an
    // iCalendar file (TPlanPrint). Both take what the calendar shows, saved
    // or not.
    QAction* PrintAction = nullptr;
    QAction* ExportAction = nullptr;
    // The same two within reach in the bottom strip, left of the designed buttons.
    QToolButton* SBDrukuj = nullptr;
    QToolButton* SBEksport = nullptr;
    void PrintPlan();
    void ExportPlan();

    // Undo and redo of ticks and marks, one step per click, key or Shift
    // range, the count of days left following; Ctrl+S saves as "Zapisz
    // zmiany" does.
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    QAction* SaveAction = nullptr;
    void Undo();
    void Redo();
    // The calendar differs from the plan as shown: a tick or a mark is not kept.
    bool HasChanges() const;
    // The unsaved changes as periods in words, "" without any.
    QString ChangesText() const;
    // Next to the figures: the unsaved changes.
    QLabel* labelChanges = nullptr;
    // The unsaved changes counted, "dodane: 5 dni, usunięte: 1 dzień".
    QString ChangesSummary() const;
    // Asked when "Anuluj zmiany", Escape or the close command would throw
    // changes away.
    enum class TCloseAnswer { Save, Discard, Back };
    TCloseAnswer AskBeforeClosing();

    // The team's load found beside the plan; set before each show with
    // PlanDocument, never owned; nullptr as no file. Shown only where its
    // state is Shown; otherwise the panel says why in one quiet line.
    const TTeamLoadView* TeamLoad = nullptr;
    // Between the year and the hints: the legend of the team's marks or why
    // they are not shown, and the note left by ticking a full day.
    TTeamLoadPanel* panelTeamLoad = nullptr;
    // The team's colleagues away on the day are at or over its limit.
    bool TeamFull(unsigned month, unsigned day) const;
    // The days ticked since the show on which the team is full, in words; "" without any.
    QString FullDaysText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab: the calendar (one stop, at its current day), then the three buttons.
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePlanMenu();
    // The plan as shown: as loaded, with the calendar's days and count.
    TPlanYear ShownYear() const;
    QString PlanFileName() const;
    void SetMarkingMode(bool on);
    void ShowDaysLeft();
    void ShowLabourCodeHints();
    bool HintsPending = false;
    void FitToScreen();
    void FitPanel3();
    bool Placed = false;
    void FailLayout(const QString& message);
    // The plan's year as the last FormShow laid it out.
    TPlanYear Loaded;

    // The calendar's days at the show, and the steps taken since.
    TDaysHistory History;
    void CreateEditActions();
    void DaysEdited();
    void TakeStep(const TDaysHistory::TStep* step);
    void ShowChanges();
    void PlaceChanges();
    void PlaceReachButtons();
    QString ChangesShown;  // labelChanges' whole text
    QString ChangesShort;  // the counts, where the whole text does not fit
    // The limit check and the day lists rebuilt, as "Zapisz zmiany" does;
    // false when the window must stay open.
    bool KeepChanges();
    // "Zapisz zmiany" has decided what the close keeps.
    bool CloseDecided = false;

    void ShowTeamLoad();
    // TeamLoad while this window shows it; none otherwise.
    const TTeamLoadView* ShownTeam = nullptr;
    // The days newly chosen between two states on which the team is full, in words.
    QString FullDaysBetween(const TYearDayStates& from, const TYearDayStates& to) const;
    QString PlainChangesText() const;
};

extern TfEditSingleCalendar* fEditSingleCalendar;
