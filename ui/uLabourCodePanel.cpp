/*
 * Shows the hints as small lines packed into rows, with an icon before those that carry a verdict
 * or a caution. ShowHints rebuilds the line widgets, and Place is the single packing routine
 * behind both the positions and the height reported to the layout. The two therefore agree for the
 * same width, and a resize only moves the existing lines.
 */
#include "uLabourCodePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include "uFormKit.h"

namespace {

constexpr int Margin = 8;
constexpr int Gap = 22;      // between lines on one row
constexpr int RowHeight = 14;
constexpr int IconSize = 12;

}  // namespace

TLabourCodePanel::TLabourCodePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelLabourCode"));
    setAccessibleName(QStringLiteral("Wskazówki z Kodeksu pracy"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without this flag a layout would not ask heightForWidth, and the panel would not grow when a
    // narrower window needs more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TLabourCodePanel::ShowHints(const std::vector<TLabourCodeHint>& hints)
{
    Shown = hints;
    // The old lines are deleted at once, so the list must be cleared before anything calls Place,
    // which reads each widget in it.
    qDeleteAll(LineWidgets);
    LineWidgets.clear();
    QStringList read;
    int n = 0;
    for (const TLabourCodeHint& hint : hints) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("labourCodeLine%1").arg(++n));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        using TMark = TLabourCodeHint::TMark;
        if (hint.Mark != TMark::Info) {
            auto* icon = new QLabel(line);
            icon->setObjectName(QStringLiteral("mark"));
            const bool warn = hint.Mark != TMark::Met;
            icon->setPixmap(Picture(warn ? QStringLiteral("warning") : QStringLiteral("tick"), QSize(IconSize, IconSize)));
            icon->setFixedSize(IconSize, IconSize);
            layout->addWidget(icon);
        }
        QLabel* text = MakeLabel(line, QStringLiteral("text"), hint.Text, font());
        text->setTextFormat(Qt::PlainText);
        if (hint.Mark == TMark::NotMet || hint.Mark == TMark::Caution) {
            SetFontColor(text, 0x00000099);  // dark red: 0x00BBGGRR
            QFont bold = text->font();
            bold.setBold(hint.Mark == TMark::Caution);
            text->setFont(bold);
        }
        layout->addWidget(text);
        const QString spoken = LabourCodeMarkWord(hint.Mark) + hint.Text;
        line->setAccessibleName(spoken);
        text->setAccessibleName(spoken);
        line->setToolTip(hint.Text);
        read << spoken;
        // A child added to a parent that is already visible stays hidden until it is shown.
        line->show();
        LineWidgets.push_back(line);
    }
    // The whole panel read at once, a line a rule.
    setAccessibleDescription(read.join(u'\n'));
    setToolTip(read.join(u'\n'));
    updateGeometry();
    std::vector<QRect> places;
    // Placed here as well as in resizeEvent, because new hints that leave the panel's size
    // unchanged bring no resize.
    Place(width(), &places);
    for (std::size_t i = 0; i < places.size(); ++i) LineWidgets[i]->setGeometry(places[i]);
}

// With `places` null it only measures. At width 400, lines of 200, 180 and 100 go to row 0 at x 8,
// row 1 at x 8 (230 + 180 passes 392) and row 0 again at x 230; the height is 2 + 2 * 14 + 2 = 32.
int TLabourCodePanel::Place(int width, std::vector<QRect>* places) const
{
    // Each line goes into the first row with room for it whole, so that a
    // short line fills the end of a row above rather than opening a new one.
    std::vector<int> rowEnds;  // where the next line of each row would start
    for (QWidget* line : LineWidgets) {
        const int w = line->sizeHint().width();
        std::size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] + w > width - Margin) ++row;
        // A new row takes its line without a width test, so one wider than the panel still gets a
        // place; its rectangle is cut at the margin, and the tooltip holds the full text.
        if (row == rowEnds.size()) rowEnds.push_back(Margin);
        const int x = rowEnds[row];
        if (places)
            places->push_back(QRect(x, 2 + int(row) * RowHeight, std::min(w, std::max(0, width - Margin - x)), RowHeight));
        rowEnds[row] = x + w + Gap;
    }
    return rowEnds.empty() ? 0 : 2 + int(rowEnds.size()) * RowHeight + 2;
}

int TLabourCodePanel::heightForWidth(int width) const
{
    return Place(width, nullptr);
}

QSize TLabourCodePanel::sizeHint() const
{
    return {400, heightForWidth(std::max(width(), 400))};
}

QSize TLabourCodePanel::minimumSizeHint() const
{
    // Zero width lets the window shrink freely, while the height still reserves the rows needed at
    // 400 pixels or the present width, whichever is larger.
    return {0, heightForWidth(std::max(width(), 400))};
}

void TLabourCodePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    std::vector<QRect> places;
    Place(event->size().width(), &places);
    for (std::size_t i = 0; i < places.size(); ++i) LineWidgets[i]->setGeometry(places[i]);
}
