// The year calendar: panel and title geometry, the year block passed in and
// read back, showing and hiding the year, when the change callback reaches
// the months, and freeing. With WAKANTO_SCREENSHOT_DIR set it also saves a
// picture of a shown year there (year-calendar.png).
#include "CalendarHost.h"
#include "UTCalendarSelector.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Each month gets 31 selectable records, short months too, so leaving out days such as 30 February
// is up to the calendar.
TYearDayStates PlainYear()
{
    TYearDayStates days{};
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) days[m][d] = {std::uint8_t(d), true, false, false};
    return days;
}

// Every byte value, Booleans other than 0 and 1 included.
TYearDayStates Scrambled()
{
    TYearDayStates days;
    auto* bytes = reinterpret_cast<unsigned char*>(&days);
    // The step 131 is odd, so each run of 256 bytes holds all values once, and the block of 1488
    // bytes covers them several times.
    for (std::size_t i = 0; i < sizeof days; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + 7) % 256);
    return days;
}

}  // namespace

// A year calendar on the editing window's calendar host.
class YearFixture {
public:
    YearFixture()
    {
        Host = MakeCalendarHost(&Window);
        Year = std::make_unique<TYearCalendarSelector>(Host);
        // Shown at once, because isVisible, the mouse clicks and the grabbed pictures depend on a
        // visible window.
        Window.show();
    }

    // Finds the day's cell first, then the check box by the name built from its column and row.
    // The cells are filled when the year is shown, so call ShowYear before. The result is null for
    // a day outside the month and for a day that cannot be selected.
    QCheckBox* Box(int month, int day) const
    {
        const TCalendarSelector& m = *Year->Months[month];
        for (int row = 1; row <= 6; ++row)
            for (int column = 0; column <= 6; ++column)
                if (m.Cells[column][row].Day == day)
                    return qobject_cast<QCheckBox*>(
                        FindComponent(m.HostPanel, m.DayControlName(u'c', column, row)));
        return nullptr;
    }
    int DayControls() const
    {
        int count = 0;
        // Each month panel keeps its grid as a child even when hidden, so one is taken off per
        // panel and a hidden year counts 0.
        for (int m = 1; m <= 12; ++m)
            count += int(Year->MonthPanels[m]->children().size()) - 1;  // less the grid
        return count;
    }

    // Members are destroyed in reverse order, so Year goes first, while the window and the host it
    // draws on still exist. Keep Year last.
    QWidget Window;
    QFrame* Host = nullptr;
    std::unique_ptr<TYearCalendarSelector> Year;
};

class TestYearCalendarSelector : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and data row. The flag outlives the fixture, so
    // a value left set would change how clicks work in the next test.
    void cleanup() { MarkingUnchangeable = false; }

    void PanelsAndTitles_data();
    void PanelsAndTitles();
    void MonthsTakeTheYearSettings();
    void YearDataComesBackByteForByte();
    void FebruaryFollowsTheYear_data();
    void FebruaryFollowsTheYear();
    void DayChangeReachesMonthsAtShowYear();
    void ReadOnlyYear();
    void HideAndShowAgain();
    void InvalidYear();
    void DestroyLeavesNothing();
    void Picture();
};

void TestYearCalendarSelector::PanelsAndTitles_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("title");

    const char* names[] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień",    "Maj",      "Czerwiec",
                           "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};
    // Four columns 295 apart and three rows 173 apart. With panels of 286 by 147 and titles 17
    // high, that leaves a gap of 9 both ways.
    const int lefts[] = {8, 303, 598, 893};
    const int tops[] = {26, 199, 372};
    // Months run left to right, then down: July gives 6 % 4 = 2 and 6 / 4 = 1, so left 598 and top
    // 199.
    for (int m = 1; m <= 12; ++m)
        QTest::addRow("%d", m) << m << lefts[(m - 1) % 4] << tops[(m - 1) / 4]
                               << QString::fromUtf8(names[m - 1]);
}

void TestYearCalendarSelector::PanelsAndTitles()
{
    QFETCH(int, month);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(QString, title);

    YearFixture f;
    QFrame* panel = f.Year->MonthPanels[month];
    QCOMPARE(panel->parent(), f.Host);
    QCOMPARE(panel->geometry(), QRect(left, top, 286, 147));
    QCOMPARE(panel->frameShape(), QFrame::Panel);
    QCOMPARE(panel->frameShadow(), QFrame::Raised);
    QVERIFY(panel->isVisibleTo(f.Host));

    TStaticText* text = f.Year->MonthTitles[month];
    QCOMPARE(text->parent(), f.Host);
    // The title is 17 high and starts 17 above the panel, so its lower edge meets the panel's top.
    QCOMPARE(text->geometry(), QRect(left, top - 17, 286, 17));
    QCOMPARE(text->text(), title);
    QCOMPARE(MonthNames[month], title);
    QCOMPARE(text->alignment(), Qt::AlignCenter);
    QVERIFY(text->font().bold());
    QCOMPARE(text->font().pixelSize(), 11);
    QCOMPARE(text->palette().color(QPalette::Window), ToQColor(14729392));
    QCOMPARE(text->palette().color(QPalette::WindowText), ToQColor(0));

    QCOMPARE(f.Year->Months[month]->HostPanel, panel);
    // Twelve panels and twelve titles; nothing else may sit directly on the host.
    QCOMPARE(f.Host->children().size(), 24);
}

