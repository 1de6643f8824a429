#pragma once
// The team's year as one SVG picture, pages one under another: made where the
// build has Qt SVG, refused where it has not (a cross build may lack it).

#include <QByteArray>
#include <QPainter>
#include <QSizeF>

#include "uYearPage.h"

// Throws std::runtime_error where this build makes no SVG.
QByteArray SvgPages(const TTeamYear& team);

// The title the page files carry.
inline QString PagesTitle(const TTeamYear& team)
{
    return QStringLiteral("Plan urlopów na rok %1").arg(team.Year);
}

// Draws the team's pages one under another, `pageSize` device units each.
inline void DrawStackedPages(QPaintDevice& device, const TTeamYear& team, QSizeF pageSize)
{
    QPainter painter(&device);
    for (int i = 0; i < TYearPage::TeamPageCount(team); ++i)
        TYearPage::DrawTeamPage(painter, QRectF(QPointF(0, i * pageSize.height()), pageSize), team, i);
}
