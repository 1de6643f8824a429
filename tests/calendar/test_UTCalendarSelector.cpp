// The month calendar: day controls (names, geometry, looks), clicks in every
// mode with the exact change reports, hiding and freeing, and the painting as
// seen on a grabbed image.
#include "UTCalendarSelector.h"

#include <QCheckBox>
#include <QFrame>
#include <QtTest>

#include <memory>

namespace {

// Settings with a distinct value each, so that a wrong branch shows in a pixel.
constexpr TColor EmptyCell = 0xF0F0F0;
constexpr TColor Day = 0xFFFFFF;
constexpr TColor Saturday = 0xFFDDDD;
constexpr TColor Sunday = 0xDDDDFF;
// Dark beneath the white header font: its lightness is (64 + 16) / 2 = 40 against 255, so
// HeaderNamesCentred can pick out the text with a threshold of 200.
constexpr TColor Header = 0x402010;
constexpr TColor HeaderFont = 0xFFFFFF;
constexpr TColor Selected = 0x00FFFF;
constexpr TColor Unchangeable = 11468738;
constexpr TColor UnchangeableSelected = 6344816;
constexpr TColor HostColor = 0xC0C0C0;

// March 2009 begins on a Sunday: day d lies in column (d + 5) % 7, row (d + 5) / 7 + 1.
constexpr int TestMonth = 3;
constexpr int TestYear = 2009;
int ColumnOf(int day)
{
    // Columns run from Monday, 0, to Sunday, 6: day 1 gives 6 % 7 = 6 and day 2 gives 7 % 7 = 0.
    // Label and Box depend on this, so they fit March 2009 alone.
    return (day + 5) % 7;
}
int RowOf(int day)
{
    // Row 0 holds the day names, hence the added 1. Day 1 gives 6 / 7 + 1 = 1, day 2 gives 7 / 7 +
    // 1 = 2, and day 31 gives 36 / 7 + 1 = 6, the last row.
    return (day + 5) / 7 + 1;
}

// The days the fixture gives special states (March 2009).
constexpr int PlainMonday = 2;
constexpr int ChosenTuesday = 3;
constexpr int UnchangeableWednesday = 4;
constexpr int UnchangeableChosenThursday = 5;
constexpr int FreeFriday = 6;  // not selectable, though its data says chosen and unchangeable
constexpr int PlainSaturday = 7;
constexpr int PlainSunday = 8;
constexpr int ChosenSaturday = 14;

TMonthDayStates FixtureDays()
{
    TMonthDayStates days{};
    // Indexed by the day of the month, so entry 0 stays zeroed. The values are the day, then
    // selectable, selected and unchangeable.
    for (int d = 1; d <= 31; ++d) days[d] = {std::uint8_t(d), true, false, false};
    days[ChosenTuesday].Selected = true;
    days[UnchangeableWednesday].Unchangeable = true;
    days[UnchangeableChosenThursday] = {5, true, true, true};
    days[FreeFriday] = {6, false, true, true};
    days[ChosenSaturday].Selected = true;
    return days;
}

bool IsDayControlName(const QString& name)
{
    // The digit in second place is the column. It keeps the grid and other helper widgets, whose
    // names may also begin with these letters, out of the counts.
    return name.size() > 3 && (name[0] == u'l' || name[0] == u'c') && name[1].isDigit();
}

// Collects what a widget paints.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion Painted;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // Regions add up over the spy's whole life, so a test must let pending paints finish
        // before it creates one.
        if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the watched widget still paints itself.
        return false;
    }
};

}  // namespace

// A month on a panel of its own inside a window, reporting its changes into Calls.
class MonthFixture {
public:
    // Leaves the month with its data but not shown: day controls appear only after a test calls
    // ShowMonth, which also chooses read-only or not.
    MonthFixture()
    {
        Window.resize(300, 160);
        Host = new QFrame(&Window);
        Host->setGeometry(0, 0, 286, 147);
        SetBackground(Host, HostColor);
        Host->setFont(ArialFont(11));
        Month = std::make_unique<TCalendarSelector>(Host);
        Month->EmptyCellColor = EmptyCell;
        Month->DayColor = Day;
        Month->SaturdayColor = Saturday;
        Month->SaturdayFontStyle = fsItalic;
        Month->SundayColor = Sunday;
        Month->SundayFontStyle = fsUnderline;
        Month->HeaderColor = Header;
        Month->HeaderFontColor = HeaderFont;
        Month->SelectedColor = Selected;
        Month->UnchangeableColor = Unchangeable;
        Month->UnchangeableSelectedColor = UnchangeableSelected;
        Month->SetMonthData(TestMonth, TestYear, FixtureDays());
        // Keeps the reported values in order, so a test can compare the number, the sequence and
        // the direction of the changes in one step.
        Month->OnDayChange = [this](bool ticked) { Calls.append(ticked); };
        Window.show();
    }

