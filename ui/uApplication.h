#pragma once
// What the windows need of the application object: its run state, the hint
// pause, and one road for every modal show.

#include <QString>

#include <deque>
#include <functional>

class QDialog;

// The application title: what the taskbar shows for the windows it lists.
inline const QString ApplicationTitle = QStringLiteral("Wakanto ");
// The application's name, which the window class carries, and the desktop
// entry the windows belong to.
inline const QString ApplicationName = QStringLiteral("Wakanto");
inline const QString DesktopFileName = QStringLiteral("org.wakanto.Wakanto");

// How a run of the program ends.
enum TExitStatus : int {
    ExitSaved = 0,      // the plan was written back after editing; also help and version
    ExitNotEdited = 1,  // ended without editing: a wrong password, a cancelled dialog, an
                        // unreadable plan, no display
    ExitUsage = 2,      // an option the program does not know
};

class TApplication {
public:
    // Milliseconds a hint stays shown.
    int HintHidePause = 20000;

    // Set once the run is ending; no dialog is shown after that.
    bool Terminated = false;

    // Marks the run as ending and makes every running event loop return;
    // the program then ends with `status`.
    void Terminate(int status = ExitSaved);

    // Handles every pending event and returns.
    void ProcessMessages();

    // Shows `form` modally and returns its result once it has closed. While
    // ModalAnswers holds an entry, the front entry answers instead of the
    // user: the form is shown without a loop of its own, the entry acts on it,
    // and a form the entry left open is rejected.
    int ShowModal(QDialog& form);
    std::deque<std::function<void(QDialog& form)>> ModalAnswers;
};

extern TApplication Application;
