/*
 * Supplies the parts the forms are built from: PNG pictures out of the compiled-in resources, and
 * panels, labels and flat buttons carrying the object names they are later looked up by. Pictures
 * and the application icon are read through ReadPng, which registers the resources before it opens
 * anything. Button glyphs are pairs of such pictures, while the application icon is an engine that
 * loads its sizes on demand.
 */
#include "uFormKit.h"

#include <QIconEngine>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <map>

#include "uApplication.h"

// Has to stay outside any namespace: Q_INIT_RESOURCE declares the function it calls, and inside a
// namespace that name would not link.
static void InitPictures()
{
    // The resources live in a static library: register them once by hand.
    static const bool registered = [] {
        Q_INIT_RESOURCE(wakanto);
        return true;
    }();
    (void)registered;
}

char KeyChar(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        // Keys that type nothing, several characters or a non-ASCII letter give 0: "a" gives 97,
        // "ą" (U+0105) gives 0.
        return event.text().size() == 1 && event.text().at(0).unicode() < 128 ? char(event.text().at(0).unicode())
                                                                                : 0;
    }
}

// Read as PNG by name: a reader left to guess the format would load every
// image format plugin (the SVG one with its library) to ask it.
static QPixmap ReadPng(const QString& file)
{
    InitPictures();
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    // A file that is missing or cannot be decoded ends as a null pixmap, with no error raised.
    return QPixmap::fromImage(reader.read());
}

QPixmap Picture(const QString& name, QSize size)
{
    return ReadPng(QStringLiteral(":/pictures/%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
}

namespace {

// The application icon's PNGs, each read only when a size near it is first
// asked for: most runs never draw the large ones.
class TApplicationIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int wanted = std::max(size.width(), size.height());
        // Starts from the largest size, so a request above 256 still gets a picture. The sizes
        // must stay ascending for the loop to stop at the smallest one that is big enough: 40
        // picks 48.
        int chosen = Sizes.back();
        for (const int available : Sizes)
            if (available >= wanted) {
                chosen = available;
                break;
            }
        QPixmap& read = Read[chosen];
        if (read.isNull()) read = ReadPng(QStringLiteral(":/pictures/org.wakanto.Wakanto-%1.png").arg(chosen));
        // A request that is not square is scaled even when its longer side matches: 48 x 24 reads
        // the 48 picture and returns it at 24 x 24.
        return chosen == wanted && size.width() == size.height()
                   ? read
                   : read.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QIconEngine* clone() const override { return new TApplicationIconEngine(*this); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : Sizes) sizes << QSize(size, size);
        return sizes;
    }

private:
    static constexpr std::array Sizes{16, 22, 24, 32, 48, 64, 128, 256};
    std::map<int, QPixmap> Read;
};

}  // namespace

QIcon ApplicationIcon()
{
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new TApplicationIconEngine);
}

QIcon Glyph(const QString& name)
{
    QIcon icon;
    icon.addPixmap(Picture(name, QSize(16, 16)));
    // The second size lets a high-density screen draw a sharp glyph instead of enlarging the
    // 16-pixel one.
    icon.addPixmap(Picture(name, QSize(32, 32)));
    return icon;
}

QWidget* MakePanel(QWidget* parent, const QString& name, TColor color)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    if (color != 0xFFFFFFFFu) SetBackground(panel, color);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setText(text);
    return label;
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption,
                             const QIcon& glyph, const QRect& geometry, const QString& hint)
{
    auto* button = new TSpeedButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->setIcon(glyph);
    SetCaption(button, caption);
    button->setGeometry(geometry);
    if (!hint.isEmpty()) {
        button->setToolTip(PlainCaption(hint));
        // Read once, when the button is built; a later change of HintHidePause does not reach it.
        button->setToolTipDuration(Application.HintHidePause);
    }
    return button;
}

void SetCaption(QToolButton* button, const QString& caption)
{
    button->setText(caption);
    button->setAccessibleName(PlainCaption(caption));
}