    TStaticText* Label(int day) const
    {
        // Null when the control does not exist, which the tests use to prove that a day has no
        // box. The name is built from the month's current date and the cell of this day in March
        // 2009.
        return qobject_cast<TStaticText*>(
            FindComponent(Host, Month->DayControlName(u'l', ColumnOf(day), RowOf(day))));
    }
    QCheckBox* Box(int day) const
    {
        return qobject_cast<QCheckBox*>(
            FindComponent(Host, Month->DayControlName(u'c', ColumnOf(day), RowOf(day))));
    }
    QList<QWidget*> DayControls() const
    {
        QList<QWidget*> found;
        // Day controls are direct children of the host, beside the grid and not inside it, so a
        // deeper search is not needed.
        for (QWidget* w : Host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (IsDayControlName(w->objectName())) found.append(w);
        return found;
    }
    // Colour of the cell's own fill, clear of its label and box.
    TColor CellPixel(int column, int row) const
    {
        // Moved from the grid's coordinates to the host's, because the picture is taken of the
        // host. One pixel in from the corner lies before the label, which starts 3 to the right
        // and 5 down.
        const QRect cell = Month->Grid->CellRect(column, row).translated(Month->Grid->pos());
        return ToTColor(Host->grab().toImage().pixelColor(cell.topLeft() + QPoint(1, 1)));
    }
    // Colour of the label's background, left of its right-aligned number.
    TColor LabelPixel(int day) const
    {
        TStaticText* label = Label(day);
        // The number stands at the right of a 22-pixel label, so its top left corner shows
        // background only.
        return ToTColor(Host->grab().toImage().pixelColor(label->geometry().topLeft() + QPoint(1, 1)));
    }

    // Declared before Month and therefore destroyed after it: the month can remove its controls
    // while the host panel still exists. In the other order the window would delete the grid
    // first.
    QWidget Window;
    QFrame* Host = nullptr;
    std::unique_ptr<TCalendarSelector> Month;
    QList<bool> Calls;
};

// Qt Test runs the private slots in their declared order and feeds each one from the slot of the
// same name ending in _data, once per row.
class TestCalendarSelector : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row, also after a failed check has left the test early.
    // The flag is global, so without this a marking test would change how clicks work in the next
    // one.
    void cleanup() { MarkingUnchangeable = false; }

    void CreateMakesOnlyAnInvisibleGrid();
    void DayControlNamesAndGeometry_data();
    void DayControlNamesAndGeometry();
    void EveryDayHasALabelAndOnlySelectableDaysABox();
    void ShortMonthLeavesLastRowsEmpty();
    void Painting_data();
    void Painting();
    void HeaderNamesCentred();
    void DayLabelsPaintAsStaticTexts_data();
    void DayLabelsPaintAsStaticTexts();
    void Clicks_data();
    void Clicks();
    void ReadOnlyLabelsAndFreeDaysIgnoreClicks();
    void ShowingAndPaintingReportNothing();
    void HideAndShowAgain();
    void DayChangedWhileHiddenKeepsOneControlEach();
    void DestroyLeavesNothing();
    void InvalidDateShowsNothing();
    void DefaultHandlerTakesClicks();
};

