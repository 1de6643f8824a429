#include "uPlanPrint.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "uApplication.h"
#include "uCalendarFile.h"
#include "uInfoForm.h"
#include "uPlainFile.h"
#include "uYearPage.h"

void TPlanPrint::Print(QWidget* parent, const TPlanYear& year, const QString& planFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);  // the page keeps its own margins
    printer.setDocName(QStringLiteral("Grafik urlopowy %1").arg(year.Year));
    // Printed to a file, the plan's folder and a name of this employee's own,
    // so that a second employee's print does not replace the first.
    printer.setOutputFileName(ProposedFile(year, planFile, QStringLiteral("Grafik urlopowy"), QStringLiteral(".pdf")));
    // The proposal must not put printing to a file before a real printer.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drukuj plan"));
    if (Application.ShowModal(dialog) != QDialog::Accepted) return;
    // The largest A4-shaped rectangle that fits the paper, centred.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double scale = std::min(paper.width() / TYearPage::EmployeeWidthMm, paper.height() / TYearPage::EmployeeHeightMm);
    QRectF page(0, 0, TYearPage::EmployeeWidthMm * scale, TYearPage::EmployeeHeightMm * scale);
    page.moveCenter(QRectF(QPointF(), paper.size()).center());
    QPainter painter;
    if (!painter.begin(&printer)) {
        infoForm->Inform(QStringLiteral("Błąd"), QStringLiteral("Nie udało się wydrukować planu."));
        return;
    }
    TYearPage::DrawEmployeePage(painter, page, year);
    painter.end();
}

QString TPlanPrint::ProposedFile(const TPlanYear& year, const QString& planFile, const QString& stem,
                                 const QString& suffix)
{
    QString employee = QString::fromStdString(year.Name + ' ' + year.Surname).simplified();
    // A name is a file name here: no folder separators, no control characters.
    for (QChar& c : employee)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
    QString name = stem + u' ' + QString::number(year.Year);
    if (!employee.isEmpty()) name += u' ' + employee;
    return QDir(QFileInfo(planFile).absolutePath()).filePath(name + suffix);
}

void TPlanPrint::Export(QWidget* parent, const TPlanYear& year, const QString& planFile)
{
    QFileDialog dialog(parent, QStringLiteral("Eksportuj do kalendarza"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Kalendarz iCalendar (*.ics)"));
    dialog.setDefaultSuffix(QStringLiteral("ics"));
    // Beside the plan and named after its employee, as a print is.
    const QFileInfo proposed(ProposedFile(year, planFile, QStringLiteral("urlop"), QStringLiteral(".ics")));
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.absoluteFilePath());
    if (Application.ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    // The file dialog has asked before an existing file is replaced.
    const std::string bytes = TCalendarFile::Write({year}, std::time(nullptr));
    const TFileResult written = WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes, {.Replace = true});
    if (!written) {
        QString message = QStringLiteral("Nie udało się zapisać pliku kalendarza: ") + path;
        if (written.Error != 0) message += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(written.Error)));
        infoForm->Inform(QStringLiteral("Błąd"), message);
    }
}
