// The schedule editing window on a plan document in memory: the counts, the
// limit, the marking mode and the day lists written back.

#include <QAccessible>
#include <QDate>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <climits>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "UWorkingWithSimpleXml.h"
#include "UiTestKit.h"
#include "uLabourCodePanel.h"
#include "uStartUp.h"

namespace {

using TCodes = std::vector<std::string>;

// The caption and the text joined by a bar, the form in which the script logs a dialog. The excess
// is part of the text, so a test that expects this message must go over the limit by exactly one
// day, such as 27 ticks against 26.
const QString LimitMessage =
    QStringLiteral("Informacja|Wybrano więcej dni urlopu niż przysługujący limit o 1 dzień. Popraw grafik.");

// A plan of 2027 whose free days are its weekends and New Year's Day, or,
// without `weekends`, its public holidays on working days alone.
std::unique_ptr<TWorkingWithSingleXML> Plan2027(bool weekends, std::int32_t due, std::int32_t carried)
{
    // Name, chosen days and unchangeable days stay unset. A test that needs chosen days fills them
    // in before it shows the window.
    auto plan = std::make_unique<TWorkingWithSingleXML>();
    plan->PlanData.IdYear = 2027;
    if (weekends) {
        plan->PlanData.FreeDays = {"20270101"};
        // 2027 starts on a Friday and has 52 weeks and a day, so the loop adds 52 Saturdays and 52
        // Sundays. New Year's Day is not among them, which gives 105 different free days, the
        // number checked after a save.
        for (QDate day(2027, 1, 1); day.year() == 2027; day = day.addDays(1))
            if (day.dayOfWeek() >= 6) plan->PlanData.FreeDays.push_back(day.toString(u"yyyyMMdd").toStdString());
    } else
        plan->PlanData.FreeDays = {"20270101", "20270106", "20270329", "20270503", "20270527", "20271101",
                                   "20271111", "20271224"};
    // The limit is the sum of both figures: 26 due and 4 carried over allow 30 days.
    plan->EmployeeData.ThisYearDays = due;
    plan->EmployeeData.LastYearDays = carried;
    return plan;
}

// Reads the colour from the palette rather than from painted pixels, so the result doesn't depend
// on the style or on the window having been drawn.
QColor ColorOf(const QWidget* widget, QPalette::ColorRole role)
{
    return widget->palette().color(role);
}

} // namespace

// Each test, and each data row, gets newly created forms from init. Show, or the test itself, then
// builds a plan, hands it to the window and shows it. From there the test acts as a user would,
// through day boxes, buttons and keys, and reads the result from the labels and from the plan's
// lists. A dialog is answered by a handler queued beforehand, as it is modal and the triggering
// call returns only once it is closed.
class EditSingleCalendarTest : public QObject {
    Q_OBJECT

    TDialogScript Script;
    // Owned here, while the window gets only a plain pointer to it. The document therefore has to
    // outlive the window's use of it, and cleanup frees the forms first.
    std::unique_ptr<TWorkingWithSingleXML> Plan;
    // Not owned: init points it at the window CreateForms has just made, and FreeForms ends that
    // window's life.
    TfEditSingleCalendar* Editor = nullptr;

    // Shows the window on a plan with 20 days due, 6 carried over.
    void Show(const TCodes& selected, const TCodes& unchangeable = {}, bool checkRange = true)
    {
        // The assignment destroys the document of an earlier call, so the window's pointer is set
        // again below before the window is shown.
        Plan = std::make_unique<TWorkingWithSingleXML>();
        Plan->PlanData.IdYear = 2009;
        Plan->PlanData.CheckRange = checkRange;
        // Weekends are not free in this plan, so Saturdays and Sundays have boxes and count when
        // clicked. Only 1 January and 13 April have none. Many expected numbers in the tests rest
        // on this.
        Plan->PlanData.FreeDays = {"20090101", "20090413"};
        Plan->EmployeeData.Name = "Anna";
        Plan->EmployeeData.Surname = "Nowak";
        Plan->EmployeeData.IdEmployee = "A-7";
        // Together with the 6 carried over this gives 26, the number from which the tests count
        // down.
        Plan->EmployeeData.ThisYearDays = 20;
        Plan->EmployeeData.LastYearDays = 6;
        Plan->EmployeeData.SelectedDays = selected;
        Plan->EmployeeData.UnchangeableDays = unchangeable;
        // The document must be set before show(), because the window reads its figures and lists
        // when it is shown. Changes made to the plan later are not seen until it is hidden and
        // shown again.
        Editor->PlanDocument = Plan.get();
        Editor->show();
    }

    // The hints once the ticks so far have reached them, a line a rule.
    QString Hints() const
    {
        // Ticks reach the panel through the event loop. Without this step the hints read here
        // could still be those from before the last click.
        QCoreApplication::processEvents();
        QStringList lines;
        for (const TLabourCodeHint& hint : Editor->panelLabourCode->Hints()) lines << hint.Text;
        return lines.join(u'\n');
    }

    QString Left() const { return Editor->labelLeft->text(); }
    bool LeftIsRed() const { return ColorOf(Editor->labelLeft, QPalette::WindowText) == QColor(255, 0, 0); }

    // Ticks the weekdays of September from the 1st until `count` boxes changed.
    void TickSeptember(int count)
    {
        // Each call starts at the 1st again and passes over boxes already ticked, so 26 ticks
        // followed by 1 more take the 27th. Days without a box are passed over too. Only `count`
        // ends the loop, so September must still have that many unticked boxes.
        for (int day = 1; count > 0; ++day)
            if (QCheckBox* box = DayBox(9, day); box && !box->isChecked()) {
                box->click();
                --count;
            }
    }

private slots:
    void init()
    {
        // Starts with an empty log, so that cleanup judges only the dialogs of the test just run.
        Script = {};
        CreateForms();
        Editor = fEditSingleCalendar;
        // A fixed date in place of the clock, so that hints depending on today come out the same
        // whenever the tests run. A test that needs another day replaces it before showing the
        // window.
        Editor->Today = [] { return std::chrono::year{2009} / 1 / 1; };
        // The mode is a global and outlives the forms; a test that ends while marking would
        // otherwise hand the mode on to the next one.
        MarkingUnchangeable = false;
        Script.NoMore();  // no test here expects a dialog unless it says so
    }

    void cleanup()
    {
        // Dialogs that a test scripted leave an entry with their own text, while one that nobody
        // asked for is logged with the "unexpected" prefix. That entry fails the test, with the
        // dialog's text as the reason.
        for (const QString& seen : std::as_const(Script.Log)) QVERIFY2(!seen.startsWith("unexpected"), qPrintable(seen));
        // Some queued handlers hold references to local variables of their test, so none may stay
        // in the queue once that test has returned.
        Application.ModalAnswers.clear();
        // The forms go before the plan, since the window still points at it.
        FreeForms();
        Plan.reset();
    }

