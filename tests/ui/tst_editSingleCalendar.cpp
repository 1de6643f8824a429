// The schedule editing window on a plan document in memory: the counts, the
// limit, the marking mode and the day lists written back.

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "UWorkingWithSimpleXml.h"
#include "UiTestKit.h"
#include "uStartUp.h"

namespace {

using TCodes = std::vector<std::string>;

const QString LimitMessage =
    QStringLiteral("Informacja|Wybrano więcej dni urlopu niż przysługujący limit. Popraw grafik.");

QColor ColorOf(const QWidget* widget, QPalette::ColorRole role)
{
    return widget->palette().color(role);
}

} // namespace

class EditSingleCalendarTest : public QObject {
    Q_OBJECT

    TDialogScript Script;
    std::unique_ptr<TWorkingWithSingleXML> Plan;
    TfEditSingleCalendar* Editor = nullptr;

    // Shows the window on a plan with 20 days due, 6 carried over.
    void Show(const TCodes& selected, const TCodes& unchangeable = {}, bool checkRange = true)
    {
        Plan = std::make_unique<TWorkingWithSingleXML>();
        Plan->PlanData.IdYear = 2009;
        Plan->PlanData.CheckRange = checkRange;
        Plan->PlanData.FreeDays = {"20090101", "20090413"};
        Plan->EmployeeData.Name = "Anna";
        Plan->EmployeeData.Surname = "Nowak";
        Plan->EmployeeData.IdEmployee = "A-7";
        Plan->EmployeeData.ThisYearDays = 20;
        Plan->EmployeeData.LastYearDays = 6;
        Plan->EmployeeData.SelectedDays = selected;
        Plan->EmployeeData.UnchangeableDays = unchangeable;
        Editor->PlanDocument = Plan.get();
        Editor->show();
    }

    QString Left() const { return Editor->labelLeft->text(); }
    bool LeftIsRed() const { return ColorOf(Editor->labelLeft, QPalette::WindowText) == QColor(255, 0, 0); }

    // Ticks the weekdays of September from the 1st until `count` boxes changed.
    void TickSeptember(int count)
    {
        for (int day = 1; count > 0; ++day)
            if (QCheckBox* box = DayBox(9, day); box && !box->isChecked()) {
                box->click();
                --count;
            }
    }

private slots:
    void init()
    {
        Script = {};
        CreateForms();
        Editor = fEditSingleCalendar;
        MarkingUnchangeable = false;
        Script.NoMore();  // no test here expects a dialog unless it says so
    }

    void cleanup()
    {
        for (const QString& seen : std::as_const(Script.Log)) QVERIFY2(!seen.startsWith("unexpected"), qPrintable(seen));
        Application.ModalAnswers.clear();
        FreeForms();
        Plan.reset();
    }

    void showsThePlanNumbersAndCountsTicks()
    {
        Show({"20090706", "20090707", "20090708", "20090709"});
        QCOMPARE(Editor->yearName->text(), QStringLiteral("2009"));
        QCOMPARE(Editor->labelEmployee->text(), QStringLiteral("Anna Nowak (A-7)"));
        QCOMPARE(Editor->labelThisYear->text(), QStringLiteral("20"));
        QCOMPARE(Editor->labelLastYear->text(), QStringLiteral("6"));
        QCOMPARE(Editor->labelSummary->text(), QStringLiteral("26"));
        QCOMPARE(Left(), QStringLiteral("22"));
        QVERIFY(DayBox(7, 6)->isChecked());
        QCOMPARE(DayBox(4, 13), nullptr);  // a free day has no box

        DayBox(7, 10)->click();
        QCOMPARE(Left(), QStringLiteral("21"));
        DayBox(7, 10)->click();
        QCOMPARE(Left(), QStringLiteral("22"));
        QCOMPARE(Editor->DaysLeft, 22);
    }

    void daysLeftTurnsRedBelowZero()
    {
        Show({});
        TickSeptember(26);
        QCOMPARE(Left(), QStringLiteral("0"));
        QVERIFY(!LeftIsRed());
        TickSeptember(1);
        QCOMPARE(Left(), QStringLiteral("-1"));
        QVERIFY(LeftIsRed());
        DayBox(9, 1)->click();
        QCOMPARE(Left(), QStringLiteral("0"));
        QCOMPARE(ColorOf(Editor->labelLeft, QPalette::WindowText), ColorOf(Editor->labelSummary, QPalette::WindowText));
    }

    void everyLoadedChoiceCountsWhenShown()
    {
        // A repeat, a free day and 31 April count as well: 26 - 4.
        Show({"20090706", "20090706", "20090413", "20090431"});
        QCOMPARE(Left(), QStringLiteral("22"));
        QVERIFY(LeftIsRed() == false);
    }

