// The whole road, from the command line to the final save, on hostile plans:
// each opens as it should or ends with its clear message under "Błąd";
// nothing crashes or hangs, plan texts are never shown as rich text, and a
// plan the editing window could not lay out is left exactly as it was.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <utility>
#include <vector>

#include "HostilePlans.h"
#include "TestPlan.h"
#include "uApplication.h"
#include "uEditSingleCalendar.h"
#include "uInfoForm.h"
#include "uPromptForm.h"
#include "uQuestionForm.h"
#include "uStartUp.h"
#include "uPlanCipher.h"
#include "uWakantoMain.h"

namespace {

// What one run showed.
struct TRun {
    std::vector<std::pair<QString, QString>> Messages;  // caption, text
    bool InformPlain = true;
    bool EditorShown = false;
    QString Employee;
    bool EmployeePlain = false;
};

}  // namespace

class HostilePlansTest : public QObject {
    Q_OBJECT

private slots:
    void init() { CreateForms(); }

    void cleanup()
    {
        Application.ModalAnswers.clear();
        Application.Terminated = false;
        FreeForms();
    }

    void opensAsSpecifiedOrSaysWhy_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < HostilePlans().size(); ++i)
            QTest::newRow(HostilePlans()[i].Tag.c_str()) << static_cast<int>(i);
    }

    void opensAsSpecifiedOrSaysWhy()
    {
        QFETCH(int, index);
        const THostilePlan& hostile = HostilePlans()[static_cast<std::size_t>(index)];
        TempDir dir;
        const std::string path = dir.File("plan.kwgu");
        TTestPlan::WriteDocument(path, hostile.Document);
        const std::string before = ReadBytes(path);

        // Every modal window is answered as the user would: the right
        // password, OK to messages, "Nie" to a retry, and the editing window
        // left with "Anuluj zmiany" once it is up.
        TRun run;
        for (int i = 0; i < 6; ++i) {
            Application.ModalAnswers.push_back([&run](QDialog& form) {
                if (&form == promptForm) {
                    promptForm->wynik->setText(QStringLiteral("sekret"));
                    promptForm->BitBtn1Click();
                } else if (&form == infoForm) {
                    run.Messages.emplace_back(infoForm->windowTitle(), infoForm->napis1->text());
                    run.InformPlain = run.InformPlain && infoForm->napis1->textFormat() == Qt::PlainText;
                    infoForm->SpeedButton1Click();
                } else if (&form == questionForm) {
                    run.Messages.emplace_back(questionForm->windowTitle(), questionForm->napis1->text());
                    questionForm->SpeedButton2Click();
                } else if (&form == fEditSingleCalendar) {
                    Application.ProcessMessages();  // what its own loop would do first
                    if (!fEditSingleCalendar->isVisible()) return;
                    run.EditorShown = true;
                    run.Employee = fEditSingleCalendar->labelEmployee->text();
                    run.EmployeePlain = fEditSingleCalendar->labelEmployee->textFormat() == Qt::PlainText;
                    fEditSingleCalendar->SBAnulujClick();
                }
            });
        }

        fWakantoMain->Arguments = {QByteArray::fromStdString(path)};
        fWakantoMain->Start();
        const bool commentShown = !fWakantoMain->IsClosed() && !fWakantoMain->OpenEditorOnPaint;
        QCOMPARE(commentShown, !hostile.Comment.empty());
        if (commentShown) {
            // In a plain-text view, line breaks as lines.
            QVERIFY(fWakantoMain->comments->toPlainText() == QString::fromStdString(hostile.Comment));
            QCOMPARE(fWakantoMain->labelIDYear->textFormat(), Qt::PlainText);
            fWakantoMain->SpeedButton2Click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), 60000);
        Application.ProcessMessages();
        QVERIFY(run.InformPlain);

        switch (hostile.Outcome) {
        case THostileOutcome::NotAPlan:
            QVERIFY(!run.EditorShown);
            QCOMPARE(run.Messages.size(), std::size_t{1});
            QCOMPARE(run.Messages[0].first, QStringLiteral("Błąd"));
            QCOMPARE(run.Messages[0].second,
                     QStringLiteral("Pojawił się błąd podczas próby wczytywania planu. Plik planu jest "
                                    "niepoprawny lub został uszkodzony."));
            QVERIFY(ReadBytes(path) == before);
            return;
        case THostileOutcome::CannotLayOut:
            QVERIFY(!run.EditorShown);
            QCOMPARE(run.Messages.size(), std::size_t{1});
            QCOMPARE(run.Messages[0].first, QStringLiteral("Błąd"));
            QCOMPARE(run.Messages[0].second, QString::fromStdString(hostile.Shown));
            QVERIFY2(ReadBytes(path) == before, "a plan that was never laid out must not be rewritten");
            return;
        case THostileOutcome::Opens:
            break;
        }

        QVERIFY(run.Messages.empty());
        QVERIFY(run.EditorShown);
        QVERIFY(run.EmployeePlain);
        QCOMPARE(run.Employee, QString::fromStdString(hostile.Shown));

        // Left without saving: written back as loaded, the counter one higher.
        TTestPlan expected = *hostile.Plan;
        expected.Checksum = static_cast<std::int32_t>(static_cast<std::uint32_t>(expected.Checksum) + 1u);
        QVERIFY(DecryptText(ReadBytes(path), PlanKey) == expected.Document());
    }
};

QTEST_MAIN(HostilePlansTest)
#include "tst_hostile_plans.moc"