void TestCalendarSelector::CreateMakesOnlyAnInvisibleGrid()
{
    MonthFixture f;
    // The grid is the only child, although the fixture has already set the month's data: neither
    // construction nor SetMonthData makes day controls.
    QCOMPARE(f.Host->children().size(), 1);
    TDrawGrid* grid = f.Month->Grid;
    QCOMPARE(grid->parent(), f.Host);
    // Asks about the grid's own state relative to the host, so the result does not depend on
    // whether the window is on screen.
    QVERIFY(!grid->isVisibleTo(f.Host));
    QCOMPARE(grid->geometry(), QRect(0, 0, 290, 147));
    // Cells are 40 x 20 with a one-pixel line between them, so they repeat every 41 and 21 pixels:
    // 6 * 41 = 246 and 6 * 21 = 126.
    QCOMPARE(grid->CellRect(6, 6), QRect(246, 126, 40, 20));
    QCOMPARE(grid->palette().color(QPalette::Window), ToQColor(HostColor));
    QVERIFY(!f.Month->ReadOnly);

    // The month's own defaults where the year calendar has others.
    const TCalendarSelector bare(f.Host);
    QCOMPARE(bare.HeaderColor, 0u);
    QCOMPARE(bare.UnchangeableColor, 0u);
    QCOMPARE(bare.UnchangeableSelectedColor, 0u);
    // The last three defaults equal the fixture's Selected, Saturday and Sunday colours in
    // decimal: 65535 is 0x00FFFF, 16768477 is 0xFFDDDD and 14540287 is 0xDDDDFF.
    QCOMPARE(bare.SelectedColor, 65535u);
    QCOMPARE(bare.SaturdayColor, 16768477u);
    QCOMPARE(bare.SundayColor, 14540287u);
}

void TestCalendarSelector::DayControlNamesAndGeometry_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("11 March 2009")       << 3  << 2009 << 2 << 3 << "l2332009"  << "c2332009"  << "11 ";
    // A name is the letter followed by column, row, month and year without padding or separators,
    // so this row gives the shortest one: column 0, row 1, month 1, year 1.
    QTest::newRow("1 January of year 1") << 1  << 1    << 0 << 1 << "l0111"     << "c0111"     << "1 ";
    QTest::newRow("31 December 9999")    << 12 << 9999 << 4 << 5 << "l45129999" << "c45129999" << "31 ";
    QTest::newRow("1 November 209")      << 11 << 209  << 2 << 1 << "l2111209"  << "c2111209"  << "1 ";
    // clang-format on
}

void TestCalendarSelector::DayControlNamesAndGeometry()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(QString, box);
    QFETCH(QString, text);

    MonthFixture f;
    // Replaces the fixture's March, so the Label and Box helpers do not fit here and the controls
    // are looked up by their expected names.
    f.Month->SetMonthData(month, year, FixtureDays());
    f.Month->ShowMonth(false);

    const int x = column * 41;
    const int y = row * 21;
    // Searched in upper case on purpose: component names are found whatever their case.
    auto* dayLabel = qobject_cast<TStaticText*>(FindComponent(f.Host, label.toUpper()));
    QVERIFY(dayLabel);
    QCOMPARE(dayLabel->text(), text);
    // The label covers 3 to 24 across the cell and the box 25 to 37, so they touch without
    // overlapping and stay inside the 40-pixel cell.
    QCOMPARE(dayLabel->geometry(), QRect(x + 3, y + 5, 22, 13));
    QCOMPARE(dayLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(dayLabel->textFormat(), Qt::PlainText);
    QVERIFY(dayLabel->isVisible());
    auto* dayBox = qobject_cast<QCheckBox*>(FindComponent(f.Host, box));
    QVERIFY(dayBox);
    QCOMPARE(dayBox->geometry(), QRect(x + 25, y + 6, 13, 13));
    QVERIFY(dayBox->text().isEmpty());
    QVERIFY(dayBox->isVisible());
}

void TestCalendarSelector::EveryDayHasALabelAndOnlySelectableDaysABox()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    int labels = 0;
    int boxes = 0;
    // The condition selects which of the two counters is incremented: names with l are labels, the
    // others boxes.
    for (QWidget* w : f.DayControls()) (w->objectName()[0] == u'l' ? labels : boxes)++;
    QCOMPARE(labels, 31);
    // One fewer than the labels, because the sixth is not selectable.
    QCOMPARE(boxes, 30);
    QVERIFY(f.Label(FreeFriday));
    QVERIFY(!f.Box(FreeFriday));
    QVERIFY(f.Box(ChosenTuesday)->isChecked());
    QVERIFY(f.Box(UnchangeableChosenThursday)->isChecked());
    QVERIFY(!f.Box(PlainMonday)->isChecked());
}

