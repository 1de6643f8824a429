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

    // How the team's rows share the pages: as few slices of employees as fit
    // with figures of at least 7 points, the rows of a slice stretched to
    // fill the page's height (up to a limit: a small team is not blown up).
    struct TTeamLayout {
        int Slices;          // pages per quarter
        int RowsPerPage;     // employees on a full page
        double RowHeightMm;  // of an employee's row and of the count row
        double FigurePt;     // the size of the figures in the rows
    };
    static TTeamLayout TeamLayout(const TTeamYear& team);

    // One page per quarter and per slice of employees.
    static int TeamPageCount(const TTeamYear& team);
    // The most employees a page holds.
    static int RowsPerTeamPage();

    // Draws onto `target` (device coordinates of the painter), which should
    // have the page's proportions.
    static void DrawTeamPage(QPainter& painter, const QRectF& target, const TTeamYear& team, int index);
    static void DrawEmployeePage(QPainter& painter, const QRectF& target, const TPlanYear& plan);
};
