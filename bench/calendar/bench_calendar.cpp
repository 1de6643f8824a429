// The year calendar beside what a Qt programmer would use instead, twelve
// stock QCalendarWidgets in one window, on the offscreen platform:
//   Show:  give a year of day states, show it, and paint it completely;
//   Click: one click on a day, through to the finished repaint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>

#include <memory>
#include <vector>

#include "CalendarHost.h"
#include "UTCalendarSelector.h"

namespace {

// Feeds the same 2009 plan to the year calendar and to the stock calendars and times how long each
// takes to get it on screen. Each benchmark builds its window before the loop and calls
// PaintPending inside the timed part, so the figure covers the painting itself and not just the
// requests for it. PaintCounter and the change counters are compared with the number of iterations
// after the loop, which turns a run that skipped work into an error instead of a fast result.
constexpr int PlanYear = 2009;

// A plan of the usual kind: holidays that cannot be chosen, a few weeks of
// vacation, some of them unchangeable.
TYearDayStates PlanDays()
{
    TYearDayStates days{};
    // Both indexes start at 1 and row 0 and column 0 keep their zero values. Every month gets 31
    // entries, even February; SetYearData of the stock window stops at the real length.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) days[m][d] = {std::uint8_t(d), true, false, false};
    // The first element spells out std::pair to fix the list's type; the other braces convert to
    // it.
    for (const auto& [m, d] : {std::pair{1, 1},
                               {1, 6},
                               {4, 13},
                               {5, 1},
                               {5, 3},
                               {6, 11},
                               {8, 15},
                               {11, 1},
                               {11, 11},
                               {12, 25},
                               {12, 26}})
        days[m][d].Selectable = false;
    // Two weeks from Monday to Friday, leaving out the weekend of 25 and 26 July. The second week
    // is made unchangeable below, so both looks of a chosen day occur.
    for (const int d : {20, 21, 22, 23, 24, 27, 28, 29, 30, 31}) days[7][d].Selected = true;
    for (const int d : {2, 3, 4, 5}) days[1][d].Selected = true;
    for (const int d : {27, 28, 29, 30, 31}) days[7][d].Unchangeable = true;
    return days;
}

// Paints everything that is due. The update requests of widgets just shown
// are posted events, which processEvents alone may leave for later.
void PaintPending()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Counts the paint events of a widget, to make sure a run painted what it claims.
class PaintCounter : public QObject {
public:
    // Counting starts here, so paints before the counter was made are left out. Qt drops the
    // filter when the counter is destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++Paints;
        // False lets the event go on to the widget, which still has to paint.
        return false;
    }
};

// Members are destroyed in reverse order, so Year goes before the Window that its host was made
// for.
struct YearCalendarWindow {
    QWidget Window;
    QFrame* Host;
    std::unique_ptr<TYearCalendarSelector> Year;
    int Changes = 0;

    YearCalendarWindow()
    {
        Host = MakeCalendarHost(&Window);
        Year = std::make_unique<TYearCalendarSelector>(Host);
        // Capturing this is sound because the QWidget member keeps the struct from being copied or
        // moved.
        Year->OnDayChange = [this](bool) { ++Changes; };
        Window.show();
    }
};

struct StockCalendarWindow {
    QWidget Window;
    std::vector<QCalendarWidget*> Months;

    StockCalendarWindow()
    {
        Window.setFont(ArialFont(11));
        auto* grid = new QGridLayout(&Window);
        for (int m = 1; m <= 12; ++m) {
            // The window is the parent and deletes the calendars; Months only points to them.
            auto* calendar = new QCalendarWidget(&Window);
            calendar->setFirstDayOfWeek(Qt::Monday);
            calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            calendar->setNavigationBarVisible(false);
            // Three rows of four: June, m = 6, lands in row 1, column 1.
            grid->addWidget(calendar, (m - 1) / 4, (m - 1) % 4);
            Months.push_back(calendar);
        }
        Window.show();
    }

