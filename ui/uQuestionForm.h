#pragma once
// The question dialog: a caption, a question, yes and no.

#include "uDialogForm.h"

class TquestionForm : public TDialogForm {
    Q_OBJECT
public:
    TquestionForm();

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;

    // The dialog was closed with its yes button; cleared each time it is shown.
    bool Answer = false;

    // Shows the question; true when the user answered yes.
    bool Ask(const QString& Caption, const QString& Text);

    void BitBtn1Click();
    void SpeedButton2Click();
    void FormShow();

protected:
    void FormKeyPress(char& Key) override;
    void showEvent(QShowEvent* event) override;
};

extern TquestionForm* questionForm;