void TestCalendarSelector::ShortMonthLeavesLastRowsEmpty()
{
    MonthFixture f;
    f.Month->SetMonthData(2, 2010, FixtureDays());  // 28 days from a Monday
    f.Month->ShowMonth(false);
    // 28 labels and 27 boxes: the fixture's sixth day is not selectable in this month either,
    // which makes 55.
    QCOMPARE(f.DayControls().size(), 2 * 28 - 1);
    // The third character is the row. Four full weeks from a Monday fill rows 1 to 4, so nothing
    // may stand in rows 5 and 6.
    for (QWidget* w : f.DayControls()) QVERIFY2(w->objectName()[2] <= u'4', qPrintable(w->objectName()));
}

void TestCalendarSelector::Painting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<TColor>("cell");
    QTest::addColumn<int>("labelStyle");  // -1: the cell has no day

    // In row 1 only the Sunday column holds a day. Row 6 holds the 30th and 31st in columns 0 and
    // 1, so column 2 is its first empty cell.
    QTest::newRow("empty weekday") << 0 << 1 << EmptyCell << -1;
    QTest::newRow("empty weekday, last row") << 2 << 6 << EmptyCell << -1;
    QTest::newRow("empty Saturday") << 5 << 1 << Saturday << -1;
    QTest::newRow("empty Sunday") << 6 << 6 << Sunday << -1;
    QTest::newRow("header") << 3 << 0 << Header << -1;
    QTest::newRow("weekday") << ColumnOf(PlainMonday) << RowOf(PlainMonday) << Day << 0;
    QTest::newRow("Saturday") << ColumnOf(PlainSaturday) << RowOf(PlainSaturday) << Saturday << int(fsItalic);
    QTest::newRow("Sunday") << ColumnOf(PlainSunday) << RowOf(PlainSunday) << Sunday << int(fsUnderline);
    QTest::newRow("chosen") << ColumnOf(ChosenTuesday) << RowOf(ChosenTuesday) << Selected << int(fsBold);
    // Being chosen overrides the weekend look entirely: the selected colour replaces Saturday's,
    // and bold replaces italic instead of joining it.
    QTest::newRow("chosen Saturday") << ColumnOf(ChosenSaturday) << RowOf(ChosenSaturday) << Selected
                                     << int(fsBold);
    QTest::newRow("unchangeable, not chosen")
        << ColumnOf(UnchangeableWednesday) << RowOf(UnchangeableWednesday) << Unchangeable << 0;
    QTest::newRow("unchangeable, chosen")
        << ColumnOf(UnchangeableChosenThursday) << RowOf(UnchangeableChosenThursday) << UnchangeableSelected
        << int(fsBold);
    // The data calls this day chosen and unchangeable, but since it is not selectable neither may
    // show: it looks like a plain Friday.
    QTest::newRow("free day keeps its column's look")
        << ColumnOf(FreeFriday) << RowOf(FreeFriday) << Day << 0;
}

void TestCalendarSelector::Painting()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(TColor, cell);
    QFETCH(int, labelStyle);

    MonthFixture f;
    f.Month->ShowMonth(false);
    QCOMPARE(f.CellPixel(column, row), cell);
    if (labelStyle < 0) return;
    // Taken from the cell and not from the row's data, so the label checked is the one belonging
    // to the very cell whose colour was just read.
    const int day = f.Month->Cells[column][row].Day;
    QCOMPARE(f.LabelPixel(day), cell);
    QCOMPARE(int(FontStylesOf(f.Label(day)->font())), labelStyle);
    // Nothing but the style is set on a label's font: face and size come from the host.
    QCOMPARE(f.Label(day)->font().family(), f.Host->font().family());
    QCOMPARE(f.Label(day)->font().pixelSize(), 11);
}

void TestCalendarSelector::HeaderNamesCentred()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    const QImage image = f.Host->grab().toImage();
    for (int column = 0; column <= 6; ++column) {
        // Used on the host's picture without moving it, which works because the grid stands at the
        // host's top left corner.
        const QRect cell = f.Month->Grid->CellRect(column, 0);
        // The extent of the text's light pixels on the dark header.
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y).lightness() > 200) ink |= QRect(x, y, 1, 1);
        QVERIFY2(!ink.isEmpty(), qPrintable(DayNames[std::size_t(column)]));
        // Compares the free space on both sides of the ink. A few pixels of difference are
        // allowed, more vertically, since letter shapes and the accent of one name shift the ink.
        QVERIFY(qAbs((ink.left() - cell.left()) - (cell.right() - ink.right())) <= 2);
        QVERIFY(qAbs((ink.top() - cell.top()) - (cell.bottom() - ink.bottom())) <= 4);
    }
    // A spot in the first header cell's corner, away from the text, shows that the fill itself has
    // the header colour.
    QCOMPARE(image.pixelColor(5, 2), ToQColor(Header));
    QCOMPARE(DayNames, (std::array<QString, 7>{"Pn", "Wt", "Śr", "Cz", "Pt", "Sb", "Nd"}));
}

