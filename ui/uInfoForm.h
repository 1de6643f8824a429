#pragma once
// The information dialog: a caption, a message and one OK button.

#include <string>

#include "uDialogForm.h"

class TinfoForm : public TDialogForm {
    Q_OBJECT
public:
    TinfoForm();

    QToolButton* SpeedButton1 = nullptr;

    // Shows the message and returns once the user has closed the dialog.
    void Inform(const QString& Caption, const QString& Text);
    // The same for UTF-8 texts, as the plan document reports them.
    void InformUtf8(const std::string& Caption, const std::string& Text);

    void SpeedButton1Click();

protected:
    void FormKeyPress(char& Key) override;
};

extern TinfoForm* infoForm;
