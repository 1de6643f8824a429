/*
 * Lays out the common body of a fixed-size dialog, then takes over two things Qt would settle
 * itself: where the dialog reappears and what Enter and Esc do.
 */
#include "uDialogForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "uFormKit.h"

TDialogForm::TDialogForm(const QString& name, const QString& caption, QSize clientSize,
                         const QString& picture, const QRect& messageRect)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setFont(ArialFont(11));
    SetBackground(this, FormColor);
    SetFontColor(this, 0);

    Panel3 = MakePanel(this, QStringLiteral("Panel3"), SidePanelColor);
    Panel3->setGeometry(0, 0, 49, clientSize.height());
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Panel3->rect());
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(Picture(picture, QSize(32, 32)));

    napis1 = MakeLabel(this, QStringLiteral("napis1"), QString(), font());
    napis1->setGeometry(messageRect);
    napis1->setWordWrap(true);
    napis1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QToolButton* TDialogForm::MakeButton(const QString& name, const QString& caption,
                                     const QString& glyph, QPoint topLeft)
{
    return MakeSpeedButton(this, name, caption, Glyph(glyph), QRect(topLeft, QSize(89, 30)));
}

void TDialogForm::setVisible(bool visible)
{
    // Only a change from hidden to visible moves the dialog, so a repeated show leaves an open one
    // in place. The move comes before QDialog::setVisible, so the window appears at its old
    // position.
    if (visible && !isVisible() && ShownBefore) move(LastPosition);
    if (!visible && isVisible()) {
        // Read while the dialog is still on the screen; hiding one that is already hidden must not
        // overwrite the stored position.
        LastPosition = pos();
        ShownBefore = true;
    }
    QDialog::setVisible(visible);
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    char key = KeyChar(*event);
    // Enter on a button that has the focus presses that button.
    if (auto* button = qobject_cast<QToolButton*>(focusWidget()); button && key == 13) {
        button->click();
        event->accept();
        return;
    }
    // Enter gets here only when no tool button has the focus. The handler takes key by reference,
    // but the event is accepted whatever it leaves there.
    if (key == 13 || key == 27) {
        // The designed handlers own Enter and Esc; QDialog's defaults must not run.
        FormKeyPress(key);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