void TestYearCalendarSelector::MonthsTakeTheYearSettings()
{
    YearFixture f;
    f.Year->SetYearData(2009, PlainYear());
    f.Year->ShowYear(false);
    const TCalendarSelector& july = *f.Year->Months[7];
    QCOMPARE(july.HeaderColor, 12624016u);
    QCOMPARE(july.UnchangeableColor, 11468738u);
    QCOMPARE(july.UnchangeableSelectedColor, 6344816u);
    QCOMPARE(july.SaturdayColor, 16768477u);

    // As painted: the header, an empty Monday cell, a Saturday, a title.
    const QImage image = f.Host->grab().toImage();
    // Panels are children of the host, so this position is also the panel's place in the grabbed
    // image. Cells are 41 wide and 21 high, and the points below lie just inside a cell's corner.
    const QPoint panel = f.Year->MonthPanels[7]->pos();
    QCOMPARE(ToTColor(image.pixelColor(panel + QPoint(2, 2))), 12624016u);
    QCOMPARE(ToTColor(image.pixelColor(panel + QPoint(1, 22))), 16777215u);  // 1 July 2009 is a Wednesday
    QCOMPARE(ToTColor(image.pixelColor(panel + QPoint(5 * 41 + 1, 22))), 16768477u);  // 4 July
    // July 2009 ends in row 5 (2 + 30 = 32 cells from the start), so this is an empty Sunday cell
    // in row 6.
    QCOMPARE(ToTColor(image.pixelColor(panel + QPoint(6 * 41 + 1, 6 * 21 + 1))), 14540287u);
    QCOMPARE(ToTColor(image.pixelColor(panel + QPoint(2, -15))), 14729392u);
}

void TestYearCalendarSelector::YearDataComesBackByteForByte()
{
    YearFixture f;
    const TYearDayStates given = Scrambled();
    // Read back before any ShowYear, so storing the year must not depend on its being shown.
    f.Year->SetYearData(2009, given);
    TYearDayStates back = f.Year->GetYearData();
    QVERIFY(std::memcmp(&back, &given, sizeof given) == 0);

    // Month m got slice m: its own records, with the month number and the year.
    for (int m = 1; m <= 12; ++m) {
        QCOMPARE(f.Year->Months[m]->Month, m);
        QCOMPARE(f.Year->Months[m]->Year, 2009);
        QVERIFY(std::memcmp(&f.Year->Months[m]->DayStates, &given[m], sizeof(TMonthDayStates)) == 0);
    }

    // Shown and hidden again, nothing changes either.
    f.Year->ShowYear(false);
    f.Year->HideYear();
    back = f.Year->GetYearData();
    QVERIFY(std::memcmp(&back, &given, sizeof given) == 0);
}

void TestYearCalendarSelector::FebruaryFollowsTheYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    QTest::newRow("2008") << 2008 << 29;
    QTest::newRow("2009") << 2009 << 28;
    QTest::newRow("2000") << 2000 << 29;
    QTest::newRow("1900") << 1900 << 28;
}

void TestYearCalendarSelector::FebruaryFollowsTheYear()
{
    QFETCH(int, year);
    QFETCH(int, days);
    YearFixture f;
    f.Year->SetYearData(year, PlainYear());
    f.Year->ShowYear(false);
    QVERIFY(f.Box(2, days));
    // The block does hold a selectable record for this day, so a missing check box shows that the
    // month's length decides.
    QVERIFY(!f.Box(2, days + 1));
}

void TestYearCalendarSelector::DayChangeReachesMonthsAtShowYear()
{
    YearFixture f;
    QList<bool> calls;
    f.Year->SetYearData(2009, PlainYear());
    f.Year->ShowYear(false);
    // Set after ShowYear on purpose: the months take the callback over only when the year is
    // shown, so the next click changes the data but reports nothing.
    f.Year->OnDayChange = [&calls](bool ticked) { calls.append(ticked); };
    QTest::mouseClick(f.Box(5, 4), Qt::LeftButton);
    QVERIFY(calls.isEmpty());
    QVERIFY(f.Year->GetYearData()[5][4].Selected);

    f.Year->ShowYear(false);
    // 4 May was ticked by the silent click above, so this one unticks it and reports false; 31
    // December is new and reports true.
    QTest::mouseClick(f.Box(5, 4), Qt::LeftButton);
    QTest::mouseClick(f.Box(12, 31), Qt::LeftButton);
    QCOMPARE(calls, (QList<bool>{false, true}));
    const TYearDayStates back = f.Year->GetYearData();
    QVERIFY(!back[5][4].Selected && back[12][31].Selected);
}

