#pragma once
// The year on paper, drawn with Qt's painter on any device (PDF, SVG, image,
// printer): the team's year at a glance (employees in rows, the days of a
// quarter in columns, the days on which too many are away marked with their
// count) and one employee's year on one A4 page for signature. Titles,
// legends, month and day names in Polish; the calendar's own colours.

#include <QRectF>

#include <vector>

#include "uPlanYear.h"

class QPainter;

class TYearPage {
public:
    // Pages in millimetres: the team's A4 landscape, the employee's A4
    // portrait.
    static constexpr double TeamWidthMm = 297, TeamHeightMm = 210;
    static constexpr double EmployeeWidthMm = 210, EmployeeHeightMm = 297;

    // One page per quarter and per slice of employees that fits a page.
    static int TeamPageCount(const TTeamYear& team);
    static int RowsPerTeamPage();

    // Draws onto `target` (device coordinates of the painter), which should
    // have the page's proportions.
    static void DrawTeamPage(QPainter& painter, const QRectF& target, const TTeamYear& team, int index);
    static void DrawEmployeePage(QPainter& painter, const QRectF& target, const TPlanYear& plan);
};
