// The editing window on the screens of usual office laptops, run once per
// screen (see CMakeLists.txt): the whole year, the figures, the hints and
// every button visible without scrolling and inside the screen.

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "UWorkingWithSimpleXml.h"
#include "UiTestKit.h"
#include "uLabourCodePanel.h"
#include "uStartUp.h"

namespace {

// A plan with as many hint lines as a plan gets: no weekend among its free
// days, carried-over days short, Saturday holidays and bridge days ahead; a
// long name.
std::unique_ptr<TWorkingWithSingleXML> CrowdedPlan()
{
    auto plan = std::make_unique<TWorkingWithSingleXML>();
    plan->PlanData.IdYear = 2027;
    plan->PlanData.FreeDays = {"20270101", "20270106", "20270329", "20270503", "20270527", "20271101",
                               "20271111", "20271224"};
    plan->EmployeeData.Name = "Ma\xb3gorzata";  // code page 1250
    plan->EmployeeData.Surname = "W\xf3jcik-" "\xaf" "elazowska";
    plan->EmployeeData.IdEmployee = "PL-0427";
    plan->EmployeeData.ThisYearDays = 26;
    plan->EmployeeData.LastYearDays = 12;
    plan->EmployeeData.SelectedDays = {"20271004", "20271005"};
    return plan;
}

QRect GlobalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

}  // namespace

class EditorScreensTest : public QObject {
    Q_OBJECT

private slots:
    void theWholeYearAndItsButtonsFitTheScreen()
    {
        // The screen this run was given, in device-independent pixels.
        const QString expected = qEnvironmentVariable("WAKANTO_LOGICAL_SCREEN");
        if (expected.isEmpty()) QSKIP("run with a screen (WAKANTO_LOGICAL_SCREEN) as CTest does");
        CreateForms();
        auto plan = CrowdedPlan();
        TfEditSingleCalendar* editor = fEditSingleCalendar;
        editor->Today = [] { return std::chrono::year{2027} / 1 / 1; };
        editor->PlanDocument = plan.get();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor, WaitDeadline));
        const QRect screen = editor->screen()->availableGeometry();
        QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), expected);
        QVERIFY2(screen.contains(editor->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2").arg(editor->width()).arg(editor->height())));
        // Many changes: the review stays within its strip.
        for (int day = 1; day <= 30; ++day)
            if (QCheckBox* box = DayBox(6, day)) box->click();
        QCoreApplication::processEvents();

        // No scrolling: every day of the year is within the visible part of the calendar.
        QVERIFY(!editor->ScrollBox1->verticalScrollBar()->isVisible());
        QVERIFY(!editor->ScrollBox1->horizontalScrollBar()->isVisible());
        const QRect visible = GlobalRect(editor->ScrollBox1->viewport());
        int boxes = 0;
        for (int month = 1; month <= 12; ++month) {
            QVERIFY(visible.contains(GlobalRect(editor->YearCalendar->MonthPanels[month])));
            for (int day = 1; day <= 31; ++day)
                if (QCheckBox* box = DayBox(month, day); box && box->isVisible()) {
                    QVERIFY2(visible.contains(GlobalRect(box)) && screen.contains(GlobalRect(box)),
                             qPrintable(box->objectName()));
                    ++boxes;
                }
        }
        QVERIFY(boxes > 300);

        // The figures, the hints and every button, whole and inside the screen.
        const QRect window = GlobalRect(editor);
        QList<QWidget*> shown = {editor->labelLeft,  editor->labelSummary, editor->labelChanges,
                                 editor->SBNiezmienialne, editor->SBZapisz, editor->SBAnuluj,
                                 editor->SBDrukuj, editor->SBEksport, editor->StaticText1, editor->StaticText2};
        QVERIFY(editor->panelLabourCode->Lines().size() >= 6);
        for (QWidget* line : editor->panelLabourCode->Lines()) {
            QVERIFY(line->width() >= line->sizeHint().width());  // never cut
            shown << line;
        }
        for (QWidget* widget : shown) {
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
            QVERIFY2(window.contains(GlobalRect(widget)) && screen.contains(GlobalRect(widget)),
                     qPrintable(widget->objectName()));
        }
        // The review of changes is never cut short with "…".
        QLabel* changes = editor->labelChanges;
        QVERIFY2(!changes->text().endsWith(u'…'), qPrintable(changes->text()));
        QVERIFY(changes->heightForWidth(changes->width()) <= changes->height());
        QVERIFY(changes->geometry().left() > editor->labelEmployee->geometry().right());
        QVERIFY(changes->geometry().right() < editor->Panel8->geometry().left());
        Application.ModalAnswers.push_front([](QDialog& form) { form.close(); });
        FreeForms();
    }
};

QTEST_MAIN(EditorScreensTest)
#include "tst_editorScreens.moc"
