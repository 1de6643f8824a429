// The editing window's print and calendar export: what the calendar shows,
// saved or not, on one A4 page (printed to a PDF file) and as iCalendar; and
// each day on the pages in the colour the calendar paints it.

#include <QLineEdit>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include "UTCalendarSelector.h"
#include "UWorkingWithSimpleXml.h"
#include "UiTestKit.h"
#include "uModules.h"
#include "uStartUp.h"
#include "uYearPage.h"

namespace {

// The output of a program; a null string when it cannot be run.
QString Output(const QString& program, const QStringList& arguments)
{
    // A program that does not start, runs past two minutes or exits with a status other than 0
    // gives the null string as well.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// January 2027, where the 1st is a Friday, with one day marked.
TPlanYear January2027(int day, std::uint8_t mark)
{
    // Months and days count from 0 in Marks, so 5 January is Marks[0][4]. `day` must be 1 to 31.
    TPlanYear year;
    year.Year = 2027;
    year.Marks[0][std::size_t(day - 1)] = mark;
    return year;
}

// The employee's page or the team's first page of `year`, at half a pixel a
// tenth of a millimetre.
QImage Page(bool team, const TPlanYear& year)
{
    const QSizeF size = team ? QSizeF(TYearPage::TeamWidthMm, TYearPage::TeamHeightMm) * 5
                             : QSizeF(TYearPage::EmployeeWidthMm, TYearPage::EmployeeHeightMm) * 5;
    // The image is rounded to whole pixels while the page is drawn to the unrounded size. The fill
    // is needed because a new QImage holds undefined pixels.
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (team)
        TYearPage::DrawTeamPage(painter, QRectF(QPointF(), size), TTeamYear{2027, {year}, -1}, 0);
    else
        TYearPage::DrawEmployeePage(painter, QRectF(QPointF(), size), year);
    return image;
}

// The cell of January `day` on the page, inside its lines: the day chosen
// turns only its own cell yellow.
QRect CellOnPage(bool team, int day)
{
    // Both drawings differ only in the mark of `day`, so no layout measurements are needed here.
    const QImage none = Page(team, January2027(day, 0));
    const QImage chosen = Page(team, January2027(day, TPlanYear::Chosen));
    const QColor yellow(255, 255, 0);
    // Starts as a null rectangle and grows by each pixel that turned yellow, ending as their
    // bounding box. If none did, it stays empty and the caller's size check fails.
    QRect cell;
    for (int y = 0; y < chosen.height(); ++y)
        for (int x = 0; x < chosen.width(); ++x)
            if (chosen.pixelColor(x, y) == yellow && none.pixelColor(x, y) != yellow) cell |= QRect(x, y, 1, 1);
    return cell;
}

// The colour the year calendar paints January `day` of `year` in.
QColor CellInCalendar(const TPlanYear& year, int day)
{
    // The host is declared before the calendar so that the calendar is destroyed first. In the
    // other order the host would delete a child that lives on the stack.
    QWidget host;
    host.resize(1200, 540);
    TYearCalendarSelector calendar(&host);
    calendar.CurrentDate = [] { return QDate(2000, 1, 1); };  // no today's outline
    calendar.SetYearData(year.Year, year.DayStates());
    calendar.ShowYear(true);
    // Months is read from 1 for January here, while TPlanYear::Marks starts at 0.
    const TCalendarSelector& january = *calendar.Months[1];
    const QImage grid = january.Grid->grab().toImage();
    // Looks the day up by its number in the grid's cells, starting at row 1, and takes the colour
    // at the middle of its cell. A day that is not found gives an invalid colour, which the caller
    // tests for.
    for (int column = 0; column <= 6; ++column)
        for (int row = 1; row <= 6; ++row)
            if (january.Cells[column][row].Day == day) return grid.pixelColor(january.Grid->CellRect(column, row).center());
    return {};
}

}  // namespace

// Most tests follow one path: ShowAndTick() opens the plan with one unsaved day, the answers to
// the coming dialogs are queued in Script, an action is triggered, and then the log and the files
// are compared. Answers come before the trigger because the dialogs are modal and run inside it.
class PlanPrintTest : public QObject {
    Q_OBJECT

