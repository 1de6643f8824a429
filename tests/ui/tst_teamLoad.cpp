// The team's load in the editing window, from views made here: the marks and
// what each day says, the employee's own days left out, the note on ticking a
// full day, and the quiet line of a file that is not shown.

#include <QAccessible>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "UWorkingWithSimpleXml.h"
#include "UiTestKit.h"
#include "uStartUp.h"
#include "uTeamLoad.h"
#include "uTeamLoadPanel.h"

namespace {

// Day of the year of a date of 2027, 1 January being 0.
std::size_t Day(int month, int day)
{
    return std::size_t(QDate(2027, month, day).dayOfYear() - 1);
}

// A file of a team of nine, made on 12 March 2027 at noon (UTC): in July, 5th
// two away, 6th three (the limit), 7th three of whom the employee himself,
// 8th five; the employee's own day as counted is 7 July.
TTeamLoadView ShownView(std::optional<std::uint32_t> limit = 3)
{
    TTeamLoadView view;
    view.State = TTeamLoadState::Shown;
    view.Load.Year = 2027;
    view.Load.MadeAt = 1804852800;  // 2027-03-12 12:00 UTC
    view.Load.TeamSize = 9;
    view.Load.MaxAway = limit;
    view.Load.Away.assign(365, 0);
    view.Load.Away[Day(7, 5)] = 2;
    view.Load.Away[Day(7, 6)] = 3;
    view.Load.Away[Day(7, 7)] = 3;
    view.Load.Away[Day(7, 8)] = 5;
    view.Own.assign(365, false);
    view.Own[Day(7, 7)] = true;
    return view;
}

QString Described(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

}  // namespace

class TeamLoadTest : public QObject {
    Q_OBJECT

    TDialogScript Script;
    std::unique_ptr<TWorkingWithSingleXML> Plan;
    TTeamLoadView View;
    TfEditSingleCalendar* Editor = nullptr;

    // A plan of 2027 with its weekends free, 26 days due; 7 July chosen.
    void Show(const TTeamLoadView* view)
    {
        Plan = std::make_unique<TWorkingWithSingleXML>();
        Plan->PlanData.IdYear = 2027;
        for (QDate day(2027, 1, 1); day.year() == 2027; day = day.addDays(1))
            if (day.dayOfWeek() >= 6) Plan->PlanData.FreeDays.push_back(day.toString(u"yyyyMMdd").toStdString());
        Plan->EmployeeData.ThisYearDays = 26;
        Plan->EmployeeData.SelectedDays = {"20270707"};
        Editor->PlanDocument = Plan.get();
        Editor->TeamLoad = view;
        Editor->show();
    }

    // The grid's own paint of a day's cell, without the label and box over it.
    static QImage Cell(int month, int day)
    {
        int column = 0, row = 0;
        if (!DayCell(month, day, column, row)) return {};
        TDrawGrid& grid = *fEditSingleCalendar->YearCalendar->Months[month]->Grid;
        return grid.grab(grid.CellRect(column, row)).toImage();
    }
    // The dark pixels of each column of a cell's top margin, left to right.
    static QString MarkColumns(const QImage& cell)
    {
        QString columns;
        for (int x = 0; x < 40; ++x) {
            bool dark = false;
            for (int y = 0; y < 5; ++y) dark = dark || qGray(cell.pixel(x, y)) < 128;
            columns += dark ? u'#' : u'.';
        }
        return columns;
    }
    static bool Reddish(const QImage& cell)
    {
        for (int x = 0; x < 40; ++x)
            for (int y = 1; y < 5; ++y) {
                const QColor c = cell.pixelColor(x, y);
                if (c.red() > 120 && c.green() < 100 && c.blue() < 100) return true;
            }
        return false;
    }

private slots:
    void init()
    {
        Script = {};
        CreateForms();
        Editor = fEditSingleCalendar;
        Editor->Today = [] { return std::chrono::year{2027} / 1 / 1; };
        Editor->YearCalendar->CurrentDate = [] { return QDate(2027, 1, 4); };
        MarkingUnchangeable = false;
        Script.NoMore();  // the team never asks anything
    }

    void cleanup()
    {
        for (const QString& seen : std::as_const(Script.Log)) QVERIFY2(!seen.startsWith("unexpected"), qPrintable(seen));
        Application.ModalAnswers.clear();
        FreeForms();
        Plan.reset();
    }

