#pragma once
// The input dialog: a caption, a prompt, an edit box, OK and cancel.

#include "uDialogForm.h"

class QLineEdit;

class TpromptForm : public TDialogForm {
    Q_OBJECT
public:
    TpromptForm();

    QLineEdit* wynik = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;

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

protected:
    void FormKeyPress(char& Key) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TpromptForm* promptForm;
