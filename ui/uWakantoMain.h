#pragma once
// The plan opening window: takes the plan path, loads the plan, asks for its
// password, shows its year and comment, then hands the plan to the editing
// window and writes it back when that closes.

#include <QByteArrayList>
#include <QWidget>

#include <memory>

#include "UWorkingWithSimpleXml.h"
#include "uApplication.h"
#include "uTeamLoad.h"

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class TfWakantoMain : public QWidget {
    Q_OBJECT
public:
    TfWakantoMain();
    ~TfWakantoMain() override;

    QWidget* Panel7 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* labelIDYear = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPlainTextEdit* comments = nullptr;
    QWidget* Panel6 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    // Made when first needed: most runs take the path from the command line.
    QFileDialog* loadFile = nullptr;

    std::unique_ptr<TWorkingWithSingleXML> Plan;
    // The team's load beside the plan, judged once the plan has opened; the
    // editing window shows it.
    TTeamLoadView TeamLoad;
    // While set, a paint of the window opens the editing window.
    bool OpenEditorOnPaint = false;
    // The command line after the program name, as the bytes the system gave;
    // the first entry is the plan path.
    QByteArrayList Arguments;

    // What the application does with its main window when it starts to run:
    // FormShow, then show the window unless FormShow has closed it.
    void Start();
    bool IsClosed() const { return FormClosed; }
    // How the run ends: saved once the plan has been written back after
    // editing, not edited until then.
    int ExitStatus = ExitNotEdited;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormPaint();
    void SpeedButton2Click();
    void OpenEditor();

signals:
    // The window was closed: the run is over.
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FormClosed = false;
    bool EditorOpened = false;

    bool ChoosePlanFile(QString& path);
    bool ChooseOtherPlanFile(QString& path);
    enum class TPasswordCheck { Matches, Wrong, Refused };
    // Refused: a sealed plan that the password opens but that is damaged or
    // not a plan; the plan document has said so.
    TPasswordCheck CheckPassword();
    // Where this computer trusts keys of the people who hand plans out, the
    // plan must be vouched for by one of them, for its own employee and
    // year; false (and said) when it is not.
    bool CheckTrustedKeys();
    // A plan older than one this user has opened or saved here (or one that
    // cannot be told, the record being damaged) opens only when the user
    // says so; false (and the plan let go) when not.
    bool CheckCounter();
    bool OlderPlanAccepted = false;
    // The plan's lock, taken once the password is accepted; false (and said) when another program holds it.
    bool LockPlan();
    // The question before a plan is put back from its safety copy.
    static bool AskBeforeRestoring(const std::string& caption, const std::string& text);
    void ShowComment();
    // Saves until it works or the user chooses to leave without saving.
    void SavePlanWithRetry();
    QFileDialog* saveFile = nullptr;
};

extern TfWakantoMain* fWakantoMain;
