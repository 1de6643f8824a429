#include "uStartUp.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>


#include "uAccessibleApplication.h"
#include "uApplication.h"
#include "uChoiceForm.h"
#include "uDesktop.h"
#include "uEditSingleCalendar.h"
#include "uFormKit.h"
#include "uInfoForm.h"
#include "uPromptForm.h"
#include "uQtTranslations.h"
#include "uQuestionForm.h"
#include "uWakantoMain.h"

void CreateForms()
{
    fWakantoMain = new TfWakantoMain;
    fEditSingleCalendar = new TfEditSingleCalendar;
    questionForm = new TquestionForm;
    promptForm = new TpromptForm;
    infoForm = new TinfoForm;
    choiceForm = new TchoiceForm;
}

void FreeForms()
{
    delete choiceForm;
    choiceForm = nullptr;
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

void SetUpApplication()
{
    QCoreApplication::setApplicationName(ApplicationName);
    InstallAccessibleApplication();
    QGuiApplication::setDesktopFileName(DesktopFileName);
    QApplication::setWindowIcon(QIcon::fromTheme(DesktopFileName, ApplicationIcon()));
}

int RunWakanto(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication();
    InstallQtTranslations(app);
    // The run ends when the main window closes, not when the last window hides.
    app.setQuitOnLastWindowClosed(false);

    CreateForms();
    // The plan path as the system gave it: on POSIX a name that is not UTF-8
    // still names the same file. (QApplication has taken its own options out.)
    fWakantoMain->Arguments = ProgramArguments(argc, argv);
    QObject::connect(fWakantoMain, &TfWakantoMain::Closed, &app,
                     [] { Application.Terminate(fWakantoMain->ExitStatus); });

    QTimer::singleShot(0, fWakantoMain, &TfWakantoMain::Start);
    const int result = app.exec();
    FreeForms();
    return result;
}
