#pragma once
// The input dialog: a caption, a prompt, an edit box, OK and cancel.

#include "uDialogForm.h"

#include <optional>

class QLabel;
class QLineEdit;

// Whether Caps Lock is on, as far as typing shows it: no platform tells it
// the same way, so it is read from the letters typed against Shift, and the
// Caps Lock key switches what is known.
struct TCapsLockGuess {
    std::optional<bool> On;
    void Key(int key, const QString& text, bool shift);
};

class TpromptForm : public TDialogForm {
    Q_OBJECT
public:
    TpromptForm();

    QLineEdit* wynik = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    // Added for a password: a sign that Caps Lock is on, and a button in the
    // edit box that shows the typed text while it is checked.
    QLabel* labelCapsLock = nullptr;
    QToolButton* SBPokazHaslo = nullptr;
    TCapsLockGuess CapsLock;

    // The dialog was closed with OK; cleared each time it is shown.
    bool Confirmed = false;
    // The next Ask masks the typed characters; Ask clears it.
    bool PasswordMode = false;

    // True when the user confirmed; the typed text stays in `wynik`.
    bool Ask(const QString& Caption, const QString& Text, const QString& Value);
    // Overwrites the typed text where the edit box keeps it, then empties the
    // box: a password, once read, stays in no ordinary memory of the program.
    void WipeAnswer();

    void BitBtn1Click();
    void SpeedButton2Click();
    void FormShow();
    void wynikKeyPress(char& Key);
    void ShowPassword(bool show);

protected:
    void FormKeyPress(char& Key) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TpromptForm* promptForm;
