#include "uPromptForm.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QLineEdit>
#include <QToolButton>

#include "uApplication.h"
#include "uFormKit.h"

TpromptForm* promptForm = nullptr;

TpromptForm::TpromptForm()
    : TDialogForm(QStringLiteral("promptForm"), QStringLiteral("Wprowadź"), QSize(383, 111),
                  QStringLiteral("prompt"), QRect(56, 0, 321, 41))
{
    napis1->setText(QStringLiteral("napis1"));
    wynik = new QLineEdit(this);
    wynik->setObjectName(QStringLiteral("wynik"));
    wynik->setGeometry(56, 45, 321, 22);
    // The toolkit's password character is "*", not the style's bullet.
    wynik->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    wynik->installEventFilter(this);
    // A screen reader names the field by its prompt.
    napis1->setBuddy(wynik);
    SpeedButton1 = MakeButton(QStringLiteral("SpeedButton1"), QStringLiteral("  &Ok   "),
                              QStringLiteral("tick"), QPoint(192, 78));
    SpeedButton2 = MakeButton(QStringLiteral("SpeedButton2"), QStringLiteral("  &Anuluj   "),
                              QStringLiteral("cross"), QPoint(288, 78));
    connect(SpeedButton1, &QToolButton::clicked, this, &TpromptForm::BitBtn1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TpromptForm::SpeedButton2Click);
}

bool TpromptForm::Ask(const QString& Caption, const QString& Text, const QString& Value)
{
    setWindowTitle(Caption);
    napis1->setText(Text);
    wynik->setText(Value);
    wynik->setEchoMode(QLineEdit::Normal);
    if (PasswordMode) wynik->setEchoMode(QLineEdit::Password);
    Confirmed = false;  // also when no dialog can be shown any more
    Application.ShowModal(*this);
    const bool result = Confirmed;
    PasswordMode = false;
    return result;
}

void TpromptForm::WipeAnswer()
{
    // The copy shares the edit box's own buffer: writing through it reaches
    // the characters there, which clear() alone would only let go of. Text
    // set from a literal lies in read-only memory and is no typed secret.
    const QString text = wynik->text();
    if (text.data_ptr().isMutable())
        std::fill_n(const_cast<QChar*>(text.constData()), text.size(), QChar(u'\0'));
    wynik->clear();
}

void TpromptForm::BitBtn1Click()
{
    Confirmed = true;
    close();
}

void TpromptForm::SpeedButton2Click()
{
    Confirmed = false;
    close();
}

void TpromptForm::FormShow()
{
    wynik->selectAll();
    wynik->setFocus();
    Confirmed = false;
}

void TpromptForm::wynikKeyPress(char& Key)
{
    if (Key == 13) BitBtn1Click();
}

void TpromptForm::FormKeyPress(char& Key)
{
    if (Key == 27) SpeedButton2Click();
}

void TpromptForm::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    if (!event->spontaneous()) FormShow();  // not when restored from the task bar
}

bool TpromptForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wynik && event->type() == QEvent::KeyPress) {
        char key = KeyChar(static_cast<QKeyEvent&>(*event));
        if (key == 13) {
            wynikKeyPress(key);
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}
