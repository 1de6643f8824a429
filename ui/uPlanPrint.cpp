#include "uPlanPrint.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>
#include <ctime>

#include "uApplication.h"
#include "uInfoForm.h"
#include "uModules.h"
#include "uPlainFile.h"

namespace {

int ShowModal(QDialog& dialog)
{
    return Application.ShowModal(dialog);
}

// The module, or nothing once the user has been told why it is missing.
template <typename TModule>
const TModule* Needed(const TModule* (*load)(QString&), const QString& failed)
{
    QString missing;
    const TModule* module = load(missing);
    if (!module) infoForm->Inform(QStringLiteral("Błąd"), failed + missing);
    return module;
}

}  // namespace

void TPlanPrint::Print(QWidget* parent, const TPlanYear& year, const QString& planFile)
{
    const TPrintModule* module = Needed(&TModules::Print, QStringLiteral("Nie można wydrukować planu: "));
    if (!module) return;
    // Printed to a file, the plan's folder and a name of this employee's own,
    // so that a second employee's print does not replace the first.
    const TPrintModule::TOutcome printed =
        module->Print(parent, year, QStringLiteral("Grafik urlopowy %1").arg(year.Year),
                      ProposedFile(year, planFile, QStringLiteral("Grafik urlopowy"), QStringLiteral(".pdf")), &ShowModal);
    if (printed == TPrintModule::TOutcome::Failed)
        infoForm->Inform(QStringLiteral("Błąd"), QStringLiteral("Nie udało się wydrukować planu."));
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
    const TCalendarFileModule* module =
        Needed(&TModules::CalendarFile, QStringLiteral("Nie można eksportować planu do kalendarza: "));
    if (!module) return;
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
    const std::string bytes = module->Write({year}, std::time(nullptr));
    const TFileResult written = WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes, {.Replace = true});
    if (!written) {
        QString message = QStringLiteral("Nie udało się zapisać pliku kalendarza: ") + path;
        if (written.Error != 0) message += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(written.Error)));
        infoForm->Inform(QStringLiteral("Błąd"), message);
    }
}
