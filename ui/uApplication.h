#pragma once
// What the windows need of the application object: its run state, the hint
// pause, and one road for every modal show.

#include <QString>

#include <deque>
#include <functional>

class QDialog;

// The application title: the application's name, and what the taskbar shows
// for the windows it lists.
inline const QString ApplicationTitle = QStringLiteral("Wakanto ");

class TApplication {
public:
    // Milliseconds a hint stays shown.
    int HintHidePause = 20000;

    // Set once the run is ending; no dialog is shown after that.
    bool Terminated = false;

    // Marks the run as ending and makes every running event loop return.
    void Terminate();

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