void TestCalendarSelector::DayLabelsPaintAsStaticTexts_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("plain") << 0 << 1.0;
    QTest::newRow("bold") << int(fsBold) << 1.0;
    QTest::newRow("italic") << int(fsItalic) << 1.0;
    QTest::newRow("underlined") << int(fsUnderline) << 1.0;
    QTest::newRow("bold at 200 %") << int(fsBold) << 2.0;
}

// A day label draws its number itself; every number looks as a static text
// of the same size, font and colour shows it.
void TestCalendarSelector::DayLabelsPaintAsStaticTexts()
{
    QFETCH(int, style);
    QFETCH(qreal, scale);
    // Never shown: render() paints a widget into an image without a window on screen.
    QWidget host;
    host.setFont(ArialFont(11));
    TDayLabel day(&host);
    TStaticText text(&host);
    SetBackground(&text, Selected);
    day.SetColor(Selected);
    // The cast gives both list elements one pointer type. Each label gets the same geometry,
    // alignment and font, so a difference in the pictures can only come from how it paints.
    for (TStaticText* label : {static_cast<TStaticText*>(&day), &text}) {
        label->setGeometry(3, 5, 22, 13);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = label->font();
        ApplyFontStyles(font, TFontStyles(style));
        label->setFont(font);
    }
    const auto picture = [scale](QWidget& widget) {
        // The image has the real pixel count while the ratio keeps drawing in logical units: at
        // scale 2 a 22 x 13 label fills 44 x 26 pixels.
        QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        widget.render(&image);
        return image;
    };
    for (int number = 1; number <= 31; ++number) {
        // With the trailing space that the month's own labels carry, because it shifts a
        // right-aligned number.
        const QString shown = QString::number(number) + u' ';
        day.setText(shown);
        text.setText(shown);
        QCOMPARE(picture(day), picture(text));
    }
}

void TestCalendarSelector::Clicks_data()
{
    QTest::addColumn<bool>("marking");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("day");
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("unchangeable");

    using L = QList<bool>;
    const int plain = PlainMonday;
    const int chosen = ChosenTuesday;
    const int pinned = UnchangeableChosenThursday;
    // clang-format off
    // columns: marking, readOnly, onLabel, clicks, day, calls, selected, unchangeable
    QTest::newRow("tick a box")                    << false  << false  << false  << 1 << plain  << L{true}         << true   << false;
    QTest::newRow("untick a box")                  << false  << false  << false  << 1 << chosen << L{false}        << false  << false;
    QTest::newRow("tick by label")                 << false  << false  << true   << 1 << plain  << L{true}         << true   << false;
    QTest::newRow("untick by label")               << false  << false  << true   << 1 << chosen << L{false}        << false  << false;
    QTest::newRow("tick, untick")                  << false  << false  << false  << 2 << plain  << L{true, false}  << false  << false;
    // Outside marking mode the unchangeable flag does not stop a click at this level: the day
    // loses its tick, reports it and stays unchangeable.
    QTest::newRow("untick an unchangeable day")    << false  << false  << false  << 1 << pinned << L{false}        << false  << true;
    // A read-only month must neither change the data nor leave the box showing a tick the data
    // does not have.
    QTest::newRow("read-only box stays unticked")  << false  << true   << false  << 1 << plain  << L{}             << false  << false;
    QTest::newRow("read-only box stays ticked")    << false  << true   << false  << 1 << chosen << L{}             << true   << false;
    QTest::newRow("marking by box")                << true   << false  << false  << 1 << plain  << L{}             << false  << true;
    // In marking mode a click flips the unchangeable flag only. The choice stays as it was, and
    // nothing is reported through OnDayChange.
    QTest::newRow("marking by label")              << true   << false  << true   << 1 << chosen << L{}             << true   << true;
    QTest::newRow("marking twice removes the mark") << true  << false  << false  << 2 << chosen << L{}             << true   << false;
    QTest::newRow("unmarking")                     << true   << false  << false  << 1 << pinned << L{}             << true   << false;
    // Read-only blocks choosing but not marking by the box; marking by label in such a month is
    // covered by ReadOnlyLabelsAndFreeDaysIgnoreClicks.
    QTest::newRow("marking a read-only month")     << true   << true   << false  << 1 << chosen << L{}             << true   << true;
    // clang-format on
}

