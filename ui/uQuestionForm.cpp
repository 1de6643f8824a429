/*
 * Puts a yes-or-no question to the user and waits for the reply. Ask fills in the texts and runs
 * the dialog modally; the button handlers set Answer before they close it, and Ask returns what
 * they left there. Closing the window without a button leaves the false set when it was shown, so
 * it counts as no.
 */
#include "uQuestionForm.h"

#include <QLabel>
#include <QShowEvent>
#include <QToolButton>

#include "uApplication.h"

TquestionForm* questionForm = nullptr;

TquestionForm::TquestionForm()
    : TDialogForm(QStringLiteral("questionForm"), QStringLiteral("Zdecyduj"), QSize(388, 127),
                  QStringLiteral("question"), QRect(56, 0, 328, 89))
{
    napis1->setText(QStringLiteral("napis1"));
    SpeedButton1 = MakeButton(QStringLiteral("SpeedButton1"), QStringLiteral("  &Tak   "),
                              QStringLiteral("tick"), QPoint(192, 90));
    SpeedButton2 = MakeButton(QStringLiteral("SpeedButton2"), QStringLiteral("  &Nie   "),
                              QStringLiteral("cross"), QPoint(288, 90));
    connect(SpeedButton1, &QToolButton::clicked, this, &TquestionForm::BitBtn1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TquestionForm::SpeedButton2Click);
}

bool TquestionForm::Ask(const QString& Caption, const QString& Text)
{
    setWindowTitle(Caption);
    napis1->setText(Text);
    Answer = false;  // also when no dialog can be shown any more
    Application.ShowModal(*this);
    return Answer;
}

void TquestionForm::BitBtn1Click()
{
    Answer = true;
    close();
}

void TquestionForm::SpeedButton2Click()
{
    Answer = false;
    close();
}

void TquestionForm::FormShow()
{
    // Reached through showEvent, so a show that does not come from Ask starts from no as well.
    Answer = false;
}

void TquestionForm::FormKeyPress(char& Key)
{
    // 27 is the Escape character: it takes the same path as the no button.
    if (Key == 27) SpeedButton2Click();
}

void TquestionForm::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    if (!event->spontaneous()) FormShow();  // not when restored from the task bar
}
