// The limit decided once: the editing window, `wakanto-plan check` and
// `wakanto-plan show` on the same plans give the same figures and the same
// verdict, at the window's 32-bit edge too. Each case states what all three
// must give, worked out by hand.

#include <QLabel>
#include <QTest>

#include <climits>
#include <memory>

#include "TestPlan.h"
#include "ToolRun.h"
#include "UWorkingWithSimpleXml.h"
#include "UiTestKit.h"
#include "uStartUp.h"

namespace {

// The limit message names by how many days the plan is over.
QString LimitMessage(std::int64_t over)
{
    // The count is 64-bit because a balance of -2147483648 means 2147483648 days over, one more
    // than an int can hold. Only a count of exactly 1 takes "dzień".
    return QStringLiteral("Informacja|Wybrano więcej dni urlopu niż przysługujący limit o %1 %2. Popraw grafik.")
        .arg(over)
        .arg(over == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"));
}

// A Monday to Wednesday of July: working days, none free, none repeated.
const std::vector<std::string> ChosenDays = {"20270705", "20270706", "20270707"};

}  // namespace

// A single data-driven test. QtTest runs init() and cleanup() around each row, so each row starts
// with newly created forms.
class LimitAgreementTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        CreateForms();
        MarkingUnchangeable = false;
    }

    void cleanup()
    {
        // A failed comparison returns from the test at once, so answers still queued are dropped
        // here before they can reach the next row.
        Application.ModalAnswers.clear();
        FreeForms();
    }

    void theWindowCheckAndShowAgree_data()
    {
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("carried");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("checkRange");
        QTest::addColumn<int>("available");  // "Urlopu do wykorzystania łącznie", show's Available
        QTest::addColumn<int>("left");       // "Pozostało", show's Left
        QTest::addColumn<bool>("refused");   // by "Zapisz zmiany"
        QTest::addColumn<QString>("problem");  // check's one problem; none: "no problems found"
        const QString none = QStringLiteral("no problems found");
        QTest::newRow("within the limit") << 20 << 6 << 3 << true << 26 << 23 << false << none;
        // 2 + 1 - 3 = 0: a balance of zero is still within the limit, so the plan is saved.
        QTest::newRow("every day chosen") << 2 << 1 << 3 << true << 3 << 0 << false << none;
        QTest::newRow("one over, limit checked")
            << 1 << 1 << 3 << true << 2 << -1 << true
            << QStringLiteral("3 days chosen, but only 2 due (1 this year + 1 carried over) while the limit check is on");
        // The same figures as the row above, -1 left included, but with the limit off the save
        // goes through and check has nothing to report.
        QTest::newRow("one over, no limit") << 1 << 1 << 3 << false << 2 << -1 << false << none;
        // -5 + 2 = -3 with no day chosen: the balance alone decides, so the save is refused as 3
        // days over.
        QTest::newRow("negative days due") << -5 << 2 << 0 << true << -3 << -3 << true
            << QStringLiteral("0 days chosen, but only -3 due (-5 this year + 2 carried over) while the limit check is on");
        QTest::newRow("32-bit top, nothing over") << INT_MAX << 0 << 0 << true << INT_MAX << INT_MAX << false << none;
        // 2147483647 + 1 wraps to -2147483648. The balance is then negative, so the save is
        // refused.
        QTest::newRow("32-bit edge: one past the top") << INT_MAX << 1 << 0 << true << INT_MIN << INT_MIN << true
            << QStringLiteral("2147483647 this year + 1 carried over, 0 chosen, wrap around in the program's 32-bit "
                              "count: it shows -2147483648 available and -2147483648 left, and refuses to save the "
                              "plan while the limit check is on");
        // The verdicts of the window and of check part here: the save is accepted, yet check still
        // reports the wrap, without the words about refusing.
        QTest::newRow("32-bit edge, no limit") << INT_MAX << 1 << 0 << false << INT_MIN << INT_MIN << false
            << QStringLiteral("2147483647 this year + 1 carried over, 0 chosen, wrap around in the program's 32-bit "
                              "count: it shows -2147483648 available and -2147483648 left");
        // The sum 4294967294 less 2^32 is -2, and the three chosen days take it to -5.
        QTest::newRow("32-bit edge: both at the top") << INT_MAX << INT_MAX << 3 << true << -2 << -5 << true
            << QStringLiteral("2147483647 this year + 2147483647 carried over, 3 chosen, wrap around in the "
                              "program's 32-bit count: it shows -2 available and -5 left, and refuses to save the "
                              "plan while the limit check is on");
        // -2147483648 - 1 wraps up to 2147483647. The balance looks positive, so the window saves
        // although the limit is on, while check reports a problem.
        QTest::newRow("32-bit edge: a choice under the bottom") << INT_MIN << 0 << 1 << true << INT_MIN << INT_MAX
            << false
            << QStringLiteral("-2147483648 this year + 0 carried over, 1 chosen, wrap around in the program's 32-bit "
                              "count: it shows -2147483648 available and 2147483647 left");
    }

    void theWindowCheckAndShowAgree()
    {
        QFETCH(int, due);
        QFETCH(int, carried);
        QFETCH(int, chosen);
        QFETCH(bool, checkRange);
        QFETCH(int, available);
        QFETCH(int, left);
        QFETCH(bool, refused);
        QFETCH(QString, problem);

        TTestPlan fixture;
        fixture.ThisYearDays = due;
        fixture.LastYearDays = carried;
        fixture.CheckRange = checkRange;
        // Takes the first `chosen` days, so a row may ask for 0 to 3 of them.
        fixture.SelectedDays.assign(ChosenDays.begin(), ChosenDays.begin() + chosen);
        const TTestPlanFile file(fixture);

        // The window.
        auto plan = std::make_unique<TWorkingWithSingleXML>();
        // The window gets the fixture directly and the tool reads it from the file, so both start
        // from the same figures.
        fixture.CopyTo(*plan);
        TfEditSingleCalendar* editor = fEditSingleCalendar;
        // The editor is given a bare pointer. `plan` keeps ownership and has to outlive the
        // editor's use of it.
        editor->PlanDocument = plan.get();
        editor->show();
        QCOMPARE(editor->labelSummary->text(), QString::number(available));
        QCOMPARE(editor->labelLeft->text(), QString::number(left));
        TDialogScript script;
        // The answers are queued before the click, because a modal message would hold click()
        // until it is answered. Rows that save expect no message at all.
        if (refused) script.Close();
        script.NoMore();
        editor->SBZapisz->click();
        // `left` is widened before the sign is turned, since -INT_MIN does not fit an int. An
        // empty log shows that no message came up.
        QCOMPARE(script.Log, refused ? QStringList{LimitMessage(-std::int64_t(left))} : QStringList{});
        // A refused save leaves the window open and an accepted one closes it.
        QCOMPARE(editor->isVisible(), refused);
        editor->hide();

        // check: the same verdict, one line, and a status to match.
        const TToolRun checked = RunTool({"check", file.Path});
        // The status follows `problem`, not `refused`: the rows that wrap but still save must also
        // give 1.
        const bool problemFound = problem != QStringLiteral("no problems found");
        QCOMPARE(checked.Status, problemFound ? 1 : 0);
        QVERIFY2(checked.Out.find(file.Path + ": " + problem.toStdString() + "\n") != std::string::npos,
                 checked.Out.c_str());

        // show: the figures the window shows, as text and as JSON.
        const TToolRun shown = RunTool({"show", file.Path});
        QCOMPARE(shown.Status, 0);
        // The label with its padding and the line end enclose the number, so 3 cannot match inside
        // -3 or 32.
        QVERIFY2(shown.Out.find("Available:            " + std::to_string(available) + "\n") != std::string::npos,
                 shown.Out.c_str());
        QVERIFY2(shown.Out.find("Left:                 " + std::to_string(left) + "\n") != std::string::npos,
                 shown.Out.c_str());
        const TToolRun json = RunTool({"show", "--json", file.Path});
        QCOMPARE(json.Status, 0);
        for (const std::string& member : {"\"daysAvailable\": " + std::to_string(available) + ",\n",
                                          "\"daysChosen\": " + std::to_string(chosen) + ",\n",
                                          "\"daysLeft\": " + std::to_string(left) + ",\n"})
            QVERIFY2(json.Out.find(member) != std::string::npos, json.Out.c_str());
    }
};

QTEST_MAIN(LimitAgreementTest)
#include "tst_limitAgreement.moc"