void TestCalendarSelector::Clicks()
{
    QFETCH(bool, marking);
    QFETCH(bool, readOnly);
    QFETCH(bool, onLabel);
    QFETCH(int, clicks);
    QFETCH(int, day);
    QFETCH(QList<bool>, calls);
    QFETCH(bool, selected);
    QFETCH(bool, unchangeable);

    MonthFixture f;
    f.Month->ShowMonth(readOnly);
    // Lets the first painting finish, so that the spy created next records only what the clicks
    // cause.
    QCoreApplication::processEvents();
    const PaintSpy grid(f.Month->Grid);
    MarkingUnchangeable = marking;
    for (int i = 0; i < clicks; ++i) {
        QWidget* target = onLabel ? static_cast<QWidget*>(f.Label(day)) : f.Box(day);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Repaints are queued and merged by Qt, so they have to be delivered before the painted region
    // is examined.
    QCoreApplication::processEvents();
    // The day's cell has been painted again, all of it that its opaque label leaves.
    const QRegion uncovered =
        QRegion(f.Month->Grid->CellRect(ColumnOf(day), RowOf(day))) - f.Label(day)->geometry();
    // Label geometry is in the host's coordinates and the cell in the grid's; they can be
    // subtracted because the grid stands at (0, 0).
    QVERIFY((uncovered - grid.Painted).isEmpty());

    QCOMPARE(f.Calls, calls);
    // The state is kept for each day and for each cell, and a click has to update both; checking
    // one alone would miss the two drifting apart.
    const TMonthDayStates data = f.Month->GetMonthData();
    QCOMPARE(bool(data[day].Selected), selected);
    QCOMPARE(bool(data[day].Unchangeable), unchangeable);
    const TDayState& cell = f.Month->Cells[ColumnOf(day)][RowOf(day)];
    QCOMPARE(bool(cell.Selected), selected);
    QCOMPARE(bool(cell.Unchangeable), unchangeable);
    // In read-only and marking rows the click must not leave the box ticked differently from the
    // data.
    QCOMPARE(f.Box(day)->isChecked(), selected);
    // Its look follows the new state.
    const TColor expected =
        unchangeable ? (selected ? UnchangeableSelected : Unchangeable) : (selected ? Selected : Day);
    QCOMPARE(f.CellPixel(ColumnOf(day), RowOf(day)), expected);
    QCOMPARE(f.LabelPixel(day), expected);
    QCOMPARE(f.Label(day)->font().bold(), selected);
    // Other days are untouched.
    QVERIFY(data[PlainSaturday].Selectable && !data[PlainSaturday].Selected);
}

void TestCalendarSelector::ReadOnlyLabelsAndFreeDaysIgnoreClicks()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    QTest::mouseClick(f.Label(FreeFriday), Qt::LeftButton);
    MarkingUnchangeable = true;
    // The same click in marking mode, because a day that is not selectable must ignore both kinds
    // of change.
    QTest::mouseClick(f.Label(FreeFriday), Qt::LeftButton);
    MarkingUnchangeable = false;

    // A second ShowMonth without hiding switches the labels off.
    f.Month->ShowMonth(true);
    QTest::mouseClick(f.Label(PlainMonday), Qt::LeftButton);
    MarkingUnchangeable = true;
    QTest::mouseClick(f.Label(PlainMonday), Qt::LeftButton);

    QVERIFY(f.Calls.isEmpty());
    const TMonthDayStates given = FixtureDays();
    // Compares all the days at once, so a change to any of them is caught, not just to the two
    // that were clicked.
    QVERIFY(std::memcmp(&f.Month->DayStates, &given, sizeof given) == 0);
    QCOMPARE(f.CellPixel(ColumnOf(FreeFriday), RowOf(FreeFriday)), Day);
}

// Showing a month ticks the boxes of its chosen days. Those ticks come from the program and must
// not reach OnDayChange as if the user had clicked.
void TestCalendarSelector::ShowingAndPaintingReportNothing()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    f.Month->Grid->Repaint();
    f.Host->grab();
    f.Month->ShowMonth(true);
    f.Month->HideMonth();
    f.Month->ShowMonth(false);
    QVERIFY(f.Calls.isEmpty());
}

