#pragma once
// The information dialog: a caption, a message and one OK button.

#include <string>

#include "uDialogForm.h"

// The picture beside the message: what kind of news it is.
enum class TMessageKind { Information, Warning, Error };

class TinfoForm : public TDialogForm {
    Q_OBJECT
public:
    TinfoForm();

    QToolButton* SpeedButton1 = nullptr;

    // Shows the message and returns once the user has closed the dialog. A
    // message under "Błąd" carries the error sign, any other the information
    // sign unless `Kind` says otherwise.
    void Inform(const QString& Caption, const QString& Text);
    void Inform(const QString& Caption, const QString& Text, TMessageKind Kind);
    // The kind of the message last shown.
    TMessageKind Kind = TMessageKind::Information;
    // The same for UTF-8 texts, as the plan document reports them.
    void InformUtf8(const std::string& Caption, const std::string& Text);

    void SpeedButton1Click();

protected:
    void FormKeyPress(char& Key) override;
};

extern TinfoForm* infoForm;
