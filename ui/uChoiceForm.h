#pragma once
// The choice dialog: a caption, a question and three answers, for the
// questions a yes and a no cannot answer (what to do with a plan that could
// not be saved).

#include <QStringList>

#include "uDialogForm.h"

class TchoiceForm : public TDialogForm {
    Q_OBJECT
public:
    TchoiceForm();

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;

    // The answer given, 0 to 2; -1 when the dialog was closed without one.
    // Cleared each time it is shown.
    int Answer = -1;

    // Shows the question with the three `Answers` ("&" marks the accelerator)
    // and returns the one chosen, or -1 (close button, Esc).
    int Choose(const QString& Caption, const QString& Text, const QStringList& Answers);

protected:
    void FormKeyPress(char& Key) override;
};

extern TchoiceForm* choiceForm;