    // Each working day says and shows how many colleagues are away: his own
    // day as counted is left out, his ticks add nothing, and a full day is
    // drawn in a shape of its own.
    void daysShowTheColleaguesAway()
    {
        View = ShownView();
        Show(&View);
        const QString date = QStringLiteral("poniedziałek, 5 lipca 2027");
        QCOMPARE(Described(DayBox(7, 5)), QStringLiteral("Nieobecni w zespole: 2 z 9; limit 3"));
        QCOMPARE(DayBox(7, 5)->toolTip(), date + QStringLiteral("\nNieobecni w zespole: 2 z 9; limit 3"));
        QCOMPARE(Described(DayBox(7, 6)), QStringLiteral("Nieobecni w zespole: 3 z 9; limit 3"));
        QCOMPARE(Described(DayBox(7, 7)), QStringLiteral("dzień urlopu. Nieobecni w zespole: 2 z 9; limit 3"));
        QCOMPARE(Described(DayBox(7, 8)), QStringLiteral("Nieobecni w zespole: 5 z 9; limit 3"));
        QCOMPARE(Described(DayBox(7, 9)), QStringLiteral("Nieobecni w zespole: 0 z 9; limit 3"));
        // A free day has no colleagues to count and no mark.
        QCOMPARE(DayBox(7, 11), nullptr);
        QCOMPARE(Described(DayLabel(7, 11)), QStringLiteral("dzień wolny"));

        // Two blocks on the 5th (5 pixels each, 6 apart: three fill the strip),
        // nothing on the 9th, a red zigzag over the whole margin on the full days.
        QCOMPARE(MarkColumns(Cell(7, 5)), QStringLiteral("...#####.#####") + QString(26, u'.'));
        QCOMPARE(MarkColumns(Cell(7, 9)), QString(40, u'.'));
        QCOMPARE(MarkColumns(Cell(7, 7)), MarkColumns(Cell(7, 5)));
        for (int day : {6, 8}) {
            const QImage cell = Cell(7, day);
            QVERIFY(Reddish(cell));
            QVERIFY2(MarkColumns(cell).count(u'#') > 20, qPrintable(MarkColumns(cell)));
        }
        QVERIFY(!Reddish(Cell(7, 5)));
        // The chosen day keeps its colour round the mark.
        QCOMPARE(Cell(7, 7).pixelColor(1, 12), ToQColor(TCalendarPalette::Selected));

        // Ticking a day adds nothing to the colleagues.
        DayBox(7, 5)->click();
        QVERIFY(DayBox(7, 5)->isChecked());
        QCOMPARE(Described(DayBox(7, 5)), QStringLiteral("dzień urlopu. Nieobecni w zespole: 2 z 9; limit 3"));
        QCOMPARE(MarkColumns(Cell(7, 5)), QStringLiteral("...#####.#####") + QString(26, u'.'));

        // The legend names the file's date and the team.
        QVERIFY(Editor->panelTeamLoad->isVisible());
        QVERIFY2(Editor->panelTeamLoad->Line->text().startsWith(QStringLiteral("Obciążenie zespołu z 12.03.2027")),
                 qPrintable(Editor->panelTeamLoad->Line->text()));
        QVERIFY(Editor->panelTeamLoad->Line->text().contains(QStringLiteral("limit: 3")));
        QVERIFY(!Editor->panelTeamLoad->Line->text().contains(QStringLiteral("o jeden")));
        QVERIFY(Editor->panelTeamLoad->SampleFull->isVisible());
    }

    void withoutALimitNoDayIsFull()
    {
        View = ShownView(std::nullopt);
        Show(&View);
        QCOMPARE(Described(DayBox(7, 8)), QStringLiteral("Nieobecni w zespole: 5 z 9"));
        QVERIFY(!Reddish(Cell(7, 8)));
        QCOMPARE(MarkColumns(Cell(7, 8)).count(u'#'), 5 * 3);
        QVERIFY(!Editor->panelTeamLoad->SampleFull->isVisible());
        DayBox(7, 8)->click();
        QVERIFY(Editor->panelTeamLoad->Note->text().isEmpty());
    }

    // A limit of none away: every working day is full, even with nobody away.
    void aLimitOfZeroFillsEveryDay()
    {
        View = ShownView(0);
        Show(&View);
        QCOMPARE(Described(DayBox(7, 9)), QStringLiteral("Nieobecni w zespole: 0 z 9; limit 0"));
        QVERIFY(Reddish(Cell(7, 9)));
        DayBox(7, 9)->click();
        QVERIFY(Editor->panelTeamLoad->Note->text().startsWith(QStringLiteral("Uwaga: 9 lipca")));
    }

    // Own days taken from the plan as loaded: the window says the figures
    // may be one off.
    void guessedOwnDaysAreSaid()
    {
        View = ShownView();
        View.OwnGuessed = true;
        Show(&View);
        QVERIFY(Editor->panelTeamLoad->Line->text().contains(QStringLiteral("mogą się różnić o jeden")));
    }

