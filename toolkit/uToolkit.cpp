/*
 * Carries the toolkit's colours, font styles and small widgets over to Qt. The free functions
 * convert values or change a widget's palette, and the widgets override Qt's event handlers,
 * mostly adding to what the base class does. Clickable widgets publish the modifiers in
 * ClickModifiers just before the click is handled and clear them afterwards, so handlers must read
 * them during the signal. The check box and the grid paint themselves entirely, and the grid
 * leaves the contents of its cells to a callback.
 */
#include "uToolkit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
// ignored.
QColor ToQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor ToTColor(const QColor& color)
{
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}

void ApplyFontStyles(QFont& font, TFontStyles styles)
{
    // Each style is set either way, so a style missing from the set is switched off rather than
    // left as it was.
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
}

TFontStyles FontStylesOf(const QFont& font)
{
    return (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) |
           (font.underline() ? fsUnderline : 0u) | (font.strikeOut() ? fsStrikeOut : 0u);
}

QFont ArialFont(int pixelSize, TFontStyles styles)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    ApplyFontStyles(font, styles);
    return font;
}

void SetBackground(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
    // Qt paints the palette colour behind a child widget only with auto-fill on, and takes it from
    // the role set here.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

void SetFontColor(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    // Qt widgets draw their text from either role: labels use WindowText, entry fields use Text.
    palette.setColor(QPalette::WindowText, ToQColor(color));
    palette.setColor(QPalette::Text, ToQColor(color));
    widget->setPalette(palette);
}

QObject* FindComponent(const QObject* owner, const QString& name)
{
    // If several children share the name, the first in the child list wins.
    for (QObject* child : owner->children())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    return nullptr;
}

TStaticText::TStaticText(QWidget* parent) : QLabel(parent)
{
    // By default QLabel guesses the format and would render text that looks like HTML as markup.
    setTextFormat(Qt::PlainText);
}

void TStaticText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The widget keeps the mouse from press to release, so a release outside it does arrive here;
    // it cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    ClickModifiers = event->modifiers();
    emit clicked();
    ClickModifiers = {};
}

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {}

void TCheckBox::paintEvent(QPaintEvent* /*event*/)
{
    // The classic flat box, drawn directly: a one-pixel frame, a white field
    // (grey while pressed or disabled) and the 7 x 7 check mark of three-pixel
    // strokes. Cheap enough for the hundreds of boxes of a year calendar.
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect box = rect();
    // The whole box is filled with the frame colour first; the second fill, one pixel smaller on
    // each side, leaves the frame.
    painter.fillRect(box, colours.color(hasFocus() ? QPalette::WindowText : QPalette::Dark));
    const bool sunken = isDown() || !isEnabled();
    painter.fillRect(box.adjusted(1, 1, -1, -1), colours.color(sunken ? QPalette::Button : QPalette::Base));
    if (!isChecked()) return;
    // The top row of each column of the mark. Column 2 covers rows 4 to 6 and column 6 rows 0 to
    // 2, which makes the mark 7 high.
    static constexpr int StrokeTops[] = {2, 3, 4, 3, 2, 1, 0};
    // In a 13 x 13 box the centre is (6, 6), so the mark starts at (3, 3) and leaves three pixels
    // on each side.
    const QPoint mark = box.center() - QPoint(3, 3);
    const QColor ink = colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < 7; ++i) painter.fillRect(mark.x() + i, mark.y() + StrokeTops[i], 1, 3, ink);
}

bool TCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void TCheckBox::keyPressEvent(QKeyEvent* event)
{
    // A key taken here does not reach QCheckBox, so a callback that takes Space also keeps it from
    // pressing the box.
    if (OnKey && OnKey(*event)) {
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TCheckBox::keyReleaseEvent(QKeyEvent* event)
{
    // Qt toggles the box when Space is released, not when it is pressed, so the modifiers are
    // recorded here.
    ClickModifiers = event->modifiers();
    QCheckBox::keyReleaseEvent(event);
    ClickModifiers = {};
}

void TCheckBox::mouseReleaseEvent(QMouseEvent* event)
{
    ClickModifiers = event->modifiers();
    QCheckBox::mouseReleaseEvent(event);
    ClickModifiers = {};
}

void TCheckBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    if (OnFocusChange) OnFocusChange();
}

void TCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    if (OnFocusChange) OnFocusChange();
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::TabFocus);  // a click leaves the focus where it was
}

void TSpeedButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence -3 against 2:
    // the margin is two pixels on all sides.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

QString PlainCaption(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the mark and keeps what follows: "&Save" gives "Save", "A&&B" gives "A&B". A lone
        // "&" at the end stays.
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain.trimmed();
}

TDrawGrid::TDrawGrid(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to clear the widget first, so paintEvent has to fill the whole exposed area,
    // even without an OnDrawCell.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TDrawGrid::CellRect(int col, int row) const
{
    return QRect(col * (DefaultColWidth + GridLineWidth), row * (DefaultRowHeight + GridLineWidth),
                 DefaultColWidth, DefaultRowHeight);
}

void TDrawGrid::Repaint()
{
    repaint();
}

void TDrawGrid::UpdateCell(int col, int row)
{
    update(CellRect(col, row));
}

void TDrawGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (!OnDrawCell) return;
    for (int row = 0; row < RowCount; ++row)
        for (int col = 0; col < ColCount; ++col) {
            const QRect cell = CellRect(col, row);
            if (!cell.intersects(event->rect())) continue;
            // Keeps a pen, font or clip set by the callback from reaching the next cell.
            painter.save();
            OnDrawCell(col, row, cell, painter);
            painter.restore();
        }
}
