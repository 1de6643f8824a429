/*
 * Draws the team's pages into one SVG picture held in memory, at 96 units to the inch.
 */
#include "uSvgPages.h"

#include <QBuffer>
#include <QSvgGenerator>

QByteArray SvgPages(const TTeamYear& team)
{
    constexpr double Dpi = 96;
    const QSizeF page(TYearPage::TeamWidthMm / 25.4 * Dpi, TYearPage::TeamHeightMm / 25.4 * Dpi);
    const QSize whole(int(page.width()), int(page.height() * TYearPage::TeamPageCount(team)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(int(Dpi));
    svg.setSize(whole);
    svg.setViewBox(QRect(QPoint(), whole));
    svg.setTitle(PagesTitle(team));
    DrawStackedPages(svg, team, page);
    // The painter inside DrawStackedPages has ended by now, which is what writes the SVG to the
    // buffer.
    return bytes;
}