    TDialogScript Script;
    // Owned here, while the editor holds only a bare pointer to it, so it is released after the
    // forms.
    std::unique_ptr<TWorkingWithSingleXML> Plan;
    // Points at the form made by CreateForms() and is set again in init(), since FreeForms() ends
    // the previous one.
    TfEditSingleCalendar* Editor = nullptr;
    // Lives as long as the test object, so files written by one test are still there for the next.
    QTemporaryDir Dir;

    // 2027: 26 days due, 4 carried over, 5 to 9 July chosen, 1 and 6 January
    // free; one more day, 14 July, ticked in the window and not saved.
    void ShowAndTick()
    {
        Plan = std::make_unique<TWorkingWithSingleXML>();
        Plan->PlanData.IdYear = 2027;
        Plan->PlanData.FreeDays = {"20270101", "20270106"};
        // Print and export propose their files in this folder, although the plan itself is never
        // written to it here.
        Plan->PlanData.FileName = Dir.filePath(QStringLiteral("plan.kwgu")).toStdString();
        Plan->EmployeeData.Name = "\xA3ucja";  // Łucja in code page 1250
        Plan->EmployeeData.Surname = "\x8Cwi\xEAtek";  // Świętek
        Plan->EmployeeData.IdEmployee = "0042";
        Plan->EmployeeData.ThisYearDays = 26;
        Plan->EmployeeData.LastYearDays = 4;
        Plan->EmployeeData.SelectedDays = {"20270705", "20270706", "20270707", "20270708", "20270709"};
        Editor->PlanDocument = Plan.get();
        Editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(Editor, WaitDeadline));
        // The tick changes only what the window shows: six days there against five in the plan.
        // That tells output taken from the calendar (30 - 6 = 24 left) from output taken from the
        // plan (25 left).
        DayBox(7, 14)->click();
    }

private slots:
    void init()
    {
        QVERIFY(Dir.isValid());
        Script = {};
        CreateForms();
        Editor = fEditSingleCalendar;
        MarkingUnchangeable = false;
    }

    void cleanup()
    {
        // An entry that starts with "unexpected" fails the test here, even if the test itself
        // never compared the log.
        for (const QString& seen : std::as_const(Script.Log)) QVERIFY2(!seen.startsWith("unexpected"), qPrintable(seen));
        Application.ModalAnswers.clear();
        FreeForms();
        // Comes after FreeForms() because the editor still points to the plan until then.
        Plan.reset();
    }