    // Ticking a full day leaves a note and keeps the tick; the change review
    // and the closing question name the day.
    void tickingAFullDayLeavesANote()
    {
        View = ShownView();
        Show(&View);
        // The note has its line from the start: the year does not move.
        const int height = Editor->panelTeamLoad->heightForWidth(Editor->width());
        const QRect year = Editor->ScrollBox1->geometry();
        DayBox(7, 6)->click();
        QVERIFY(DayBox(7, 6)->isChecked());
        QCOMPARE(Editor->panelTeamLoad->heightForWidth(Editor->width()), height);
        QCOMPARE(Editor->ScrollBox1->geometry(), year);
        QCOMPARE(Editor->panelTeamLoad->Note->text(),
                 QStringLiteral("Uwaga: 6 lipca w zespole jest już tylu nieobecnych, ile pozwala limit (3). "
                                "Zaznaczenie pozostaje; decyzja należy do Ciebie."));
        QVERIFY(Editor->panelTeamLoad->Note->isVisible());
        // A day under the limit takes the note away.
        DayBox(7, 9)->click();
        QVERIFY(Editor->panelTeamLoad->Note->text().isEmpty());
        DayBox(7, 8)->click();
        QVERIFY(Editor->panelTeamLoad->Note->text().startsWith(QStringLiteral("Uwaga: 8 lipca")));
        QCOMPARE(Editor->labelChanges->toolTip(),
                 QStringLiteral("Niezapisane zmiany: dodane: 6 lipca, 8–9 lipca; przy limicie nieobecnych w zespole: "
                                "6 lipca, 8 lipca"));
        Editor->Undo();
        QVERIFY(Editor->panelTeamLoad->Note->text().isEmpty());

        QStringList asked;
        AnswerClosingQuestion(TClosingAnswer::Back, &asked);
        Editor->close();
        QCOMPARE(asked, QStringList{QStringLiteral("Zdecyduj|Grafik ma niezapisane zmiany (dodane: 6 lipca, 9 lipca; przy "
                                                   "limicie nieobecnych w zespole: 6 lipca). Zapisać je przed "
                                                   "zamknięciem okna?")});
        QVERIFY(Editor->isVisible());
    }

    // A file that is not shown leaves no mark and no figure, and says why in
    // one line; no file says nothing at all.
    void filesNotShownSayWhy_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("line");
        QTest::addRow("missing") << int(TTeamLoadState::Missing) << QString();
        QTest::addRow("unreadable") << int(TTeamLoadState::Unreadable)
                                    << QStringLiteral("Pliku obciążenia zespołu zespol-2027.kwgt nie można odczytać — "
                                                      "nie jest pokazywany");
        QTest::addRow("damaged") << int(TTeamLoadState::Damaged)
                                 << QStringLiteral("Plik obciążenia zespołu zespol-2027.kwgt jest uszkodzony — nie "
                                                   "jest pokazywany");
        QTest::addRow("no trusted keys")
            << int(TTeamLoadState::NoTrustedKeys)
            << QStringLiteral("Plik obciążenia zespołu zespol-2027.kwgt nie jest pokazywany: ten komputer nie ma "
                              "zaufanych kluczy, którymi można sprawdzić jego podpis");
        QTest::addRow("untrusted") << int(TTeamLoadState::Untrusted)
                                   << QStringLiteral("Plik obciążenia zespołu zespol-2027.kwgt nie jest podpisany "
                                                     "zaufanym kluczem — nie jest pokazywany");
        QTest::addRow("other year") << int(TTeamLoadState::OtherYear)
                                    << QStringLiteral("Plik obciążenia zespołu zespol-2027.kwgt jest z innego roku (2026) "
                                                      "— nie jest pokazywany");
    }

    void filesNotShownSayWhy()
    {
        QFETCH(int, state);
        QFETCH(QString, line);
        // What a refused file held is never drawn.
        View = ShownView();
        View.State = TTeamLoadState(state);
        View.Load.Year = 2026;
        Show(&View);
        QVERIFY(!Described(DayBox(7, 8)).contains(QStringLiteral("zespole")));
        QVERIFY(!DayBox(7, 8)->toolTip().contains(QStringLiteral("zespole")));
        QCOMPARE(MarkColumns(Cell(7, 8)), QString(40, u'.'));
        QVERIFY(!Editor->YearCalendar->Months[7]->Team);
        QCOMPARE(Editor->panelTeamLoad->Line->text(), line);
        QCOMPARE(Editor->panelTeamLoad->isVisible(), !line.isEmpty());
        QCOMPARE(Editor->panelTeamLoad->heightForWidth(Editor->width()) > 0, !line.isEmpty());
        // Ticking the day the file had full says nothing.
        DayBox(7, 8)->click();
        QVERIFY(Editor->panelTeamLoad->Note->text().isEmpty());
        QVERIFY(!Editor->labelChanges->toolTip().contains(QStringLiteral("zespole")));
    }

    // A view of a year other than the plan's is never laid over it, nor is
    // the last plan's team over the next one.
    void aViewOfAnotherYearOrNoneShowsNothing()
    {
        View = ShownView();
        View.Load.Year = 2026;
        Show(&View);
        QVERIFY(!Editor->YearCalendar->Months[7]->Team);
        QVERIFY(Editor->panelTeamLoad->Line->text().contains(QStringLiteral("z innego roku")));
        Editor->hide();
        View = ShownView();
        Show(&View);
        QVERIFY(Editor->YearCalendar->Months[7]->Team);
        Editor->hide();
        Show(nullptr);
        QVERIFY(!Editor->YearCalendar->Months[7]->Team);
        QVERIFY(Editor->panelTeamLoad->isHidden());
        QVERIFY(!Described(DayBox(7, 8)).contains(QStringLiteral("zespole")));
    }
};

QTEST_MAIN(TeamLoadTest)
#include "tst_teamLoad.moc"
