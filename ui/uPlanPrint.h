#pragma once
// The editing window's plan on paper and in calendars: the employee's year on
// one A4 page through the print dialog, and the chosen days as an iCalendar
// file. Both take the year as the window shows it, saved or not, and propose
// a file beside the plan named after its employee.

#include <QString>

#include "uPlanYear.h"

class QWidget;

class TPlanPrint {
public:
    // `planFile` is the plan's own file; `parent` owns the dialogs.
    static void Print(QWidget* parent, const TPlanYear& year, const QString& planFile);
    static void Export(QWidget* parent, const TPlanYear& year, const QString& planFile);

    // A file next to the plan: "Grafik urlopowy 2027 Anna Kowalska.pdf".
    static QString ProposedFile(const TPlanYear& year, const QString& planFile, const QString& stem,
                                const QString& suffix);
};
