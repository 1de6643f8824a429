/*
 * Builds one dialog with three answer buttons and reuses it for each question. Choose sets the
 * texts, shows the form modally and returns Answer, which a button's click handler stores before
 * closing the form.
 */
#include "uChoiceForm.h"

#include <QLabel>
#include <QToolButton>

#include "uApplication.h"
#include "uFormKit.h"

TchoiceForm* choiceForm = nullptr;

TchoiceForm::TchoiceForm()
    : TDialogForm(QStringLiteral("choiceForm"), QStringLiteral("Zdecyduj"), QSize(538, 127),
                  QStringLiteral("question"), QRect(56, 0, 476, 89))
{
    napis1->setText(QStringLiteral("napis1"));
    QToolButton** buttons[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
    // Buttons are 156 wide at a step of 160: they start at 56, 216 and 376, and the last ends at
    // 532, level with the text area's right edge.
    for (int index = 0; index < 3; ++index) {
        *buttons[index] = MakeSpeedButton(this, QStringLiteral("SpeedButton%1").arg(index + 1), QString(),
                                          Glyph(index == 2 ? QStringLiteral("cross") : QStringLiteral("tick")),
                                          QRect(56 + 160 * index, 90, 156, 30));
        connect(*buttons[index], &QToolButton::clicked, this, [this, index] {
            Answer = index;
            close();
        });
    }
}

int TchoiceForm::Choose(const QString& Caption, const QString& Text, const QStringList& Answers)
{
    setWindowTitle(Caption);
    napis1->setText(Text);
    QToolButton* buttons[] = {SpeedButton1, SpeedButton2, SpeedButton3};
    // A list shorter than three leaves the remaining buttons with empty text.
    for (int i = 0; i < 3; ++i) buttons[i]->setText(Answers.value(i));
    Answer = -1;  // also when no dialog can be shown any more
    Application.ShowModal(*this);
    return Answer;
}

void TchoiceForm::FormKeyPress(char& Key)
{
    // 27 is Esc; closing here leaves Answer at -1.
    if (Key == 27) close();
}
