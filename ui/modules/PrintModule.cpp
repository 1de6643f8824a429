// The print module: the print dialog and the year's page on A4, with
// QtPrintSupport and the page drawing, loaded only when a plan is printed.

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include "uModuleEntries.h"
#include "uYearPage.h"

namespace {

TPrintModule::TOutcome Print(QWidget* parent, const TPlanYear& year, const QString& documentName,
                             const QString& outputFile, int (*showModal)(QDialog&))
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);  // the page keeps its own margins
    printer.setDocName(documentName);
    printer.setOutputFileName(outputFile);
    // The proposal must not put printing to a file before a real printer.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drukuj plan"));
    if (showModal(dialog) != QDialog::Accepted) return TPrintModule::TOutcome::Cancelled;
    // The largest A4-shaped rectangle that fits the paper, centred.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double scale = std::min(paper.width() / TYearPage::EmployeeWidthMm, paper.height() / TYearPage::EmployeeHeightMm);
    QRectF page(0, 0, TYearPage::EmployeeWidthMm * scale, TYearPage::EmployeeHeightMm * scale);
    page.moveCenter(QRectF(QPointF(), paper.size()).center());
    QPainter painter;
    if (!painter.begin(&printer)) return TPrintModule::TOutcome::Failed;
    TYearPage::DrawEmployeePage(painter, page, year);
    painter.end();
    return TPrintModule::TOutcome::Printed;
}

const TPrintModule Table{ModuleInterfaceVersion, &Print};

}  // namespace

WAKANTO_MODULE_ENTRY const void* WakantoPrintModule()
{
    return &Table;
}