    void showsThePlanNumbersAndCountsTicks()
    {
        // Four different days of the 26 are chosen on loading, which leaves 22. A tick on 10 July
        // takes one more, and the second click gives it back.
        Show({"20090706", "20090707", "20090708", "20090709"});
        QCOMPARE(Editor->yearName->text(), QStringLiteral("2009"));
        QCOMPARE(Editor->labelEmployee->text(), QStringLiteral("Anna Nowak (A-7)"));
        QCOMPARE(Editor->labelThisYear->text(), QStringLiteral("20"));
        QCOMPARE(Editor->labelLastYear->text(), QStringLiteral("6"));
        QCOMPARE(Editor->labelSummary->text(), QStringLiteral("26"));
        QCOMPARE(Left(), QStringLiteral("22"));
        QVERIFY(DayBox(7, 6)->isChecked());
        QCOMPARE(DayBox(4, 13), nullptr);  // a free day has no box

        DayBox(7, 10)->click();
        QCOMPARE(Left(), QStringLiteral("21"));
        DayBox(7, 10)->click();
        QCOMPARE(Left(), QStringLiteral("22"));
        QCOMPARE(Editor->DaysLeft, 22);
    }

    void daysLeftTurnsRedBelowZero()
    {
        Show({});
        // Exactly at the limit is still allowed, so 0 keeps the normal colour. The next tick falls
        // on 27 September, as the first 26 days are taken, and gives -1 in red.
        TickSeptember(26);
        QCOMPARE(Left(), QStringLiteral("0"));
        QVERIFY(!LeftIsRed());
        TickSeptember(1);
        QCOMPARE(Left(), QStringLiteral("-1"));
        QVERIFY(LeftIsRed());
        DayBox(9, 1)->click();
        QCOMPARE(Left(), QStringLiteral("0"));
        // Compared with a neighbouring label instead of a fixed colour, so the check holds under
        // any palette: the red must be gone altogether.
        QCOMPARE(ColorOf(Editor->labelLeft, QPalette::WindowText), ColorOf(Editor->labelSummary, QPalette::WindowText));
    }

    void everyLoadedChoiceCountsWhenShown()
    {
        // A repeat, a free day and 31 April count as well: 26 - 4.
        Show({"20090706", "20090706", "20090413", "20090431"});
        // Loading counts the entries of the list, not the ticked boxes. Here only 6 July has a
        // box, yet all four entries are taken off the 26.
        QCOMPARE(Left(), QStringLiteral("22"));
        QVERIFY(LeftIsRed() == false);
    }

    void theCountWrapsAsA32BitCounter_data()
    {
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("carried");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("summary");
        QTest::addColumn<int>("left");
        // Twice INT_MAX is 2^32 - 2, which reads as -2 in 32 bits; three chosen days then give -5.
        // In the third row INT_MIN less one wraps round to INT_MAX, and in the last twice INT_MIN
        // is -2^32, which reads as 0.
        QTest::newRow("both at the top") << INT_MAX << INT_MAX << 3 << -2 << -5;
        QTest::newRow("one over the top") << INT_MAX << 1 << 0 << INT_MIN << INT_MIN;
        QTest::newRow("under the bottom by a choice") << INT_MIN << 0 << 1 << INT_MIN << INT_MAX;
        QTest::newRow("both at the bottom") << INT_MIN << INT_MIN << 2 << 0 << -2;
    }

    void theCountWrapsAsA32BitCounter()
    {
        QFETCH(int, due);
        QFETCH(int, carried);
        QFETCH(int, chosen);
        QFETCH(int, summary);
        QFETCH(int, left);
        Show({});
        // Hiding is not closing, so no question is asked. The figures are changed while the window
        // is hidden, and the next show() loads them.
        Editor->hide();
        Plan->EmployeeData.ThisYearDays = due;
        Plan->EmployeeData.LastYearDays = carried;
        // One date repeated is enough, because each entry lowers the count, and an empty list
        // serves the row without choices.
        Plan->EmployeeData.SelectedDays.assign(std::size_t(chosen), "20090706");
        Editor->show();
        QCOMPARE(Editor->labelSummary->text(), QString::number(summary));
        QCOMPARE(Editor->DaysLeft, left);
        QCOMPARE(Left(), QString::number(left));
        DayBox(7, 7)->click();
        // The expected value is worked out unsigned, since signed overflow is undefined in C++.
        // For the row that starts at INT_MIN the tick gives INT_MAX.
        QCOMPARE(Editor->DaysLeft, std::int32_t(std::uint32_t(left) - 1u));
    }