void TestYearCalendarSelector::ReadOnlyYear()
{
    YearFixture f;
    QList<bool> calls;
    // Set before ShowYear, so the empty list below comes from the read-only mode and not from a
    // callback that never reached the months.
    f.Year->OnDayChange = [&calls](bool ticked) { calls.append(ticked); };
    f.Year->SetYearData(2009, PlainYear());
    f.Year->ShowYear(true);
    for (int m = 1; m <= 12; ++m) QVERIFY(f.Year->Months[m]->ReadOnly);
    QTest::mouseClick(f.Box(3, 11), Qt::LeftButton);
    QVERIFY(!f.Box(3, 11)->isChecked());
    QVERIFY(calls.isEmpty());

    f.Year->ShowYear(false);
    QTest::mouseClick(f.Box(3, 11), Qt::LeftButton);
    QCOMPARE(calls, QList<bool>{true});
    QVERIFY(f.Year->GetYearData()[3][11].Selected);
}

void TestYearCalendarSelector::HideAndShowAgain()
{
    YearFixture f;
    TYearDayStates days = PlainYear();
    days[6][1].Selectable = false;
    days[6][2].Selected = true;
    f.Year->SetYearData(2009, days);
    f.Year->ShowYear(false);
    QTest::mouseClick(f.Box(9, 30), Qt::LeftButton);
    const int shown = f.DayControls();
    // 2009 has 365 days with two controls each, except 1 June, which cannot be selected and has
    // one: 730 - 1 = 729. The click on 30 September adds none.
    QCOMPARE(shown, 2 * 365 - 1);

    f.Year->HideYear();
    QVERIFY(!f.Host->isVisibleTo(&f.Window));
    // Counted straight after the call, with no event loop in between, so the controls must leave
    // their panels at once and not through a delayed delete.
    QCOMPARE(f.DayControls(), 0);
    for (int m = 1; m <= 12; ++m) QVERIFY(!f.Year->MonthPanels[m]->isVisibleTo(f.Host));

    f.Year->ShowYear(false);
    QVERIFY(f.Host->isVisible());
    QCOMPARE(f.DayControls(), shown);
    // The controls are built anew from the stored records: 2 June was chosen in the data passed
    // in, 30 September by the click, and its neighbour the 29th stays clear.
    QVERIFY(f.Box(6, 2)->isChecked());
    QVERIFY(f.Box(9, 30)->isChecked());
    QVERIFY(!f.Box(6, 1));
    QVERIFY(!f.Box(9, 29)->isChecked());
}

void TestYearCalendarSelector::InvalidYear()
{
    YearFixture f;
    // Hidden first, so that finding the host visible below proves ShowYear shows it before the bad
    // year makes it throw.
    f.Host->hide();
    f.Year->SetYearData(0, PlainYear());
    QVERIFY_THROWS_EXCEPTION(EInvalidDate, f.Year->ShowYear(false));
    QVERIFY(f.Host->isVisible());
    QCOMPARE(f.DayControls(), 0);
    // The error must come before any month shows its grid, or a half-built year would stay on
    // screen.
    for (int m = 1; m <= 12; ++m) QVERIFY(!f.Year->Months[m]->Grid->isVisibleTo(f.Host));
}

void TestYearCalendarSelector::DestroyLeavesNothing()
{
    YearFixture f;
    f.Year->SetYearData(2009, PlainYear());
    f.Year->ShowYear(false);
    // Only the selector is destroyed; the host lives on, so the selector itself has to remove the
    // panels and titles it put there.
    f.Year.reset();
    QVERIFY(f.Host->children().isEmpty());
}

void TestYearCalendarSelector::Picture()
{
    const QString dir = qEnvironmentVariable("WAKANTO_SCREENSHOT_DIR");
    if (dir.isEmpty()) QSKIP("WAKANTO_SCREENSHOT_DIR is not set");
    YearFixture f;
    TYearDayStates days = PlainYear();
    for (const int d : {1, 6}) days[1][d].Selectable = false;
    for (const int d : {13, 14}) days[4][d].Selectable = false;
    for (const int d : {20, 21, 22, 23, 24}) days[7][d].Selected = true;
    // The Day byte is 0 here while the three flags are set, giving days both chosen and marked.
    for (const int d : {27, 28, 29, 30, 31}) days[7][d] = {0, true, true, true};
    for (const int d : {10, 11}) days[8][d].Unchangeable = true;
    for (const int d : {24, 25, 26, 31}) days[12][d].Selectable = false;
    days[12][28].Selected = true;
    days[12][29].Selected = true;
    f.Year->SetYearData(2009, days);
    f.Year->ShowYear(false);
    // mkpath also succeeds when the directory is already there, so the test can be run again.
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(f.Window.grab().save(QDir(dir).filePath("year-calendar.png")));
}

// Widgets need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestYearCalendarSelector)
#include "test_UTYearCalendarSelector.moc"
