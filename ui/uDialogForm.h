#pragma once
// What the three small dialogs share: a fixed client area on a tool-window
// border that keeps its place between shows, the grey form with Arial 11, the picture panel along the left edge,
// the message label `napis1`, and key presses handed to FormKeyPress.

#include <QDialog>

class QLabel;
class QToolButton;

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    QWidget* Panel3 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* napis1 = nullptr;

protected:
    TDialogForm(const QString& name, const QString& caption, QSize clientSize, const QString& picture,
                const QRect& messageRect);

    // A designed 89 x 30 button at `topLeft`; "tick" or "cross" glyph.
    QToolButton* MakeButton(const QString& name, const QString& caption, const QString& glyph,
                            QPoint topLeft);

    // Key is the typed character (13 Enter, 27 Esc); handlers may clear it.
    virtual void FormKeyPress(char& Key) = 0;

    void keyPressEvent(QKeyEvent* event) override;

public:
    // A dialog is centred at its first show; later it comes back where it
    // was when it last closed, also when the user moved it through the
    // window manager (which Qt does not count as placed by the program).
    void setVisible(bool visible) override;

private:
    bool ShownBefore = false;
    QPoint LastPosition;
};
