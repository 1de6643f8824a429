// The whole road, from the command line to the final save, on hostile plans:
// each opens as it should or ends with its clear message under "Błąd";
// nothing crashes or hangs, plan texts are never shown as rich text, and a
// plan the editing window could not lay out is left exactly as it was.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

#include "HostilePlans.h"
#include "uApplication.h"
#include "uCodePage1250.h"
#include "uEditSingleCalendar.h"
#include "uInfoForm.h"
#include "uPromptForm.h"
#include "uQuestionForm.h"
#include "uStartUp.h"
#include "uWakantoMain.h"

namespace {

const std::vector<THostilePlan>& Plans()
{
    static const std::vector<THostilePlan> plans = HostilePlans();
    return plans;
}

std::string ReadFile(const QString& path)
{
    std::string bytes;
    TKWTools().LoadTextFromFile(bytes, path.toStdString());
    return bytes;
}

// The editing window cannot lay out a plan with a day-list entry that is not a
// number or a year outside 1..9999.
bool LaysOut(const TWorkingWithSingleXML& plan)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    for (const TStringList* list : {&p.FreeDays, &e.SelectedDays, &e.UnchangeableDays})
        for (const std::string& entry : *list) {
            std::int32_t code = 0;
            if (!TryStrToInt(entry, code)) return false;
        }
    return p.IdYear >= 1 && p.IdYear <= 9999;
}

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
        for (std::size_t i = 0; i < Plans().size(); ++i)
            QTest::newRow(Plans()[i].Tag.c_str()) << static_cast<int>(i);
    }

    void opensAsSpecifiedOrSaysWhy()
    {
        QFETCH(int, index);
        const THostilePlan& hostile = Plans()[static_cast<std::size_t>(index)];
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.kwgu"));
        QVERIFY(WriteHostilePlan(hostile, path.toStdString()));
        const std::string before = ReadFile(path);
        TWorkingWithSingleXML expected;
        const bool loads = expected.ParsePlan(hostile.Document);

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

        fWakantoMain->Arguments = QStringList{path};
        fWakantoMain->Start();
        if (!fWakantoMain->IsClosed() && !fWakantoMain->OpenEditorOnPaint) {
            // The comment is shown, in a plain-text view, line breaks as lines.
            QString comment = FromCp1250(expected.PlanData.Comment);
            comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
            QCOMPARE(fWakantoMain->comments->toPlainText(), comment);
            QCOMPARE(fWakantoMain->labelIDYear->textFormat(), Qt::PlainText);
            fWakantoMain->SpeedButton2Click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), 60000);
        Application.ProcessMessages();
        QVERIFY(run.InformPlain);

        if (!loads) {
            QVERIFY(!run.EditorShown);
            QCOMPARE(run.Messages.size(), std::size_t{1});
            QCOMPARE(run.Messages[0].first, QStringLiteral("Błąd"));
            QCOMPARE(run.Messages[0].second,
                     QStringLiteral("Pojawił się błąd podczas próby wczytywania planu. Plik planu jest "
                                    "niepoprawny lub został uszkodzony."));
            QVERIFY(ReadFile(path) == before);
            return;
        }
        if (!LaysOut(expected)) {
            QVERIFY(!run.EditorShown);
            QCOMPARE(run.Messages.size(), std::size_t{1});
            QCOMPARE(run.Messages[0].first, QStringLiteral("Błąd"));
            QVERIFY2(run.Messages[0].second.endsWith(
                         QStringLiteral("Grafiku nie można wyświetlić; plik planu pozostaje bez zmian.")),
                     qPrintable(run.Messages[0].second));
            QVERIFY2(ReadFile(path) == before, "a plan that was never laid out must not be rewritten");
            return;
        }

        QVERIFY(run.Messages.empty());
        QVERIFY(run.EditorShown);
        QVERIFY(run.EmployeePlain);
        const auto& e = expected.EmployeeData;
        QCOMPARE(run.Employee, FromCp1250(e.Name + " " + e.Surname + " (" + e.IdEmployee + ")"));

        // Left without saving: written back with its lists as loaded.
        TWorkingWithSingleXML back;
        QVERIFY(back.LoadPlan(path.toStdString()));
        QVERIFY(back.EmployeeData.SelectedDays == e.SelectedDays);
        QVERIFY(back.EmployeeData.UnchangeableDays == e.UnchangeableDays);
        QVERIFY(back.PlanData.FreeDays == expected.PlanData.FreeDays);
        QVERIFY(back.PlanData.Comment == expected.PlanData.Comment);
        QVERIFY(back.EmployeeData.Name == e.Name);
        QCOMPARE(back.EmployeeData.Checksum, static_cast<std::int32_t>(static_cast<std::uint32_t>(e.Checksum) + 1u));
    }
};

QTEST_MAIN(HostilePlansTest)
#include "tst_hostile_plans.moc"