void TestCalendarSelector::HideAndShowAgain()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    QTest::mouseClick(f.Box(PlainMonday), Qt::LeftButton);
    QTest::mouseClick(f.Box(ChosenTuesday), Qt::LeftButton);

    f.Month->HideMonth();
    // Hiding deletes the day controls instead of hiding them, so pointers from Label and Box are
    // not to be kept across HideMonth.
    QVERIFY(f.DayControls().isEmpty());
    QVERIFY(!f.Host->isVisibleTo(&f.Window));
    QVERIFY(!f.Month->Grid->isVisibleTo(f.Host));

    f.Month->ShowMonth(false);
    QVERIFY(f.Host->isVisible() && f.Month->Grid->isVisible());
    // 31 labels and 30 boxes, made anew. Their ticks come from the month's stored data, which is
    // why both clicks survive the hiding.
    QCOMPARE(f.DayControls().size(), 61);
    QVERIFY(f.Box(PlainMonday)->isChecked());
    QVERIFY(!f.Box(ChosenTuesday)->isChecked());
    QVERIFY(f.Box(UnchangeableChosenThursday)->isChecked());
    // Still just the two clicks: restoring the ticks reported nothing.
    QCOMPARE(f.Calls, (QList<bool>{true, false}));
}

// A day changed on a hidden month (undo and redo do so) makes its controls
// early; the next show finds them instead of making a second pair.
void TestCalendarSelector::DayChangedWhileHiddenKeepsOneControlEach()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    f.Month->HideMonth();
    QVERIFY(f.Month->SetDaySelected(PlainMonday, true));

    f.Month->ShowMonth(false);
    QStringList names;
    for (const QWidget* w : f.DayControls()) names << w->objectName();
    QCOMPARE(names.size(), 61);
    // The set drops repeated names, so a second pair for one day would make it smaller than the
    // list.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 61);
    QVERIFY(f.Box(PlainMonday)->isChecked());
    QCOMPARE(f.LabelPixel(PlainMonday), Selected);
    f.Month->HideMonth();
    QVERIFY(f.DayControls().isEmpty());
}

void TestCalendarSelector::DestroyLeavesNothing()
{
    MonthFixture f;
    f.Month->ShowMonth(false);
    QVERIFY(!f.DayControls().isEmpty());
    f.Month.reset();
    // The grid goes with the month as well as the day controls, while the host itself belongs to
    // the window and stays.
    QVERIFY(f.Host->children().isEmpty());
}

void TestCalendarSelector::InvalidDateShowsNothing()
{
    MonthFixture f;
    // The fixture's window is already shown, so the host is hidden first; otherwise the check
    // below could not tell whether ShowMonth had shown it.
    f.Host->hide();
    f.Month->SetMonthData(13, 2009, FixtureDays());
    // SetMonthData accepts month 13 and the error comes from ShowMonth. It must come before any
    // change, so ReadOnly keeps its false although true was passed.
    QVERIFY_THROWS_EXCEPTION(EInvalidDate, f.Month->ShowMonth(true));
    QVERIFY(!f.Month->ReadOnly);
    QVERIFY(!f.Month->Grid->isVisibleTo(f.Host));
    QVERIFY(!f.Host->isVisibleTo(&f.Window));
    QVERIFY(f.DayControls().isEmpty());
}

void TestCalendarSelector::DefaultHandlerTakesClicks()
{
    MonthFixture f;
    // Passes the report on to the month's own handler, to show that the click still changes the
    // data with that handler in place.
    f.Month->OnDayChange = [&f](bool ticked) { f.Month->DefaultDayChange(ticked); };
    f.Month->ShowMonth(false);
    QTest::mouseClick(f.Box(PlainMonday), Qt::LeftButton);
    QVERIFY(f.Month->GetMonthData()[PlainMonday].Selected);

    // A fresh control starts with its own empty handler.
    TCalendarSelector fresh(f.Host);
    QVERIFY(static_cast<bool>(fresh.OnDayChange));
    // Calling an empty std::function would throw, so a new month must start with a handler that
    // can be called before anyone sets one.
    fresh.OnDayChange(true);
}

// Supplies main() with the application object that widgets need. The test class is declared in a
// .cpp file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestCalendarSelector)
#include "test_UTCalendarSelector.moc"