    void theLimitAtSave_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("checkRange");
        QTest::addColumn<bool>("saved");
        // The number of ticks is counted from an empty calendar: 26 use up the limit, 27 exceed it
        // by one. The last row shows that the same excess is accepted when the plan does not check
        // the limit.
        QTest::newRow("0 left") << 26 << true << true;
        QTest::newRow("-1 left, limit checked") << 27 << true << false;
        QTest::newRow("-1 left, no limit") << 27 << false << true;
    }

    void theLimitAtSave()
    {
        QFETCH(int, ticks);
        QFETCH(bool, checkRange);
        QFETCH(bool, saved);
        Show({"20090706"}, {}, checkRange);
        // The plan starts with one chosen day so that a refused save can be told from a completed
        // one: refused, its list still holds that single entry.
        DayBox(7, 6)->click();  // unticked: 26 left
        TickSeptember(ticks);
        // Answers are used in order, so the one queued by init has to go first. Then the first
        // dialog gets closed and a further one counts as unexpected.
        Application.ModalAnswers.clear();
        Script.Close();
        Script.NoMore();
        Editor->SBZapisz->click();
        QCOMPARE(Editor->isVisible(), !saved);
        QCOMPARE(Script.Log, saved ? QStringList() : QStringList({LimitMessage}));
        if (!saved) QCOMPARE(infoForm->Kind, TMessageKind::Warning);
        QCOMPARE(Editor->DaysLeft, 26 - ticks);
        // The ticked days are all different and 6 July was unticked, so a completed save writes
        // exactly `ticks` entries.
        QCOMPARE(Plan->EmployeeData.SelectedDays.size(), saved ? std::size_t(ticks) : std::size_t(1));
        if (!saved) {
            // After unticking one day the same window saves.
            DayBox(9, 1)->click();
            // With 26 days left ticked the count is back at 0. The refusal has left the window
            // open and its ticks as they were, so one correction is enough.
            Editor->SBZapisz->click();
            QVERIFY(!Editor->isVisible());
            QCOMPARE(Plan->EmployeeData.SelectedDays.size(), std::size_t(ticks - 1));
        }
    }

    void saveRebuildsTheListsInCalendarOrder()
    {
        // Out of order, repeated, a free day, 31 April, a day of the year before.
        Show({"20090709", "20090706", "20090706", "20090413", "20090431", "20081224"},
             {"20090709", "20091111"});
        DayBox(7, 10)->click();
        Editor->SBZapisz->click();
        QVERIFY(!Editor->isVisible());
        // Saving writes the list anew from the calendar: the two entries for 6 July become one and
        // the order is by date. 13 April and 31 April stay although neither has a box. 24 December
        // 2008 comes back as 20091224, since the month and day are kept and the year is the
        // plan's.
        QCOMPARE(Plan->EmployeeData.SelectedDays,
                 TCodes({"20090413", "20090431", "20090706", "20090709", "20090710", "20091224"}));
        // The two lists are independent: 9 July stands in both, 11 November only here.
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090709", "20091111"}));
        QCOMPARE(Plan->PlanData.FreeDays, TCodes({"20090101", "20090413"}));
    }

    void markingModeMarksWithoutChoosing()
    {
        Show({"20090706"});
        // Kept for the check after the mode is switched off, which must bring back the very same
        // colour.
        const QColor normal = ToQColor(15782080);
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), normal);
        QCOMPARE(Editor->SBNiezmienialne->text(), QStringLiteral("&Włącz tryb oznaczania niezmienialnych dni urlopu"));

        Editor->SBNiezmienialne->click();
        QVERIFY(MarkingUnchangeable);
        QCOMPARE(Editor->SBNiezmienialne->text(), QStringLiteral("&Wyłącz tryb oznaczania niezmienialnych dni urlopu"));
        // Copies of one QIcon share a cache key, so equal keys show that the button has taken over
        // the icon of the other one. Its text and icon tell what the next click will do.
        QCOMPARE(Editor->SBNiezmienialne->icon().cacheKey(), Editor->SBAnuluj->icon().cacheKey());
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), ToQColor(11468738));
        DayBox(7, 6)->click();   // chosen: now also unchangeable
        DayBox(7, 20)->click();  // not chosen: unchangeable only
        // In marking mode a click changes the mark and leaves the tick alone, so the count stays
        // at 26 - 1 for both clicks.
        QCOMPARE(Left(), QStringLiteral("25"));
        QVERIFY(DayBox(7, 6)->isChecked());
        QVERIFY(!DayBox(7, 20)->isChecked());

        Editor->SBNiezmienialne->click();
        QVERIFY(!MarkingUnchangeable);
        QCOMPARE(Editor->SBNiezmienialne->text(), QStringLiteral("&Włącz tryb oznaczania niezmienialnych dni urlopu"));
        QCOMPARE(Editor->SBNiezmienialne->icon().cacheKey(), Editor->SBZapisz->icon().cacheKey());
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), normal);
        // The designed hint, shown without its stray "&".
        QCOMPARE(Editor->SBNiezmienialne->toolTip(),
                 QStringLiteral("Włącz tryb oznaczania dni urlopu, które nie powinny być zmieniane"));

        Editor->SBZapisz->click();
        // The click on 6 July added a mark without taking the tick away, so the day is in both
        // lists. 20 July was never chosen and is only in the second.
        QCOMPARE(Plan->EmployeeData.SelectedDays, TCodes({"20090706"}));
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090706", "20090720"}));
    }

    void untickingAnUnchangeableDayKeepsItsMark()
    {
        Show({"20090706"}, {"20090706"});
        // Clicked in normal mode, so only the tick goes. The mark neither prevents the unticking
        // nor disappears with it, and the count returns to 26.
        DayBox(7, 6)->click();
        QCOMPARE(Left(), QStringLiteral("26"));
        Editor->SBZapisz->click();
        QVERIFY(Plan->EmployeeData.SelectedDays.empty());
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090706"}));
    }

    void escLeavesTheListsAndTheNextShowStartsInNormalMode()
    {
        // Out of order and with a repeat on purpose: a save would have sorted and merged these
        // entries, so an equal list afterwards proves that nothing was written.
        const TCodes selected = {"20090709", "20090706", "20090706"};
        Show(selected, {"20090801"});
        Editor->SBNiezmienialne->click();
        DayBox(7, 20)->click();
        // Queued before the key press, which returns only after the question has been answered.
        AnswerClosingQuestion(TClosingAnswer::Discard);  // the mark is not kept
        QTest::keyClick(DayBox(7, 21), Qt::Key_Escape);
        QVERIFY(!Editor->isVisible());
        QCOMPARE(Plan->EmployeeData.SelectedDays, selected);
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090801"}));
        QVERIFY(MarkingUnchangeable);  // closing does not change the mode

        // Showing the window again loads the plan anew and resets the mode. The three entries, the
        // repeat included, leave 26 - 3 = 23.
        Editor->show();
        QVERIFY(!MarkingUnchangeable);
        QCOMPARE(ColorOf(Editor->panelCalendar, QPalette::Window), ToQColor(15782080));
        QCOMPARE(Left(), QStringLiteral("23"));
    }

    void designedWindow()
    {
        Show({});
        QCOMPARE(Editor->windowTitle(), QStringLiteral("Edycja grafiku urlopowego"));
        QCOMPARE(Editor->SBZapisz->text(), QStringLiteral("&Zapisz zmiany"));
        QCOMPARE(Editor->SBAnuluj->text(), QStringLiteral("&Anuluj zmiany"));
        QCOMPARE(Editor->StaticText1->text(), QStringLiteral("Dni niezmienialne"));
        QCOMPARE(ColorOf(Editor->StaticText1, QPalette::Window), ToQColor(6344816));
        QCOMPARE(Editor->StaticText2->text(), QStringLiteral("Dni urlopu"));
        QCOMPARE(ColorOf(Editor->StaticText2, QPalette::Window), ToQColor(65535));
        QCOMPARE(Editor->panelCalendar->geometry(), QRect(-5, 3, 1185, 529));
        // As plain text, characters in a name that look like markup are shown as they were typed.
        QCOMPARE(Editor->labelEmployee->textFormat(), Qt::PlainText);
    }

    void opensForTheWholeYearWithinTheScreen_data()
    {
        // Screens as Qt sees them: the available area in device-independent
        // pixels (the physical size over the scale factor, less a 30-pixel
        // panel), with a 16 x 38 frame.
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("client");
        // The client size is the smaller of 1190 x 674 and the available area less the frame. Here
        // 1366 - 16 and 738 - 38 are both larger, so the full size fits. At 1024 pixels the width
        // becomes 1024 - 16 = 1008 while the height stays 674.
        QTest::newRow("1366 x 768 at 100 %") << QSize(1366, 738) << QSize(1190, 674);
        QTest::newRow("1280 x 1024 at 100 %") << QSize(1280, 994) << QSize(1190, 674);
        QTest::newRow("1920 x 1080 at 100 %") << QSize(1920, 1050) << QSize(1190, 674);
        QTest::newRow("1024 x 768 at 100 %") << QSize(1024, 738) << QSize(1008, 674);
        // Both directions are limited here: 1280 / 1.5 gives 853 and 1024 / 1.5 less the panel
        // gives 653. Without the frame that leaves 837 x 615.
        QTest::newRow("1280 x 1024 at 150 %") << QSize(853, 653) << QSize(837, 615);
        QTest::newRow("1920 x 1080 at 150 %") << QSize(1280, 690) << QSize(1190, 652);
        QTest::newRow("2560 x 1440 at 200 %") << QSize(1280, 690) << QSize(1190, 652);
        QTest::newRow("1280 x 1024 at 200 %") << QSize(640, 482) << QSize(624, 444);
    }

    void opensForTheWholeYearWithinTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, client);
        // The size is computed from the arguments alone, so the screens of the table need not
        // exist. No height is passed for the hints.
        QCOMPARE(TfEditSingleCalendar::OpeningSize(available, QSize(16, 38)), client);
    }

    void opensOnTheScreenWithItsButtonsReachable()
    {
        Show({});
        const QRect screen = Editor->screen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, which rect() and size() leave out,
        // so a title bar pushed off the screen would be noticed.
        QVERIFY2(screen.contains(Editor->frameGeometry()), qPrintable(QStringLiteral("%1x%2").arg(Editor->width()).arg(Editor->height())));
        // The cast gives the list one element type. Each button's corner is mapped into the
        // window's coordinates, because its own geometry is relative to its direct parent and
        // could not be compared with the window's rectangle.
        for (QWidget* button : {static_cast<QWidget*>(Editor->SBZapisz), static_cast<QWidget*>(Editor->SBAnuluj),
                                static_cast<QWidget*>(Editor->SBNiezmienialne)})
            QVERIFY(Editor->rect().contains(QRect(button->mapTo(Editor, QPoint()), button->size())));
    }

    void keyboardMovesByDayAndWeekAndTicks()
    {
        Show({});
        // Without an active window QApplication::focusWidget() is null, and the keys below would
        // have no widget to go to.
        QVERIFY(QTest::qWaitForWindowActive(Editor, WaitDeadline));
        // The keyboard starts in the calendar: 2 January, 1 January being free.
        QCOMPARE(QApplication::focusWidget(), DayBox(1, 2));
        DayBox(7, 6)->setFocus();
        // The focused widget is looked up again for each key, since an arrow key moves the focus
        // to another box.
        const auto keys = [](std::initializer_list<Qt::Key> list) {
            for (Qt::Key key : list) QTest::keyClick(QApplication::focusWidget(), key);
        };
        keys({Qt::Key_Right, Qt::Key_Space});   // 7 July
        keys({Qt::Key_Down, Qt::Key_Space});    // 14 July
        // End goes to the last day of the month, and Right from there crosses into the next month.
        keys({Qt::Key_End, Qt::Key_Right, Qt::Key_Space});  // 31 July, then 1 August
        keys({Qt::Key_Up, Qt::Key_Home, Qt::Key_Left, Qt::Key_Space});  // 25 July, 1 July, 30 June
        // Net result of the keys: 7 July, 14 July and 1 August are ticked. 6 July only had the
        // focus, and 30 June was ticked and unticked.
        keys({Qt::Key_Space});  // unticks 30 June again
        QCOMPARE(QApplication::focusWidget(), DayBox(6, 30));
        // Past a free day: from 14 April left to 10 April (13 April is free, the weekend has boxes).
        DayBox(4, 14)->setFocus();
        // 13 April has no box, so one press lands on 12 April. This Sunday is not free in the plan
        // and therefore can hold the focus.
        keys({Qt::Key_Left});
        QCOMPARE(QApplication::focusWidget(), DayBox(4, 12));
        QCOMPARE(Left(), QStringLiteral("23"));
        // Tab leaves the calendar for the buttons and comes back to the same day.
        QStringList order;
        // The whole calendar is a single tab stop. Three presses visit the buttons, and the fourth
        // returns to the day that had the focus, not to the first day of the year.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, QStringList({"SBNiezmienialne", "SBZapisz", "SBAnuluj", DayBox(4, 12)->objectName()}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Editor->SBAnuluj);
        Editor->SBZapisz->click();
        QCOMPARE(Plan->EmployeeData.SelectedDays, TCodes({"20090707", "20090714", "20090801"}));
    }

    void shiftTicksARangeOfWorkingDays()
    {
        Show({});
        int reports = 0;
        // The window's own handler is kept and called from the new one, so the count of days left
        // goes on working while the calls are counted.
        const auto report = Editor->YearCalendar->OnDaysChange;
        Editor->YearCalendar->OnDaysChange = [&](int change) {
            ++reports;
            report(change);
        };
        DayBox(3, 9)->click();  // Monday 9 March
        QTest::mouseClick(DayBox(3, 20), Qt::LeftButton, Qt::ShiftModifier);  // to Friday 20 March
        // 9 to 13 and 16 to 20 March are ten days, so 26 becomes 16. Saturday 14 and Sunday 15
        // March have boxes too, but a range passes over them; only a click of their own ticks
        // them.
        QCOMPARE(Left(), QStringLiteral("16"));
        QCOMPARE(reports, 1);
        // Back from 20 March to 13 March, unticking: the anchor is the day last clicked.
        QTest::mouseClick(DayBox(3, 13), Qt::LeftButton, Qt::ShiftModifier);
        // The range takes on the state of the day clicked, here unticked. 13 March and 16 to 20
        // March are six days given back, which leaves 9 to 12 March ticked.
        QCOMPARE(Left(), QStringLiteral("22"));
        // Over the Easter Monday (free) and a weekend, by keyboard.
        DayBox(4, 9)->click();
        // Moving the focus does not move the anchor, which stays on 9 April. The range adds 10, 14
        // and 15 April, so with 9 April itself four days are taken: 22 - 4 = 18.
        DayBox(4, 15)->setFocus();
        QTest::keyClick(DayBox(4, 15), Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(Left(), QStringLiteral("18"));
        Editor->SBZapisz->click();
        QCOMPARE(Plan->EmployeeData.SelectedDays,
                 TCodes({"20090309", "20090310", "20090311", "20090312", "20090409", "20090410", "20090414",
                         "20090415"}));
    }

    void daysReadTheirDateAndState()
    {
        Plan = std::make_unique<TWorkingWithSingleXML>();
        Plan->PlanData.IdYear = 2028;
        Plan->PlanData.FreeDays = {"20281225"};
        Plan->EmployeeData.ThisYearDays = 20;
        Plan->EmployeeData.SelectedDays = {"20280706"};
        Plan->EmployeeData.UnchangeableDays = {"20280706"};
        // The calendar has its own source for the current day, apart from the window's Today. It
        // is set before the window is shown, so that the months are filled with this date: 29
        // February, which exists only in a leap year.
        Editor->YearCalendar->CurrentDate = [] { return QDate(2028, 2, 29); };
        Editor->PlanDocument = Plan.get();
        Editor->show();
        // Joins what a screen reader gets, the name and the description, with what a mouse user
        // sees, the tooltip, so that one comparison covers all three.
        const auto read = [](QWidget* widget) {
            QAccessibleInterface* day = QAccessible::queryAccessibleInterface(widget);
            return day->text(QAccessible::Name) + '|' + day->text(QAccessible::Description) + '|' +
                   widget->toolTip();
        };
        // A day with no state to tell: Qt gives the tooltip, the date alone, as its description.
        QCOMPARE(read(DayBox(7, 5)), QStringLiteral("środa, 5 lipca 2028|środa, 5 lipca 2028|środa, 5 lipca 2028"));
        QCOMPARE(read(DayBox(7, 6)), QStringLiteral("czwartek, 6 lipca 2028|dzień urlopu, dzień niezmienialny|"
                                                    "czwartek, 6 lipca 2028\ndzień urlopu, dzień niezmienialny"));
        QVERIFY(QAccessible::queryAccessibleInterface(DayBox(7, 6))->state().checked);
        QCOMPARE(read(DayBox(2, 29)), QStringLiteral("wtorek, 29 lutego 2028|dzisiaj|wtorek, 29 lutego 2028\ndzisiaj"));
        QCOMPARE(DayBox(12, 25), nullptr);
        // A free day has a label in place of a box, and the label still tells its date and state.
        QCOMPARE(read(DayLabel(12, 25)),
                 QStringLiteral("poniedziałek, 25 grudnia 2028|dzień wolny|poniedziałek, 25 grudnia 2028\ndzień wolny"));
        // Months is indexed by the month's number, so 2 is February. A month that doesn't contain
        // the current day holds 0.
        QCOMPARE(Editor->YearCalendar->Months[2]->Today, 29);
        QCOMPARE(Editor->YearCalendar->Months[3]->Today, 0);
        // The figures carry their captions.
        QCOMPARE(QAccessible::queryAccessibleInterface(Editor->labelLeft)->text(QAccessible::Name),
                 QStringLiteral("Pozostało: 19"));
        QCOMPARE(QAccessible::queryAccessibleInterface(Editor->labelThisYear)->text(QAccessible::Name),
                 QStringLiteral("Urlop należny: 20"));
        // The "&" that marks the accelerator in the button's text must not be part of the spoken
        // name.
        QCOMPARE(QAccessible::queryAccessibleInterface(Editor->SBZapisz)->text(QAccessible::Name),
                 QStringLiteral("Zapisz zmiany"));
        Editor->SBNiezmienialne->click();
        QCOMPARE(QAccessible::queryAccessibleInterface(Editor->SBNiezmienialne)->text(QAccessible::Name),
                 QStringLiteral("Wyłącz tryb oznaczania niezmienialnych dni urlopu"));
    }

    void labourCodeHintsFollowTheTicks()
    {
        Plan = Plan2027(true, 26, 0);
        Editor->PlanDocument = Plan.get();
        Editor->show();
        QVERIFY2(Hints().contains(QStringLiteral("Art. 162 KP: nie wybrano jeszcze dni urlopu;")), qPrintable(Hints()));
        // The rule on the long rest comes first and counts as not met as long as nothing is
        // chosen.
        QCOMPARE(Editor->panelLabourCode->Hints().front().Mark, TLabourCodeHint::TMark::NotMet);
        QVERIFY(Hints().contains(QStringLiteral("Art. 167² KP: pozostawiono 4 z 4 dni urlopu na żądanie.")));
        QVERIFY(Hints().contains(QStringLiteral(
            "Art. 130 § 2 KP: święto w sobotę (01.05, 25.12) — pracodawca wyznacza za nie inny dzień wolny.")));
        QVERIFY(!Hints().contains(QStringLiteral("soboty i niedziele")));
        QVERIFY(!Hints().contains(QStringLiteral("Art. 168")));  // nothing carried over

        // Monday 5 to Friday 16 July, with the weekends around them.
        DayBox(7, 5)->click();
        // Ten working days are ticked, but the rest is measured in calendar days: Saturday 3 to
        // Sunday 18 July makes 16.
        QTest::mouseClick(DayBox(7, 16), Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY2(Hints().contains(QStringLiteral(
                     "Art. 162 KP: najdłuższy odpoczynek: 16 dni (03.07–18.07) — wymóg 14 dni spełniony.")),
                 qPrintable(Hints()));
        // Without Friday 16 July the run ends on Thursday the 15th. The weekend after it no longer
        // touches, so the rest drops from 16 days to 13, one short of the required 14.
        DayBox(7, 16)->click();
        QVERIFY2(Hints().contains(QStringLiteral("Art. 162 KP: najdłuższy odpoczynek: 13 dni (03.07–15.07) — "
                                                 "wymagane co najmniej 14 kolejnych dni.")),
                 qPrintable(Hints()));
        DayBox(7, 16)->click();
        QVERIFY(Hints().contains(QStringLiteral("najdłuższy odpoczynek: 16 dni (03.07–18.07)")));

        // Every day due planned but three: the days on demand run short.
        for (int day = 1; day <= 30 && Editor->DaysLeft > 3; ++day)
            if (QCheckBox* box = DayBox(9, day); box && !box->isChecked()) box->click();
        // Ten days in July and the thirteen working days from 1 to 17 September are 23 of 26. The
        // 3 left are fewer than the 4 days on demand, so the hint gives 3.
        QVERIFY2(Hints().contains(QStringLiteral("Art. 167² KP: pozostawiono 3 z 4 dni urlopu na żądanie.")),
                 qPrintable(Hints()));
        // Takes 20, 21 and 22 September and uses up the limit. With the weekends between them the
        // days from the 1st to the 22nd form one run of 22 days, longer than the one in July.
        TickSeptember(3);
        QVERIFY(Hints().contains(QStringLiteral("Art. 167² KP: pozostawiono 0 z 4 dni urlopu na żądanie.")));

        // A screen reader finds the hints under their own name, a sentence a
        // line, each with its mark in words.
        QAccessibleInterface* hints = QAccessible::queryAccessibleInterface(Editor->panelLabourCode);
        QCOMPARE(hints->text(QAccessible::Name), QStringLiteral("Wskazówki z Kodeksu pracy"));
        // Wednesday 1 to Wednesday 22 September is now the longest rest.
        const QStringList spoken = {
            QStringLiteral("Spełnione: Art. 162 KP: najdłuższy odpoczynek: 22 dni (01.09–22.09) — wymóg 14 dni spełniony."),
            QStringLiteral("Art. 167² KP: pozostawiono 0 z 4 dni urlopu na żądanie."),
            QStringLiteral("Art. 130 § 2 KP: święto w sobotę (01.05, 25.12) — pracodawca wyznacza za nie inny dzień "
                           "wolny.")};
        // Split by line, so that the number of hints and their order are checked along with the
        // text. Only the first of them carries a mark in words.
        QCOMPARE(hints->text(QAccessible::Description).split(u'\n'), spoken);
        // Each line its own whole row, its text plain.
        QCOMPARE(int(Editor->panelLabourCode->Lines().size()), spoken.size());
        for (QWidget* line : Editor->panelLabourCode->Lines()) {
            auto* text = line->findChild<QLabel*>(QStringLiteral("text"));
            QCOMPARE(text->textFormat(), Qt::PlainText);
            // A row at least as wide as its size hint has its text uncut, and equal heights show
            // that no single row takes more space than the others.
            QVERIFY(line->width() >= line->sizeHint().width());
            QCOMPARE(line->height(), Editor->panelLabourCode->Lines().front()->height());
        }

        // The hints inform; what is saved is the calendar alone.
        Editor->SBZapisz->click();
        QVERIFY(!Editor->isVisible());
        // 10 days in July, 13 up to 17 September and the last 3 add up to 26. The free days are
        // still the 104 weekend days and New Year's Day.
        QCOMPARE(Plan->EmployeeData.SelectedDays.size(), std::size_t(26));
        QCOMPARE(Plan->PlanData.FreeDays.size(), std::size_t(105));
    }

    void labourCodeHintsOnCarriedDaysAndAssumedWeekends()
    {
        // No weekend among the free days: Saturdays and Sundays are taken as free.
        Plan = Plan2027(false, 20, 2);
        // One day on each side of the deadline: 30 September counts towards the 2 carried days and
        // 1 October does not, so one is missing.
        Plan->EmployeeData.SelectedDays = {"20270930", "20271001"};
        Editor->PlanDocument = Plan.get();
        // Replaces the date set by init, which lies in another year than this plan, and does so
        // before the window is first shown.
        Editor->Today = [] { return std::chrono::year{2027} / 5 / 1; };
        Editor->show();
        QVERIFY2(Hints().contains(QStringLiteral(
                     "Art. 168 KP, do 30 września: wybrano 1 dzień; zaległych 2 — brakuje 1 dzień.")),
                 qPrintable(Hints()));
        // The counter counts a ticked weekend day, and the window says so.
        QVERIFY(Hints().startsWith(QStringLiteral(
            "W tym planie soboty i niedziele nie są dniami wolnymi: każda zaznaczona sobota lub niedziela liczy się "
            "jako dzień urlopu.")));
        QVERIFY(!Hints().contains(QStringLiteral("przyjęto jako wolne")));
        // Thursday 30 September to Sunday 3 October, the weekend taken as rest.
        QVERIFY(Hints().contains(QStringLiteral("najdłuższy odpoczynek (weekendy jako wolne): 4 dni (30.09–03.10) — wymagane")));
        // A second day before the deadline covers both carried days. Unticking it afterwards must
        // bring the earlier sentence back.
        DayBox(9, 29)->click();
        QVERIFY2(Hints().contains(QStringLiteral("Art. 168 KP, do 30 września: wybrano 2 dni; zaległych 2 — wystarczy.")),
                 qPrintable(Hints()));
        DayBox(9, 29)->click();
        QVERIFY(Hints().contains(QStringLiteral("— brakuje 1 dzień.")));
        // Thursday 27 May and Thursday 11 November are free.
        QVERIFY(Hints().contains(QStringLiteral(
            "1 dzień urlopu daje 4 dni wolnego (weekendy jako wolne): 28.05, 12.11.")));
        // Ticking a Saturday counts it.
        const int left = Editor->DaysLeft;
        // This Saturday is treated as rest by the hints but is not a free day of the plan. It
        // therefore has a box, and its tick costs a day.
        DayBox(10, 2)->click();  // Saturday 2 October
        QCOMPARE(Editor->DaysLeft, left - 1);
    }

    void labourCodeHintsTakeTheRoomUnderTheWholeYear()
    {
        Plan = Plan2027(true, 26, 4);
        Plan->EmployeeData.SelectedDays = {"20270705", "20270706", "20270707", "20270708", "20270709",
                                           "20270712", "20270713", "20270714", "20270715", "20270716"};
        Editor->PlanDocument = Plan.get();
        Editor->show();
        // The window as it opens on a 1366 x 768 screen.
        const int hintsHeight = Editor->panelLabourCode->heightForWidth(1190);
        QVERIFY(hintsHeight > 0);
        Editor->resize(TfEditSingleCalendar::OpeningSize(QSize(1366, 738), QSize(16, 38), hintsHeight));
        // Lets the layout settle after the resize; positions read before that could belong to the
        // old size.
        QApplication::processEvents();
        QCOMPARE(Editor->width(), 1190);
        QVERIFY(!Editor->ScrollBox1->verticalScrollBar()->isVisible());
        QVERIFY(!Editor->ScrollBox1->horizontalScrollBar()->isVisible());
        const QRect hints = Editor->panelLabourCode->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The three checks
        // show that calendar, hints and button strip follow each other without gap or overlap down
        // to the window's lower edge.
        QCOMPARE(hints.top(), Editor->Panel3->geometry().bottom() + 1);
        QCOMPARE(hints.bottom() + 1, Editor->Panel4->geometry().top());
        QCOMPARE(Editor->Panel4->geometry().bottom() + 1, Editor->height());
        QVERIFY(hints.height() >= hintsHeight);
        for (QWidget* line : Editor->panelLabourCode->Lines())
            QVERIFY(QRect(QPoint(), hints.size()).contains(line->geometry()));

        // A taller window gives the hints the height beyond the calendar.
        Editor->resize(1190, 760);
        QApplication::processEvents();
        // The strip keeps its 36 pixels at the bottom, 760 - 36 = 724, and the calendar keeps its
        // height, so what remains goes to the hints.
        QCOMPARE(Editor->Panel4->geometry(), QRect(0, 724, 1190, 36));
        QCOMPARE(Editor->Panel3->height(), 522 + 2 * 5);

        // Narrower than the year, the calendar keeps room for its sideways
        // scroll bar before the hints take the rest.
        Editor->resize(1008, 700);
        // Scroll bars may appear or vanish only after further layout events, so both checks wait
        // instead of looking once.
        QTRY_VERIFY_WITH_TIMEOUT(Editor->ScrollBox1->horizontalScrollBar()->isVisible(), WaitDeadline);
        QCOMPARE(Editor->ScrollBox1->verticalScrollBar()->maximum(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Editor->ScrollBox1->verticalScrollBar()->isVisible(), WaitDeadline);
    }

    void alternativeKeysClickTheButtons()
    {
        Show({});
        QVERIFY(QTest::qWaitForWindowActive(Editor, WaitDeadline));
        // A button's accelerator clicks it after a short press animation.
        QTest::keyClick(Editor, Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(MarkingUnchangeable, WaitDeadline);
        QTest::keyClick(Editor, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!Editor->isVisible(), WaitDeadline);
    }

    // Escape and the close command ask before ticks or marks are lost; each
    // answer leaves the plan's lists as "Zapisz zmiany" or a cancel would.
    void closingWithUnsavedChangesAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");  // TClosingAnswer, or -1: the question closed with Esc
        QTest::addColumn<bool>("closed");
        QTest::addColumn<TCodes>("selected");
        // `loaded` is the plan untouched. `saved` is what the test's clicks amount to: five days
        // added in July and 12 August taken away.
        const TCodes loaded = {"20090812"};
        const TCodes saved = {"20090706", "20090707", "20090708", "20090709", "20090710"};
        for (const char* way : {"esc", "close", "Anuluj zmiany"}) {
            QTest::addRow("%s, Zapisz zmiany", way) << QString(way) << int(TClosingAnswer::Save) << true << saved;
            QTest::addRow("%s, Odrzuć zmiany", way) << QString(way) << int(TClosingAnswer::Discard) << true << loaded;
            QTest::addRow("%s, Wróć do kalendarza", way) << QString(way) << int(TClosingAnswer::Back) << false << loaded;
            // Closing the question with Escape expects the same as choosing to go back: the window
            // stays open and the plan keeps its list.
            QTest::addRow("%s, question closed", way) << QString(way) << -1 << false << loaded;
        }
    }

    void closingWithUnsavedChangesAsksFirst()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(TCodes, selected);
        Show({"20090812"});
        DayBox(7, 6)->click();
        QTest::mouseClick(DayBox(7, 10), Qt::LeftButton, Qt::ShiftModifier);  // Monday to Friday
        DayBox(8, 12)->click();
        QStringList asked;
        // Both branches queue the answer before the window is told to close. It goes to the front
        // because init has already queued the handler that treats a dialog as unexpected.
        if (answer >= 0)
            AnswerClosingQuestion(TClosingAnswer(answer), &asked);
        else
            Application.ModalAnswers.push_front([&asked](QDialog& form) {
                asked << form.windowTitle() + '|' + choiceForm->napis1->text();
                QTest::keyClick(&form, Qt::Key_Escape);
            });
        if (way == QLatin1String("esc"))
            QTest::keyClick(DayBox(7, 10), Qt::Key_Escape);
        else if (way == QLatin1String("close"))
            Editor->close();
        else
            Editor->SBAnuluj->click();
        // A list with exactly one entry also proves that the question was asked once. Adjoining
        // days are named as one range, 6 to 10 July.
        QCOMPARE(asked, QStringList{QStringLiteral("Zdecyduj|Grafik ma niezapisane zmiany (dodane: 6–10 lipca; "
                                                   "usunięte: 12 sierpnia). Zapisać je przed zamknięciem okna?")});
        QCOMPARE(choiceForm->SpeedButton1->text(), QStringLiteral("&Zapisz zmiany"));
        QCOMPARE(choiceForm->SpeedButton2->text(), QStringLiteral("&Wróć do kalendarza"));
        QCOMPARE(choiceForm->SpeedButton3->text(), QStringLiteral("&Odrzuć zmiany"));
        QCOMPARE(Editor->isVisible(), !closed);
        QCOMPARE(Plan->EmployeeData.SelectedDays, selected);
        // One day loaded, five added and one removed are five chosen days, and 26 - 5 = 21.
        if (!closed) {
            // Back in the calendar, the ticks are all there.
            QCOMPARE(Left(), QStringLiteral("21"));
            QVERIFY(DayBox(7, 8)->isChecked());
        }
    }

    // Nothing to lose: no question, and the lists stay as loaded.
    void closingWithNothingChangedDoesNotAsk_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("esc") << QStringLiteral("esc");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("Anuluj zmiany") << QStringLiteral("cancel");
    }

    void closingWithNothingChangedDoesNotAsk()
    {
        QFETCH(QString, way);
        const TCodes loaded = {"20090709", "20090706", "20090706"};
        Show(loaded, {"20090706"});
        DayBox(7, 20)->click();
        DayBox(7, 20)->click();  // ticked and unticked: as loaded
        // What counts is the difference from the loaded state, not whether something was clicked.
        QVERIFY(!Editor->HasChanges());
        if (way == QLatin1String("esc")) QTest::keyClick(DayBox(7, 20), Qt::Key_Escape);
        if (way == QLatin1String("close")) Editor->close();
        if (way == QLatin1String("cancel")) Editor->SBAnuluj->click();
        QVERIFY(!Editor->isVisible());
        // The repeat and the order are still there, so the list was not rewritten. No answer is
        // queued in this test; a question would be logged as unexpected and fail in cleanup.
        QCOMPARE(Plan->EmployeeData.SelectedDays, loaded);
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes({"20090706"}));
    }

    // One step per click and per Shift range; the count follows both ways;
    // a new tick after an undo drops what could have been redone.
    void undoAndRedoAcrossAShiftRange()
    {
        Show({});
        const auto key = [](QKeySequence sequence) {
            QTest::keySequence(QApplication::focusWidget(), sequence);
        };
        // Days without a box pass, so the result is false only when an existing box in the range
        // is unticked. The callers leave the weekend out, since its boxes stay unticked.
        const auto ticked = [](int from, int to) {
            for (int day = from; day <= to; ++day)
                if (QCheckBox* box = DayBox(3, day); box && !box->isChecked()) return false;
            return true;
        };
        QVERIFY(QTest::qWaitForWindowActive(Editor, WaitDeadline));
        DayBox(3, 9)->click();  // Monday 9 March
        QTest::mouseClick(DayBox(3, 20), Qt::LeftButton, Qt::ShiftModifier);  // to Friday 20 March
        QCOMPARE(Left(), QStringLiteral("16"));
        QVERIFY(Editor->UndoAction->isEnabled());

        // The range ticked nine new days, as 9 March was already ticked by the click before.
        // Undoing it gives 16 + 9 = 25 and leaves that first click in place.
        key(QKeySequence(QStringLiteral("Ctrl+Z")));  // the whole range
        QCOMPARE(Left(), QStringLiteral("25"));
        QVERIFY(DayBox(3, 9)->isChecked());
        QVERIFY(!DayBox(3, 10)->isChecked() && !DayBox(3, 20)->isChecked());
        key(QKeySequence(QStringLiteral("Ctrl+Z")));  // the first click
        QCOMPARE(Left(), QStringLiteral("26"));
        QVERIFY(!DayBox(3, 9)->isChecked());
        QVERIFY(!Editor->UndoAction->isEnabled());
        QVERIFY(!Editor->HasChanges());
        QCOMPARE(Editor->windowTitle(), QStringLiteral("Edycja grafiku urlopowego"));
        // With an empty history the key must change nothing, neither the count nor a box.
        key(QKeySequence(QStringLiteral("Ctrl+Z")));  // nothing left to undo
        QCOMPARE(Left(), QStringLiteral("26"));

        // Redo answers to both key combinations, so each of them repeats one of the two steps.
        key(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        QCOMPARE(Left(), QStringLiteral("25"));
        key(QKeySequence(QStringLiteral("Ctrl+Y")));
        QCOMPARE(Left(), QStringLiteral("16"));
        QVERIFY(ticked(9, 13) && ticked(16, 20));
        QVERIFY(!Editor->RedoAction->isEnabled());

        // Marks are steps too, and leave the count alone.
        Editor->SBNiezmienialne->click();
        DayBox(3, 11)->click();
        // The data is indexed by month and day, both as in the calendar, so [3][11] is 11 March.
        QVERIFY(Editor->YearCalendar->GetYearData()[3][11].Unchangeable);
        key(QKeySequence(QStringLiteral("Ctrl+Z")));
        QVERIFY(!Editor->YearCalendar->GetYearData()[3][11].Unchangeable);
        QCOMPARE(Left(), QStringLiteral("16"));
        // Back to normal mode, so that the next click on a day ticks it and doesn't mark it.
        Editor->SBNiezmienialne->click();

        // Takes the range back once more, leaving 25. The tick on 2 March then makes 24, and
        // Ctrl+Y must not bring the range back on top of it.
        key(QKeySequence(QStringLiteral("Ctrl+Z")));
        DayBox(3, 2)->click();  // a new step: the range can no longer be redone
        QVERIFY(!Editor->RedoAction->isEnabled());
        key(QKeySequence(QStringLiteral("Ctrl+Y")));
        QCOMPARE(Left(), QStringLiteral("24"));
        Editor->SBZapisz->click();
        QCOMPARE(Plan->EmployeeData.SelectedDays, TCodes({"20090302", "20090309"}));
        QCOMPARE(Plan->EmployeeData.UnchangeableDays, TCodes{});
    }

    // Ctrl+S is "Zapisz zmiany": at the limit it saves and closes, over it
    // it says so and stays.
    void ctrlSSavesAsZapiszZmiany()
    {
        Show({});
        QVERIFY(QTest::qWaitForWindowActive(Editor, WaitDeadline));
        TickSeptember(26);
        QCOMPARE(Left(), QStringLiteral("0"));
        // 1 October is outside the days TickSeptember fills, so this one box can exceed the limit
        // and be taken back later.
        DayBox(10, 1)->click();
        QCOMPARE(Left(), QStringLiteral("-1"));
        QStringList seen;
        // The handler must be in front of the one init queued. It notes the message and closes it,
        // after which the key press returns and the test goes on.
        Application.ModalAnswers.push_front([&seen](QDialog& form) {
            seen << TDialogScript::Describe(form);
            form.close();
        });
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(seen, QStringList{LimitMessage});
        QVERIFY(Editor->isVisible());
        // The list was empty when loaded, so an entry here would mean that the refused save had
        // written something.
        QVERIFY(Plan->EmployeeData.SelectedDays.empty());

        DayBox(10, 1)->click();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY(!Editor->isVisible());
        QCOMPARE(Plan->EmployeeData.SelectedDays.size(), std::size_t(26));
    }

    // The caption marks unsaved changes; the strip of figures names them.
    void captionAndFiguresShowWhatIsNotSaved()
    {
        Show({"20090812"}, {"20090812"});
        QCOMPARE(Editor->labelChanges->text(), QString());
        DayBox(7, 31)->click();  // Friday 31 July
        // The range adds Monday 3 and Tuesday 4 August and passes over the weekend. The text still
        // names it as one run from 31 July to 4 August, while the counts below give 4 days: these
        // three and 24 December.
        QTest::mouseClick(DayBox(8, 4), Qt::LeftButton, Qt::ShiftModifier);  // to Tuesday 4 August
        // The day is also unchangeable, but unticking in normal mode keeps the mark. The text
        // therefore reports only a removed day for it.
        DayBox(8, 12)->click();
        DayBox(12, 24)->click();
        Editor->SBNiezmienialne->click();
        DayBox(12, 24)->click();
        const QString changes = QStringLiteral(
            "Niezapisane zmiany: dodane: 31 lipca – 4 sierpnia, 24 grudnia; usunięte: 12 sierpnia; "
            "oznaczone jako niezmienialne: 24 grudnia");
        QCOMPARE(Editor->windowTitle(), QStringLiteral("Edycja grafiku urlopowego*"));
        // The tooltip and the accessible texts hold the full list, so nothing is lost when the
        // label has room only for the counts.
        QCOMPARE(Editor->labelChanges->toolTip(), changes);
        QCOMPARE(Editor->labelChanges->accessibleName(), changes);
        QCOMPARE(Editor->labelChanges->accessibleDescription(), changes);
        // As wide as the window opens on 1366 x 768: the whole list, wrapped
        // within its strip.
        Editor->resize(1190, 674);
        QCOMPARE(Editor->labelChanges->text(), changes);
        QVERIFY(Editor->labelChanges->heightForWidth(Editor->labelChanges->width()) <= Editor->Panel1->height());
        // Narrower, the counts, never a list cut short.
        Editor->resize(966, 674);  // the designed size
        QCOMPARE(Editor->labelChanges->text(),
                 QStringLiteral("Niezapisane zmiany: dodane: 4 dni, usunięte: 1 dzień, oznaczone jako "
                                "niezmienialne: 1 dzień"));
        QVERIFY(Editor->labelChanges->heightForWidth(Editor->labelChanges->width()) <= Editor->Panel1->height());
        // Back to the wide size, so that the position is checked with the longest text.
        Editor->resize(1190, 674);
        // Within its strip: never over the employee or the figures.
        QVERIFY(Editor->labelChanges->geometry().left() > Editor->labelEmployee->geometry().right());
        QVERIFY(Editor->labelChanges->geometry().right() < Editor->Panel8->geometry().left());
        // Five steps lead here: the click on 31 July, the range, the two clicks on 12 August and
        // 24 December, and the mark. Switching the mode is not a step.
        for (int step = 0; step < 5; ++step) Editor->Undo();
        QCOMPARE(Editor->windowTitle(), QStringLiteral("Edycja grafiku urlopowego"));
        QCOMPARE(Editor->labelChanges->text(), QString());
    }

    // A reader meets the days of a month in date order.
    void dayBoxesAreMetInDateOrder()
    {
        Show({});
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(Editor->YearCalendar->MonthPanels[1]);
        QVERIFY(panel);
        QStringList boxes;
        // A screen reader follows the order of the children. The role filter leaves out what is
        // not a day box, such as the label of a free day.
        for (int i = 0; i < panel->childCount(); ++i)
            if (QAccessibleInterface* child = panel->child(i); child && child->role() == QAccessible::CheckBox)
                boxes << child->text(QAccessible::Name);
        // 31 days less the free 1 January. The boxes start with the 2nd, so index 29 is the 31st.
        QCOMPARE(boxes.size(), 30);  // 1 January is free
        QCOMPARE(boxes.value(0), QStringLiteral("piątek, 2 stycznia 2009"));
        QCOMPARE(boxes.value(1), QStringLiteral("sobota, 3 stycznia 2009"));
        QCOMPARE(boxes.value(29), QStringLiteral("sobota, 31 stycznia 2009"));
    }

};

// Supplies main() with a QApplication and runs the private slots as tests, each once or once per
// row of its _data slot. The moc output is included below because the class with Q_OBJECT is
// defined in this source and not in a header.
QTEST_MAIN(EditSingleCalendarTest)
#include "tst_editSingleCalendar.moc"
