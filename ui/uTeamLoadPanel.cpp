/*
 * Draws a strip of two text lines with small painted samples, which callers fill through three
 * setters. ShowLegend and ShowReason both write the upper line and replace each other, while
 * ShowNote writes the lower one on its own. Each ends in Refit, which works out from the texts and
 * LegendShown what is visible, so the texts and the flag must be set before it runs. The height
 * reported to the parent layout follows from that visibility.
 */
#include "uTeamLoadPanel.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "UTCalendarSelector.h"
#include "uFormKit.h"

namespace {

constexpr TColor QuietColor = 0x00505050;
constexpr TColor NoteColor = 0x00000099;  // the hints' dark red: 0x00BBGGRR

// A sample day cell as the calendar paints it, its mark in its top margin.
QPixmap Sample(QWidget* on, std::uint32_t others, std::uint32_t most, bool full)
{
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 80 by 28 pixels, and the coordinates below still span 40 by 14. The ratio must be set before
    // the painter is opened on the pixmap.
    const qreal ratio = on->devicePixelRatioF();
    QPixmap pixmap(QSize(40, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(0, 0, 39, 13);
    PaintTeamMark(painter, QRect(3, 1, 34, 4), others, most, full);
    return pixmap;
}

}  // namespace

TTeamLoadPanel::TTeamLoadPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelTeamLoad"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QFont font = ArialFont(12);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 2, 8, 2);
    rows->setSpacing(2);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(6);
    SampleAway = new QLabel(this);
    SampleAway->setObjectName(QStringLiteral("teamSampleAway"));
    Line = MakeLabel(this, QStringLiteral("labelTeamLoad"), QString(), font);
    Line->setTextFormat(Qt::PlainText);
    Line->setWordWrap(true);
    SampleFull = new QLabel(this);
    SampleFull->setObjectName(QStringLiteral("teamSampleFull"));
    FullText = MakeLabel(this, QStringLiteral("labelTeamFull"), QStringLiteral("limit nieobecnych osiągnięty"), font);
    legend->addWidget(SampleAway);
    legend->addWidget(Line, 1);
    legend->addWidget(SampleFull);
    legend->addWidget(FullText);
    rows->addLayout(legend);
    Note = MakeLabel(this, QStringLiteral("labelTeamNote"), QString(), ArialFont(12, fsBold));
    Note->setTextFormat(Qt::PlainText);
    Note->setWordWrap(true);
    SetFontColor(Note, NoteColor);
    rows->addWidget(Note);
    hide();
}

void TTeamLoadPanel::ShowLegend(const QString& madeAt, std::uint32_t teamSize, std::optional<std::uint32_t> limit,
                                bool ownGuessed)
{
    QString text = QStringLiteral("Obciążenie zespołu z %1: kreski nad dniem to nieobecni koledzy (zespół: %2 os.")
                       .arg(madeAt)
                       .arg(teamSize);
    // Both endings close the bracket opened in the text above.
    text += limit ? QStringLiteral(", limit: %1)").arg(*limit) : QStringLiteral(")");
    if (ownGuessed)
        text += QStringLiteral(". Twoje dni wzięto z planu, nie z pliku: liczby mogą się różnić o jeden");
    Line->setText(text);
    Line->setAccessibleName(text);
    // Takes back the grey that an earlier ShowReason may have left on the line.
    SetFontColor(Line, 0);
    // Two away, or one where the limit is two.
    const std::uint32_t most = limit ? *limit : teamSize - 1;
    // With no limit, a team of 8 gives a scale of 7 and a sample of 2 away; a limit of 2 gives a
    // sample of 1 out of 2.
    SampleAway->setPixmap(Sample(this, most > 2 ? 2 : 1, most, false));
    SampleAway->setAccessibleName(QStringLiteral("Przykład: dzień z nieobecnymi kolegami"));
    SampleAway->show();
    const bool full = limit.has_value();
    SampleFull->setPixmap(Sample(this, most, most, true));
    SampleFull->setAccessibleName(QStringLiteral("Przykład: dzień z osiągniętym limitem"));
    SampleFull->setVisible(full);
    FullText->setVisible(full);
    LegendShown = true;
    Refit();
}

void TTeamLoadPanel::ShowReason(const QString& reason)
{
    Line->setText(reason);
    Line->setAccessibleName(reason);
    SetFontColor(Line, QuietColor);
    SampleAway->hide();
    SampleFull->hide();
    FullText->hide();
    LegendShown = false;
    Refit();
}

void TTeamLoadPanel::ShowNote(const QString& note)
{
    // An unchanged note stops here, so a screen reader is not alerted twice to the same words.
    if (note == Note->text()) return;
    Note->setText(note);
    Note->setAccessibleName(note);
    Refit();
    if (!note.isEmpty()) {
        // Told to a screen reader as it comes, not only when it is reached.
        QAccessibleEvent alert(Note, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void TTeamLoadPanel::Refit()
{
    Line->setVisible(!Line->text().isEmpty());
    // One line of the note's font is held free under a legend; under a reason an empty note takes
    // no room.
    Note->setMinimumHeight(LegendShown ? Note->fontMetrics().lineSpacing() : 0);
    Note->setVisible(LegendShown || !Note->text().isEmpty());
    setVisible(!Line->text().isEmpty() || !Note->text().isEmpty());
    updateGeometry();
}

int TTeamLoadPanel::heightForWidth(int width) const
{
    // isHidden tells an explicit hide from a parent that is not on screen yet; isVisible would
    // give 0 in both cases.
    if (isHidden()) return 0;
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
}
