/*
 * Shows one message in a modal dialog with a picture for its kind. The overloads without a kind
 * end in the one that takes it, which fills the same form anew for each message and returns once
 * the dialog is closed.
 */
#include "uInfoForm.h"

#include <QLabel>
#include <QToolButton>

#include "uApplication.h"
#include "uFormKit.h"

TinfoForm* infoForm = nullptr;

TinfoForm::TinfoForm()
    : TDialogForm(QStringLiteral("infoForm"), QStringLiteral("Informacja"), QSize(388, 124),
                  QStringLiteral("info"), QRect(57, 0, 328, 87))
{
    napis1->setText(QStringLiteral("napis1."));
    SpeedButton1 = MakeButton(QStringLiteral("SpeedButton1"), QStringLiteral("  &OK    "),
                              QStringLiteral("tick"), QPoint(164, 88));
    connect(SpeedButton1, &QToolButton::clicked, this, &TinfoForm::SpeedButton1Click);
}

void TinfoForm::Inform(const QString& Caption, const QString& Text)
{
    Inform(Caption, Text, Caption == QStringLiteral("Błąd") ? TMessageKind::Error : TMessageKind::Information);
}

void TinfoForm::Inform(const QString& Caption, const QString& Text, TMessageKind Kind)
{
    this->Kind = Kind;
    // Indexed by TMessageKind, so the order must follow the enum: Warning is 1 and takes
    // "warning".
    const QString pictures[] = {QStringLiteral("info"), QStringLiteral("warning"), QStringLiteral("error")};
    Image1->setPixmap(Picture(pictures[int(Kind)], QSize(32, 32)));
    setWindowTitle(Caption);
    napis1->setText(Text);
    Application.ProcessMessages();
    // Handling the waiting events can end the application; the message is then dropped rather than
    // opening a dialog during shutdown.
    if (!Application.Terminated) Application.ShowModal(*this);
}

void TinfoForm::InformUtf8(const std::string& Caption, const std::string& Text)
{
    Inform(QString::fromStdString(Caption), QString::fromStdString(Text));
}

void TinfoForm::SpeedButton1Click()
{
    close();
}

void TinfoForm::FormKeyPress(char& Key)
{
    if (Key == 13 || Key == 27) close();
}