    void theLimitAtSave_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("checkRange");
        QTest::addColumn<bool>("saved");
        QTest::newRow("0 left") << 26 << true << true;
        QTest::newRow("-1 left, limit checked") << 27 << true << false;
        QTest::newRow("-1 left, no limit") << 27 << false << true;
    }

    void theLimitAtSave()
    {
        QFETCH(int, ticks);
        QFETCH(bool, checkRange);
        QFETCH(bool, saved);
        Show({"20090706"}, {}, checkRange);
        DayBox(7, 6)->click();  // unticked: 26 left
        TickSeptember(ticks);
        Application.ModalAnswers.clear();
        Script.Close();
        Script.NoMore();
        Editor->SBZapisz->click();
        QCOMPARE(Editor->isVisible(), !saved);
        QCOMPARE(Script.Log, saved ? QStringList() : QStringList({LimitMessage}));
        QCOMPARE(Editor->DaysLeft, 26 - ticks);
        QCOMPARE(Plan->EmployeeData.SelectedDays.size(), saved ? std::size_t(ticks) : std::size_t(1));
        if (!saved) {
            // After unticking one day the same window saves.
            DayBox(9, 1)->click();
            Editor->SBZapisz->click();
            QVERIFY(!Editor->isVisible());
            QCOMPARE(Plan->EmployeeData.SelectedDays.size(), std::size_t(ticks - 1));
        }
    }

    void saveRebuildsTheListsInCalendarOrder()
    {
        // Out of order, repeated, a free day, 31 April, a day of the year before.
        Show({"20090709", "20090706", "20090706", "20090413", "20090431", "20081224"},
             {"20090709", "20091111"});
        DayBox(7, 10)->click();
        Editor->SBZapisz->click();
        QVERIFY(!Editor->isVisible());
        QCOMPARE(Plan->EmployeeData.SelectedDays,
                 TCodes({"20090413", "20090431", "20090706", "20090709", "20090710", "20091224"}));
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090709", "20091111"}));
        QCOMPARE(Plan->PlanData.FreeDays, TCodes({"20090101", "20090413"}));
    }

    void markingModeMarksWithoutChoosing()
    {
        Show({"20090706"});
        const QColor normal = ToQColor(15782080);
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), normal);
        QCOMPARE(Editor->SBNiezmienialne->text(), QStringLiteral("&Włącz tryb oznaczania niezmienialnych dni urlopu"));

        Editor->SBNiezmienialne->click();
        QVERIFY(MarkingUnchangeable);
        QCOMPARE(Editor->SBNiezmienialne->text(), QStringLiteral("&Wyłącz tryb oznaczania niezmienialnych dni urlopu"));
        QCOMPARE(Editor->SBNiezmienialne->icon().cacheKey(), Editor->SBAnuluj->icon().cacheKey());
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), ToQColor(11468738));
        DayBox(7, 6)->click();   // chosen: now also unchangeable
        DayBox(7, 20)->click();  // not chosen: unchangeable only
        QCOMPARE(Left(), QStringLiteral("25"));
        QVERIFY(DayBox(7, 6)->isChecked());
        QVERIFY(!DayBox(7, 20)->isChecked());

        Editor->SBNiezmienialne->click();
        QVERIFY(!MarkingUnchangeable);
        QCOMPARE(Editor->SBNiezmienialne->text(), QStringLiteral("&Włącz tryb oznaczania niezmienialnych dni urlopu"));
        QCOMPARE(Editor->SBNiezmienialne->icon().cacheKey(), Editor->SBZapisz->icon().cacheKey());
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), normal);
        // The designed hint, shown without its stray "&".
        QCOMPARE(Editor->SBNiezmienialne->toolTip(),
                 QStringLiteral("Włącz tryb oznaczania dni urlopu, które nie powinny być zmieniane"));

        Editor->SBZapisz->click();
        QCOMPARE(Plan->EmployeeData.SelectedDays, TCodes({"20090706"}));
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090706", "20090720"}));
    }

    void untickingAnUnchangeableDayKeepsItsMark()
    {
        Show({"20090706"}, {"20090706"});
        DayBox(7, 6)->click();
        QCOMPARE(Left(), QStringLiteral("26"));
        Editor->SBZapisz->click();
        QVERIFY(Plan->EmployeeData.SelectedDays.empty());
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090706"}));
    }

    void escLeavesTheListsAndTheNextShowStartsInNormalMode()
    {
        const TCodes selected = {"20090709", "20090706", "20090706"};
        Show(selected, {"20090801"});
        Editor->SBNiezmienialne->click();
        DayBox(7, 20)->click();
        QTest::keyClick(DayBox(7, 21), Qt::Key_Escape);
        QVERIFY(!Editor->isVisible());
        QCOMPARE(Plan->EmployeeData.SelectedDays, selected);
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090801"}));
        QVERIFY(MarkingUnchangeable);  // closing does not change the mode

        Editor->show();
        QVERIFY(!MarkingUnchangeable);
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), ToQColor(15782080));
        QCOMPARE(Left(), QStringLiteral("23"));
    }

    void designedWindow()
    {
        Show({});
        QCOMPARE(Editor->windowTitle(), QStringLiteral("Edycja grafiku urlopowego"));
        QCOMPARE(Editor->SBZapisz->text(), QStringLiteral("&Zapisz zmiany"));
        QCOMPARE(Editor->SBAnuluj->text(), QStringLiteral("&Anuluj zmiany"));
        QCOMPARE(Editor->StaticText1->text(), QStringLiteral("Dni niezmienialne"));
        QCOMPARE(ColorOf(Editor->StaticText1, QPalette::Window), ToQColor(6344816));
        QCOMPARE(Editor->StaticText2->text(), QStringLiteral("Dni urlopu"));
        QCOMPARE(ColorOf(Editor->StaticText2, QPalette::Window), ToQColor(65535));
        QCOMPARE(Editor->panelCalendar->geometry(), QRect(-5, 3, 1185, 529));
        QCOMPARE(Editor->labelEmployee->textFormat(), Qt::PlainText);
    }

    void alternativeKeysClickTheButtons()
    {
        Show({});
        QVERIFY(QTest::qWaitForWindowActive(Editor));
        // A button's accelerator clicks it after a short press animation.
        QTest::keyClick(Editor, Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(MarkingUnchangeable);
        QTest::keyClick(Editor, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(!Editor->isVisible());
    }
};

QTEST_MAIN(EditSingleCalendarTest)
#include "tst_editSingleCalendar.moc"