    void pagesPaintEachDayAsTheCalendarDoes_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("mark");
        // The marks are bits and can be combined with |. With the 1st a Friday, the 2nd and 9th
        // are Saturdays and the 3rd and 10th Sundays, which the row names rely on.
        constexpr int F = TPlanYear::Free, C = TPlanYear::Chosen, U = TPlanYear::Unchangeable;
        QTest::newRow("a working weekday") << 4 << 0;
        QTest::newRow("a free weekday") << 6 << F;
        QTest::newRow("a free Saturday") << 2 << F;
        QTest::newRow("a free Sunday") << 3 << F;
        QTest::newRow("a chosen weekday") << 5 << C;
        QTest::newRow("a chosen Saturday") << 9 << C;
        QTest::newRow("a chosen free weekday") << 6 << (F | C);
        QTest::newRow("an unchangeable weekday") << 7 << U;
        QTest::newRow("an unchangeable chosen weekday") << 8 << (C | U);
        QTest::newRow("an unchangeable chosen free Sunday") << 10 << (F | C | U);
    }

    void pagesPaintEachDayAsTheCalendarDoes()
    {
        QFETCH(int, day);
        QFETCH(int, mark);
        const TPlanYear year = January2027(day, std::uint8_t(mark));
        // The calendar widget sets the expected colour, so a change of its palette has to reach
        // both pages too.
        const QColor calendar = CellInCalendar(year, day);
        QVERIFY(calendar.isValid());
        for (const bool team : {false, true}) {
            // The cell is found with marks of its own, not those of the row, so it is located even
            // where the row leaves the day uncoloured.
            const QRect cell = CellOnPage(team, day);
            // More than 4 pixels each way keeps the sample point, 2 pixels in from the corner,
            // inside the cell.
            QVERIFY(cell.width() > 4 && cell.height() > 4);
            // Near the corner, away from the day's number.
            const QColor page = Page(team, year).pixelColor(cell.topLeft() + QPoint(2, 2));
            // The team page shades a public holiday on a weekday (6 January)
            // that shows no leave, where the calendar shows a free day.
            const bool holiday = team && day == 6 && !year.IsChosen(1, 6) && !year.IsUnchangeable(1, 6);
            const QColor expected = holiday ? QColor(255, 214, 153) : calendar;
            QVERIFY2(page == expected, qPrintable(QStringLiteral("%1 page: %2, expected: %3")
                                                      .arg(team ? "team" : "employee", page.name(), expected.name())));
        }
    }

    void calendarMenuOffersPrintAndExport()
    {
        // With this policy Qt builds the context menu from the widget's own actions, so comparing
        // actions() checks the menu's content and order without opening it.
        QCOMPARE(Editor->ScrollBox1->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(Editor->ScrollBox1->actions(), (QList<QAction*>{Editor->PrintAction, Editor->ExportAction}));
        QCOMPARE(Editor->PrintAction->text(), QStringLiteral("Drukuj plan…"));
        QCOMPARE(Editor->PrintAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QCOMPARE(Editor->ExportAction->text(), QStringLiteral("Eksportuj do kalendarza (.ics)…"));
        QCOMPARE(Editor->ExportAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    }

    // The same two within reach on the window: buttons that show their
    // shortcuts, between the legend and the designed buttons, which stay put.
    void windowButtonsPrintAndExport()
    {
        ShowAndTick();
        // Wide enough for both buttons to fit between the legend and Panel5. The narrower width at
        // the end of the test makes them hide.
        Editor->resize(1190, 674);
        QCOMPARE(Editor->SBDrukuj->text(), QStringLiteral("Drukuj… (Ctrl+P)"));
        QCOMPARE(Editor->SBEksport->text(), QStringLiteral("Eksportuj .ics… (Ctrl+E)"));
        QCOMPARE(Editor->SBDrukuj->accessibleDescription(), QStringLiteral("Drukuj plan… (Ctrl+P)"));
        // Fixed positions, so that adding the two buttons cannot shift the designed ones
        // unnoticed.
        QCOMPARE(Editor->SBZapisz->geometry(), QRect(88, 6, 105, 23));
        QCOMPARE(Editor->SBAnuluj->geometry(), QRect(200, 6, 105, 23));
        for (QToolButton* button : {Editor->SBDrukuj, Editor->SBEksport}) {
            QVERIFY(button->isVisible());
            QVERIFY(button->geometry().left() > Editor->StaticText2->geometry().right());
            QVERIFY(button->geometry().right() < Editor->Panel5->geometry().left());
        }
        Script.Close();
        Script.NoMore();
        Editor->SBDrukuj->click();
        // One entry, the dialog's title, shows that the button opened the print dialog and that
        // closing it brought no message.
        QCOMPARE(Script.Log, QStringList{QStringLiteral("Drukuj plan")});
        // The designed width leaves no room: the buttons give way, the menu stays.
        Editor->resize(966, 674);
        QVERIFY(!Editor->SBDrukuj->isVisible() && !Editor->SBEksport->isVisible());
    }

    void printsWhatTheCalendarShowsOnOneA4Page()
    {
        ShowAndTick();
        const QString pdf = Dir.filePath(QStringLiteral("plan.pdf"));
        bool answered = false;
        // Runs while the print dialog is open, inside the key press below. The cast is unchecked
        // and relies on the first dialog being the print dialog.
        Script.Then([&](QDialog& form) {
            Script.Log << form.windowTitle();
            QPrinter* printer = static_cast<QPrintDialog&>(form).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // Tells a dialog that was answered from a shortcut that never opened one.
            answered = true;
            form.done(QDialog::Accepted);
        });
        Script.NoMore();
        // Qt matches a window's shortcut only while that window is active, so the key press waits
        // for it.
        QVERIFY(QTest::qWaitForWindowActive(Editor, WaitDeadline));
        QTest::keyClick(Editor, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(answered);
        // value(0) gives an empty string for an empty log, so a missing entry fails the comparison
        // instead of stopping the program.
        QCOMPARE(Script.Log.value(0), QStringLiteral("Drukuj plan"));

        const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
        // Only the reading of the PDF depends on the tool; by now the dialog has been opened and
        // accepted.
        if (info.isNull()) QSKIP("pdfinfo (poppler-utils) is not available");
        QVERIFY2(info.contains(QStringLiteral("Pages:           1\n")), qPrintable(info));
        // A4 is 210 by 297 mm, or 595.28 by 841.89 points. The pattern allows decimals and a
        // height cut to 841 or rounded to 842.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size: +595(\\.[0-9]+)? x 84[12](\\.[0-9]+)? pts"))),
                 qPrintable(info));
        const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The figures count the unsaved tick: 26 + 4 = 30 in all, less 6 shown days, leaves 24.
        // The five days in a row become one range and 14 July stands alone.
        for (const char* expected :
             {"Grafik urlopowy na rok 2027", "Łucja Świętek (0042)", "Urlop należny: 26", "Urlop zaległy: 4",
              "Urlopu do wykorzystania łącznie: 30", "Pozostało: 24", "Styczeń", "Grudzień",
              "Okresy urlopu: 05.07–09.07, 14.07", "data i podpis pracownika", "data i podpis przełożonego"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Nothing was saved into the plan.
        QCOMPARE(Plan->EmployeeData.SelectedDays.size(), std::size_t(5));
        // Printed by the print module, which the program loaded for it.
        QVERIFY(Mapped(TModules::File("print").toStdString()));
    }

    // Printed to a file, the plan's folder and the employee's own name.
    void printProposesAFileNextToThePlanNamedForTheEmployee()
    {
        ShowAndTick();
        QString proposed;
        Script.Then([&](QDialog& form) {
            proposed = static_cast<QPrintDialog&>(form).printer()->outputFileName();
            // Where the dialog has an enabled file name field, its text replaces the printer's
            // name, being what the user would see. Without one, the printer's own name is
            // compared.
            if (auto* field = form.findChild<QLineEdit*>(QStringLiteral("filename")); field && field->isEnabled())
                proposed = field->text();
            // The proposal is all that is wanted, so the dialog is rejected and nothing is
            // printed.
            form.reject();
        });
        Script.NoMore();
        Editor->PrintAction->trigger();
        QCOMPARE(proposed, Dir.filePath(QStringLiteral("Grafik urlopowy 2027 Łucja Świętek.pdf")));
    }

    void cancelledPrintDialogPrintsNothing()
    {
        ShowAndTick();
        Script.Close();
        Script.NoMore();
        Editor->PrintAction->trigger();
        // The title as the only entry also shows that cancelling is not reported as an error.
        QCOMPARE(Script.Log, QStringList{QStringLiteral("Drukuj plan")});
    }

    void exportsTheShownChosenDaysAsICalendar()
    {
        ShowAndTick();
        const QString ics = Dir.filePath(QStringLiteral("urlop.ics"));
        Script.Then([&](QDialog& form) {
            auto& dialog = static_cast<QFileDialog&>(form);
            // Logs the title, the folder and the proposed name before the next line picks another
            // file, so the proposal is checked as the user would first see it.
            Script.Log << form.windowTitle() + '|' + dialog.directory().absolutePath() + '|' +
                              dialog.selectedFiles().value(0);
            dialog.selectFile(ics);
            form.done(QDialog::Accepted);
        });
        Script.NoMore();
        QVERIFY(QTest::qWaitForWindowActive(Editor, WaitDeadline));
        QTest::keyClick(Editor, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(Script.Log.value(0), QStringLiteral("Eksportuj do kalendarza|") + Dir.path() + '|' +
                                          Dir.filePath(QStringLiteral("urlop 2027 Łucja Świętek.ics")));

        QFile file(ics);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // 5 to 9 July form one event and 14 July another. DTEND in iCalendar is the day after the
        // last one, hence 20270710 for a leave that ends on the 9th and 20270715 for the single
        // day.
        QCOMPARE(text.count(QStringLiteral("BEGIN:VEVENT")), 2);
        for (const char* expected :
             {"UID:urlop-0042-2027-1@wakanto", "DTSTART;VALUE=DATE:20270705", "DTEND;VALUE=DATE:20270710",
              "UID:urlop-0042-2027-2@wakanto", "DTSTART;VALUE=DATE:20270714", "DTEND;VALUE=DATE:20270715",
              "SUMMARY:Urlop: Łucja Świętek"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Written by the iCalendar module with libical, loaded for it.
        QVERIFY(Mapped(TModules::File("calendar-file").toStdString()));
        QVERIFY(Mapped("/libical.so."));
    }

    // Where a module cannot be loaded, the window says why and goes on.
    void aModuleThatCannotBeLoadedIsSaidAndNothingElseHappens()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Only the owner may write to the folder, so the missing file is what gets reported and
        // not the folder's permissions.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Points the module lookup at the empty folder before either action runs.
        TModules::FolderForTests = folder.path();
        ShowAndTick();
        // One answer for each of the two messages: print fails first, then export.
        Script.Close();
        Script.Close();
        Script.NoMore();
        Editor->PrintAction->trigger();
        Editor->ExportAction->trigger();
        // Cleared before the comparisons, because a failed one returns at once and would leave the
        // static folder set for the tests that follow.
        TModules::FolderForTests.clear();
        QCOMPARE(Script.Log, (QStringList{QStringLiteral("Błąd|Nie można wydrukować planu: brak pliku %1/print.so.")
                                              .arg(folder.path()),
                                          QStringLiteral("Błąd|Nie można eksportować planu do kalendarza: brak pliku "
                                                         "%1/calendar-file.so.")
                                              .arg(folder.path())}));
        // Neither failure closes the editing window.
        QVERIFY(Editor->isVisible());
    }

    // A module is taken only from a folder and a file that nobody but root
    // or the user may change, and only when it is one of this program's.
    void modulesAreLoadedOnlyFromAGuardedFolder_data()
    {
        QTest::addColumn<QString>("plant");
        // %1 stands for the folder and %2 for the module file; both are filled in by the test. An
        // empty refusal means that the module must load.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no folder") << "no folder" << "brak folderu modułów %1.";
        QTest::newRow("no file") << "no file" << "brak pliku %2.";
        QTest::newRow("a link to the module") << "link" << "%2 nie jest zwykłym plikiem.";
        QTest::newRow("a folder in its place") << "folder" << "%2 nie jest zwykłym plikiem.";
        QTest::newRow("folder writable by the group") << "group folder" << "%1 mogą zmieniać inni użytkownicy.";
        QTest::newRow("file writable by others") << "others file" << "%2 mogą zmieniać inni użytkownicy.";
        QTest::newRow("file of another user") << "other owner" << "%2 nie należy do administratora (root) ani do użytkownika.";
        // An intact library that fails only on the entry asked for, so this row gets past the
        // checks on folder and file.
        QTest::newRow("another program's library") << "foreign" << "%2 pochodzi z innej wersji programu.";
        QTest::newRow("the module") << "module" << "";
    }
    void modulesAreLoadedOnlyFromAGuardedFolder()
    {
        QFETCH(QString, plant);
        QFETCH(QString, refusal);
        // A new folder for each row, so nothing planted for one row is seen by another.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath(QStringLiteral("modules"));
        const QString file = folder + QStringLiteral("/calendar-file.so");
        const QString real = TModules::File("calendar-file");
        if (plant != QLatin1String("no folder")) {
            QVERIFY(QDir().mkdir(folder));
            // The mode is set outright because mkdir's result depends on the umask. 0775 adds
            // write permission for the group and is used by one row only.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), plant == QLatin1String("group folder") ? 0775 : 0755) == 0);
        }
        // The link leads to the genuine module, so the refusal can only come from its being a
        // link.
        if (plant == QLatin1String("link")) QVERIFY(QFile::link(real, file));
        if (plant == QLatin1String("folder")) QVERIFY(QDir().mkdir(file));
        // The print module under the iCalendar module's name: it has no such entry.
        if (plant == QLatin1String("foreign")) QVERIFY(QFile::copy(TModules::File("print"), file));
        // These rows plant the genuine module, so the three refused ones differ from the accepted
        // one in a single permission or owner.
        if (plant == QLatin1String("module") || plant == QLatin1String("group folder") ||
            plant == QLatin1String("others file") || plant == QLatin1String("other owner"))
            QVERIFY(QFile::copy(real, file));
        // isFile() follows links, and so does chmod. Without the second test the link row would
        // change the mode of the real module. 0757 lets others write.
        if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink())
            QVERIFY(::chmod(QFile::encodeName(file).constData(), plant == QLatin1String("others file") ? 0757 : 0755) == 0);
        if (plant == QLatin1String("other owner")) {
            // Changing a file's owner needs root, so the row is skipped for an ordinary user.
            if (::geteuid() != 0) QSKIP("only root can give a file to another user");
            QVERIFY(::chown(QFile::encodeName(file).constData(), 12345, 12345) == 0);
        }
        const TModuleLoad load = TModules::LoadFrom(folder, "calendar-file", "WakantoCalendarFileModule");
        QCOMPARE(load.Error, QString(refusal).replace(QStringLiteral("%1"), folder).replace(QStringLiteral("%2"), file));
        // Error and Table go together: a refusal comes without a table, and a load without an
        // error must bring one.
        QCOMPARE(load.Table != nullptr, refusal.isEmpty());
        if (load.Table) {
            // The table has no type of its own, so the cast relies on the entry name passed to
            // LoadFrom(). Calling Write with nothing to export shows that the loaded function
            // really runs.
            const auto* module = static_cast<const TCalendarFileModule*>(load.Table);
            QVERIFY(module->Write({}, 0).starts_with("BEGIN:VCALENDAR"));
        }
    }

    // A calendar file is no plan: another program's lock on it does not stop
    // the export, and a failure says why.
    void exportReplacesACalendarFileHeldByAnotherProgramAndSaysWhyItFails()
    {
        ShowAndTick();
        const QString ics = Dir.filePath(QStringLiteral("urlop.ics"));
        // The folder "brak" is never made, so writing there fails with ENOENT, the error expected
        // at the end.
        const QString nowhere = Dir.filePath(QStringLiteral("brak/urlop.ics"));
        {
            QFile old(ics);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Known content, so that the later check for BEGIN:VCALENDAR proves the file was
            // replaced.
            old.write("old");
        }
        // A flock lock belongs to the open file, not to the process, so this one conflicts with a
        // second open in this same program just as another program's would. LOCK_NB makes a
        // failure show at once instead of waiting.
        const int held = ::open(QFile::encodeName(ics).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
        // Two file dialogs are answered in order: the first export goes to the locked file, the
        // second to the missing folder.
        for (const QString& path : {ics, nowhere})
            Script.Then([path](QDialog& form) {
                static_cast<QFileDialog&>(form).selectFile(path);
                form.done(QDialog::Accepted);
            });
        // Answers the error message of the second export.
        Script.Close();
        Script.NoMore();
        Editor->ExportAction->trigger();
        Editor->ExportAction->trigger();
        ::close(held);
        QFile file(ics);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("BEGIN:VCALENDAR"));
        // The file dialog answers above log nothing, so this single entry also proves that the
        // export over the locked file raised no message.
        QCOMPARE(Script.Log, QStringList{QStringLiteral("Błąd|Nie udało się zapisać pliku kalendarza: ") + nowhere +
                                         QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(ENOENT)))});
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PlanPrintTest)
#include "tst_planPrint.moc"
