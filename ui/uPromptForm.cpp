#include "uPromptForm.h"

#include <algorithm>

#include <QAccessible>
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
    // In the edit box's right end, so that no designed control moves.
    SBPokazHaslo = new QToolButton(wynik);
    SBPokazHaslo->setObjectName(QStringLiteral("SBPokazHaslo"));
    SBPokazHaslo->setCheckable(true);
    SBPokazHaslo->setAutoRaise(true);
    SBPokazHaslo->setCursor(Qt::ArrowCursor);
    SBPokazHaslo->setIcon(Glyph(QStringLiteral("eye")));
    SBPokazHaslo->setFocusPolicy(Qt::StrongFocus);
    SBPokazHaslo->setGeometry(wynik->width() - 22, 1, 21, 20);
    SBPokazHaslo->setToolTip(QStringLiteral("Pokaż wpisane hasło (Alt+P)"));
    SBPokazHaslo->setAccessibleName(QStringLiteral("Pokaż hasło"));
    SBPokazHaslo->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    wynik->setTextMargins(0, 0, 22, 0);
    connect(SBPokazHaslo, &QToolButton::toggled, this, &TpromptForm::ShowPassword);
    setTabOrder(wynik, SBPokazHaslo);
    // Left of the buttons, where the dialog has room.
    labelCapsLock = MakeLabel(this, QStringLiteral("labelCapsLock"), QStringLiteral("Caps Lock jest włączony"),
                              ArialFont(11, fsBold));
    labelCapsLock->setGeometry(56, 70, 132, 40);
    labelCapsLock->setWordWrap(true);
    labelCapsLock->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetFontColor(labelCapsLock, 0x00000099);
    labelCapsLock->setAccessibleName(labelCapsLock->text());
    labelCapsLock->hide();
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
    {
        const QSignalBlocker quiet(SBPokazHaslo);
        SBPokazHaslo->setChecked(false);
    }
    SBPokazHaslo->setVisible(PasswordMode);
    wynik->setTextMargins(0, 0, PasswordMode ? 22 : 0, 0);
    labelCapsLock->setVisible(PasswordMode && CapsLock.On.value_or(false));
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

void TCapsLockGuess::Key(int key, const QString& text, bool shift)
{
    if (key == Qt::Key_CapsLock) {
        if (On) On = !*On;
        return;
    }
    // A letter that has two cases tells: upper without Shift, or lower with it.
    if (text.size() != 1 || !text[0].isLetter() || text[0].toUpper() == text[0].toLower()) return;
    On = text[0].isUpper() != shift;
}

void TpromptForm::ShowPassword(bool show)
{
    // The echo mode alone changes: the text stays in the one edit box.
    wynik->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    SBPokazHaslo->setAccessibleName(show ? QStringLiteral("Ukryj hasło") : QStringLiteral("Pokaż hasło"));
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
        const auto& press = static_cast<QKeyEvent&>(*event);
        if (SBPokazHaslo->isVisible()) {
            CapsLock.Key(press.key(), press.text(), press.modifiers().testFlag(Qt::ShiftModifier));
            const bool warn = CapsLock.On.value_or(false);
            if (warn != labelCapsLock->isVisible()) {
                labelCapsLock->setVisible(warn);
                if (warn) {
                    // A screen reader hears of it as it appears.
                    QAccessibleEvent shown(labelCapsLock, QAccessible::Alert);
                    QAccessible::updateAccessibility(&shown);
                }
            }
        }
        char key = KeyChar(press);
        if (key == 13) {
            wynikKeyPress(key);
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}