    // The same day states as date formats: chosen, unchangeable, free.
    void SetYearData(const TYearDayStates& days)
    {
        QTextCharFormat chosen;
        chosen.setBackground(ToQColor(65535));
        chosen.setFontWeight(QFont::Bold);
        // Starts as a copy of chosen, so it stays bold and differs in the background alone.
        QTextCharFormat pinned = chosen;
        pinned.setBackground(ToQColor(6344816));
        QTextCharFormat free;
        free.setForeground(Qt::gray);
        for (int m = 1; m <= 12; ++m) {
            QCalendarWidget* calendar = Months[std::size_t(m - 1)];
            // A null date clears all date formats, so nothing is left from the previous call on
            // the same calendar.
            calendar->setDateTextFormat(QDate(), QTextCharFormat());
            calendar->setCurrentPage(PlanYear, m);
            const int length = TMonthModel::DaysInMonth(m, PlanYear);
            for (int d = 1; d <= length; ++d) {
                const TDayState& s = days[m][d];
                // Tested first, so a day that cannot be chosen is shown as free even if it is also
                // marked as selected.
                if (!s.Selectable)
                    calendar->setDateTextFormat(QDate(PlanYear, m, d), free);
                else if (s.Selected)
                    calendar->setDateTextFormat(QDate(PlanYear, m, d), s.Unchangeable ? pinned : chosen);
            }
        }
    }
};

void BM_YearCalendar_Show(benchmark::State& state)
{
    YearCalendarWindow w;
    const TYearDayStates days = PlanDays();
    // The selector's Months is indexed by month number, so 12 is December; the stock window's
    // vector starts at 0 and needs 11.
    const PaintCounter december(w.Year->Months[12]->Grid);
    for (auto _ : state) {
        // Hiding, and the events it causes, must be over before the clock resumes; otherwise they
        // would count towards the next show.
        state.PauseTiming();
        w.Year->HideYear();
        PaintPending();
        state.ResumeTiming();
        w.Year->SetYearData(PlanYear, days);
        w.Year->ShowYear(false);
        PaintPending();
    }
    // Extra paints are allowed, since one show may cause several; fewer than one per iteration
    // means that some show was not painted.
    if (december.Paints < int(state.iterations())) state.SkipWithError("the year was not painted");
}

void BM_StockCalendars_Show(benchmark::State& state)
{
    StockCalendarWindow w;
    const TYearDayStates days = PlanDays();
    // A table view paints its cells on its viewport, so the filter has to sit there and not on the
    // view.
    const PaintCounter december(w.Months[11]->findChild<QTableView*>()->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        for (QCalendarWidget* c : w.Months) c->hide();
        PaintPending();
        state.ResumeTiming();
        w.SetYearData(days);
        for (QCalendarWidget* c : w.Months) c->show();
        PaintPending();
    }
    if (december.Paints < int(state.iterations())) state.SkipWithError("the year was not painted");
}

void BM_YearCalendar_Click(benchmark::State& state)
{
    YearCalendarWindow w;
    w.Year->SetYearData(PlanYear, PlanDays());
    w.Year->ShowYear(false);
    PaintPending();
    const TCalendarSelector& june = *w.Year->Months[6];
    auto* box = qobject_cast<QCheckBox*>(FindComponent(june.HostPanel, june.DayControlName(u'c', 2, 3)));
    // Made after the first full paint, so only repaints that follow clicks are counted.
    const PaintCounter grid(june.Grid);
    for (auto _ : state) {
        QTest::mouseClick(box, Qt::LeftButton);
        PaintPending();
    }
    // Changes must match exactly, one report per click, while the paint check below only sets a
    // minimum.
    if (w.Changes != int(state.iterations())) state.SkipWithError("a click was not reported");
    if (grid.Paints < int(state.iterations())) state.SkipWithError("a click was not painted");
}

void BM_StockCalendars_Click(benchmark::State& state)
{
    StockCalendarWindow w;
    w.SetYearData(PlanDays());
    PaintPending();
    auto* view = w.Months[5]->findChild<QTableView*>();
    // Two days of the same week, clicked in turn so that every click changes the selection.
    const QPoint days[] = {view->visualRect(view->model()->index(3, 2)).center(),
                           view->visualRect(view->model()->index(3, 3)).center()};
    int changes = 0;
    QObject::connect(w.Months[5], &QCalendarWidget::selectionChanged, [&changes] { ++changes; });
    const PaintCounter painted(view->viewport());
    int i = 0;
    for (auto _ : state) {
        // The positions are relative to the viewport, which is therefore the widget to click. Even
        // i takes the first day and odd i the second.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, days[i++ % 2]);
        PaintPending();
    }
    if (changes != int(state.iterations())) state.SkipWithError("a click did not change the selection");
    if (painted.Paints < int(state.iterations())) state.SkipWithError("a click was not painted");
}

}  // namespace

BENCHMARK(BM_YearCalendar_Show)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockCalendars_Show)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearCalendar_Click)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockCalendars_Click)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before the QApplication, which chooses its platform when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have each removed the arguments they know, so anything left is a
    // mistake and ends the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
