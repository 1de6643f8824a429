#include "uStartUp.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "uApplication.h"
#include "uEditSingleCalendar.h"
#include "uInfoForm.h"
#include "uPromptForm.h"
#include "uQuestionForm.h"
#include "uWakantoMain.h"

namespace {

// Used only by the start-up benchmark (WAKANTO_BENCH_EXIT_AFTER_PAINT set):
// the password dialog is confirmed as it stands, and the process ends as soon
// as the editing window has been painted in full.
class TBenchRun : public QObject {
public:
    explicit TBenchRun(QObject* parent) : QObject(parent)
    {
        Application.ModalAnswers.push_back([](QDialog&) { promptForm->BitBtn1Click(); });
        fEditSingleCalendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Children paint in the same pass as the window; the next turn of the loop is after it.
        if (watched == fEditSingleCalendar && event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return false;
    }
};

} // namespace

void CreateForms()
{
    fWakantoMain = new TfWakantoMain;
    fEditSingleCalendar = new TfEditSingleCalendar;
    questionForm = new TquestionForm;
    promptForm = new TpromptForm;
    infoForm = new TinfoForm;
}

void FreeForms()
{
    delete infoForm;
    infoForm = nullptr;
    delete promptForm;
    promptForm = nullptr;
    delete questionForm;
    questionForm = nullptr;
    delete fEditSingleCalendar;
    fEditSingleCalendar = nullptr;
    delete fWakantoMain;
    fWakantoMain = nullptr;
}

int RunWakanto(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Wakanto "));
    // The run ends when the main window closes, not when the last window hides.
    app.setQuitOnLastWindowClosed(false);

    CreateForms();
    QObject::connect(fWakantoMain, &TfWakantoMain::Closed, &app, [] { Application.Terminate(); });
    if (qEnvironmentVariableIsSet("WAKANTO_BENCH_EXIT_AFTER_PAINT")) new TBenchRun(&app);

    QTimer::singleShot(0, fWakantoMain, &TfWakantoMain::Start);
    const int result = app.exec();
    FreeForms();
    return result;
}
