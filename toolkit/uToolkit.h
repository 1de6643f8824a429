#pragma once
// The small part of the original window toolkit that the calendar controls and
// the windows rely on, expressed in Qt.

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

// A toolkit colour value: 0x00BBGGRR.
using TColor = std::uint32_t;
QColor ToQColor(TColor color);
TColor ToTColor(const QColor& color);

// Font styles form a set; bold alone is 1.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
void ApplyFontStyles(QFont& font, TFontStyles styles);
TFontStyles FontStylesOf(const QFont& font);

// "Arial N pixels" (fontconfig serves a metric-compatible face where Arial is missing).
QFont ArialFont(int pixelSize, TFontStyles styles = 0);

// Gives a widget a solid background of the given colour (whatever background
// role it would otherwise inherit from its parent).
void SetBackground(QWidget* widget, TColor color);
void SetFontColor(QWidget* widget, TColor color);

// The direct child of `owner` with this object name, compared without regard
// to case, or nullptr.
QObject* FindComponent(const QObject* owner, const QString& name);

// A static text that reports clicks; shows plain text only.
class TStaticText : public QLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);

    // The modifiers held by the click, while its handlers run.
    Qt::KeyboardModifiers ClickModifiers;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A check box without a caption, drawn as the classic flat box filling the
// whole widget (13 x 13), that reacts to a click anywhere on it. Its frame
// darkens while it has the focus.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);

    // The modifiers held by the click or the Space press that changes the
    // box, while its handlers run; none for a change made by code.
    Qt::KeyboardModifiers ClickModifiers;
    // Offered every key press first; true when it took the key.
    std::function<bool(const QKeyEvent& event)> OnKey;
    // Told when the box gains or loses the focus.
    std::function<void()> OnFocusChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A flat speed button that can take the keyboard focus by Tab and then shows
// the classic dotted focus rectangle inside its edge.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A caption or hint as read aloud and shown in a tooltip: without the "&"
// that marks the accelerator ("&&" stays one "&") and without padding blanks.
QString PlainCaption(const QString& caption);

// An owner-drawn grid: every cell is painted by OnDrawCell. Cells are
// DefaultColWidth x DefaultRowHeight, GridLineWidth apart; no lines are drawn.
class TDrawGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount = 5;
    int RowCount = 5;
    int DefaultColWidth = 64;
    int DefaultRowHeight = 24;
    int GridLineWidth = 1;
    std::function<void(int col, int row, const QRect& rect, QPainter& painter)> OnDrawCell;

    QRect CellRect(int col, int row) const;
    // Redraws at once.
    void Repaint();
    // Schedules a redraw of one cell and of whatever lies over it.
    void UpdateCell(int col, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
};
