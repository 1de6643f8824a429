// The day grid model: byte layout of the day-state blocks, the month layout,
// month lengths, date errors and the two cell edits.
#include "UTDayGridModel.h"

#include <QtTest>

#include <cstring>

namespace {

// A month's records holding every kind of byte, Booleans other than 0 and 1
// included, so that a copy that goes through bool would show.
TMonthDayStates Scrambled(int seed)
{
    TMonthDayStates days;
    auto* bytes = reinterpret_cast<unsigned char*>(&days);
    // Stepping by 37, an odd number, keeps the 124 bytes of a month all different, and another
    // seed shifts the pattern: seed 1 starts 16, 53, 90.
    for (std::size_t i = 0; i < sizeof days; ++i)
        bytes[i] = static_cast<unsigned char>((i * 37 + seed * 11 + 5) % 256);
    return days;
}

bool SameBytes(const TMonthDayStates& a, const TMonthDayStates& b)
{
    // Compares raw memory, not the Booleans' truth: 0x80 and 1 both read as true but count as
    // different here.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct TCellPos {
    int Column;
    int Row;
};

TCellPos FindDay(const TMonthModel& model, int day)
{
    // Cells is indexed column first, with columns from 0 (Monday) and rows from 1. A search for
    // day 0 would stop at the first empty cell.
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column <= 6; ++column)
            if (model.Cells[column][row].Day == day) return {column, row};
    // No real cell has these indexes, so a comparison with an expected column or row fails plainly
    // when the day is missing.
    return {-1, -1};
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestDayGridModel : public QObject {
    Q_OBJECT

private slots:
    void YearBlockOffsets();
    void InitialValues();
    void LayOut_data();
    void LayOut();
    void DaysInMonth_data();
    void DaysInMonth();
    void InvalidDateLeavesCells_data();
    void InvalidDateLeavesCells();
    void DataComesBackByteForByte();
    void LayoutCopiesFlagsNotDayBytes();
    void SetMonthDataWaitsForLayout();
    void EditsKeepCellAndDayEqual();
};

void TestDayGridModel::YearBlockOffsets()
{
    // Day d of month m begins at byte (m - 1) * 124 + (d - 1) * 4.
    TYearDayStates year{};
    // The order is Day, Selectable, Selected, Unchangeable. 0xA1 is no day number and the flags
    // are mixed, so swapped fields would show in the checks below.
    year[3][11] = {0xA1, true, false, true};
    year[12][31].Selected = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&year);
    const std::size_t march11 = 2 * 124 + 10 * 4;
    QCOMPARE(bytes[march11], 0xA1);
    QCOMPARE(bytes[march11 + 1], 1);
    QCOMPARE(bytes[march11 + 2], 0);
    QCOMPARE(bytes[march11 + 3], 1);
    // 31 December is the last record: 11 * 124 + 30 * 4 + 2 = 1486, where 2 is the offset of
    // Selected.
    QCOMPARE(bytes[11 * 124 + 30 * 4 + 2], 1);
    // The same byte counted from the end. It matches only if the block is exactly 12 * 124 = 1488
    // bytes, with no padding behind it.
    QCOMPARE(bytes[sizeof year - 2], 1);
}

void TestDayGridModel::InitialValues()
{
    const TMonthModel model;
    QCOMPARE(model.Month, 0);
    QCOMPARE(model.Year, 0);
    for (int d = 1; d <= 31; ++d) {
        const TDayState& s = model.DayStates[d];
        // Day is a one-byte number, and the cast lets QCOMPARE compare two ints.
        QCOMPARE(int(s.Day), d);
        QVERIFY(!s.Selectable && !s.Selected && !s.Unchangeable);
    }
    for (int column = 0; column <= 6; ++column)
        for (int row = 1; row <= 6; ++row) QCOMPARE(model.Cells[column][row].Day, 0);
}

void TestDayGridModel::LayOut_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<int>("lastRow");

    QTest::newRow("begins on Monday, fills four rows (Feb 2010)") << 2 << 2010 << 28 << 0 << 6 << 4;
    // The widest spread: day 1 stands alone in column 6 of row 1, and day 31 is 6 + 30 = 36 cells
    // from the start, which is row 6, column 1.
    QTest::newRow("begins on Sunday (Mar 2009)") << 3 << 2009 << 31 << 6 << 1 << 6;
    QTest::newRow("begins on Saturday (Aug 2009)") << 8 << 2009 << 31 << 5 << 0 << 6;
    QTest::newRow("leap February (2008)") << 2 << 2008 << 29 << 4 << 4 << 5;
    QTest::newRow("leap century February (2000)") << 2 << 2000 << 29 << 1 << 1 << 5;
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has
    // one.
    QTest::newRow("common century February (1900)") << 2 << 1900 << 28 << 3 << 2 << 5;
    QTest::newRow("common February (2009)") << 2 << 2009 << 28 << 6 << 5 << 5;
    // Years 1 and 9999 are the ends of the accepted range; years 0 and 10000 are refused in
    // InvalidDateLeavesCells.
    QTest::newRow("first month of year 1") << 1 << 1 << 31 << 0 << 2 << 5;
    QTest::newRow("last month of year 9999") << 12 << 9999 << 31 << 2 << 4 << 5;
    QTest::newRow("30-day month (Apr 2009)") << 4 << 2009 << 30 << 2 << 3 << 5;
}

void TestDayGridModel::LayOut()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, length);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    QFETCH(int, lastRow);

    TMonthModel model;
    TMonthDayStates days{};
    // All 31 records are selectable, even for a 28-day month, so a record copied past the month's
    // end would show up as a selectable cell.
    for (int d = 1; d <= 31; ++d) days[d] = {std::uint8_t(d), true, false, false};
    model.SetMonthData(month, year, days);
    model.LayOutMonth();

    QCOMPARE(model.Cells[firstColumn][1].Day, 1);
    QCOMPARE(int(model.Cells[lastColumn][lastRow].Day), length);
    // Row by row, column by column the days run 1..length without a gap;
    // every other cell is all zero.
    int expected = 0;
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column <= 6; ++column) {
            const TDayState& cell = model.Cells[column][row];
            // A cell belongs to the month from firstColumn of row 1 until length days have been
            // counted. For March 2009, columns 0 to 5 of row 1 are outside and column 6 is day 1.
            const bool inMonth = (row > 1 || column >= firstColumn) && expected < length;
            if (inMonth) {
                // expected holds the last day met, so it goes up before the comparison.
                QCOMPARE(int(cell.Day), ++expected);
                QVERIFY(cell.Selectable);
            } else {
                QCOMPARE(cell.Day, 0);
                QVERIFY(!cell.Selectable && !cell.Selected && !cell.Unchangeable);
            }
        }
    QCOMPARE(expected, length);
}

void TestDayGridModel::DaysInMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");

    // Indexed from 0, so month m is at m - 1.
    const int common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) QTest::addRow("month %d of 2009", m) << m << 2009 << common[m - 1];
    QTest::newRow("Feb 2008") << 2 << 2008 << 29;
    QTest::newRow("Feb 2000") << 2 << 2000 << 29;
    QTest::newRow("Feb 2400") << 2 << 2400 << 29;
    QTest::newRow("Feb 1900") << 2 << 1900 << 28;
    QTest::newRow("Feb 2100") << 2 << 2100 << 28;
    QTest::newRow("Feb 4") << 2 << 4 << 29;
    QTest::newRow("Feb 9999") << 2 << 9999 << 28;
}

void TestDayGridModel::DaysInMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(TMonthModel::DaysInMonth(month, year), days);
}

void TestDayGridModel::InvalidDateLeavesCells_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");

    // Each row breaks only the month or only the year, so a check on one cannot hide a missing
    // check on the other.
    QTest::newRow("month 0") << 0 << 2009;
    QTest::newRow("month 13") << 13 << 2009;
    QTest::newRow("negative month") << -3 << 2009;
    QTest::newRow("year 0") << 1 << 0;
    QTest::newRow("year 10000") << 12 << 10000;
    QTest::newRow("negative year") << 6 << -2009;
}

void TestDayGridModel::InvalidDateLeavesCells()
{
    QFETCH(int, month);
    QFETCH(int, year);

    TMonthModel model;
    // March 2009 fills 31 cells first; on an empty grid, cells cleared by the failed layout would
    // go unnoticed.
    model.SetMonthData(3, 2009, model.GetMonthData());
    model.LayOutMonth();
    const auto cellsBefore = model.Cells;

    // The bad date is accepted here without an error; only LayOutMonth throws. The scrambled
    // records make even a partly done layout visible in the cells.
    model.SetMonthData(month, year, Scrambled(1));
    QVERIFY_THROWS_EXCEPTION(EInvalidDate, model.LayOutMonth());
    QVERIFY(std::memcmp(&cellsBefore, &model.Cells, sizeof cellsBefore) == 0);
}

void TestDayGridModel::DataComesBackByteForByte()
{
    // All 31 records, those past the end of a short month and the Day bytes
    // included, before and after a layout.
    for (const int month : {2, 4, 12}) {
        TMonthModel model;
        // The Day bytes here do not follow the day numbers, so a model that renumbered its records
        // would fail, as would one that turned flags into 0 or 1.
        const TMonthDayStates given = Scrambled(month);
        model.SetMonthData(month, 2009, given);
        QVERIFY(SameBytes(model.GetMonthData(), given));
        model.LayOutMonth();
        QVERIFY(SameBytes(model.GetMonthData(), given));
    }
}

void TestDayGridModel::LayoutCopiesFlagsNotDayBytes()
{
    TMonthDayStates days{};
    // 0xEE is 238, which no cell may show: the number in a cell has to come from its position.
    for (int d = 1; d <= 31; ++d) days[d] = {0xEE, true, false, false};
    days[9] = {0, false, true, false};   // a free day that is also chosen
    days[10] = {3, true, true, true};    // wrong Day byte
    days[11].Unchangeable.Value = 0x80;  // any non-zero byte reads as true
    TMonthModel model;
    model.SetMonthData(3, 2009, days);
    model.LayOutMonth();

    // March 2009 starts in column 6, so day 9 is 6 + 8 = 14 cells from the start: column 0, row 3.
    // Days 10 and 11 follow in columns 1 and 2.
    const TCellPos ninth = FindDay(model, 9);
    QCOMPARE(ninth.Column, 0);
    QCOMPARE(ninth.Row, 3);
    const TDayState& free = model.Cells[0][3];
    QVERIFY(!free.Selectable && free.Selected && !free.Unchangeable);
    const TDayState& tenth = model.Cells[1][3];
    QCOMPARE(tenth.Day, 10);
    QVERIFY(tenth.Selectable && tenth.Selected && tenth.Unchangeable);
    QVERIFY(model.Cells[2][3].Unchangeable);
    QCOMPARE(FindDay(model, 3).Column, 1);  // day 3 is still laid out by position
    QCOMPARE(FindDay(model, 3).Row, 2);
}

void TestDayGridModel::SetMonthDataWaitsForLayout()
{
    TMonthModel model;
    // The Day bytes are all 0, yet day 1 appears below, since the layout numbers the cells itself.
    model.SetMonthData(3, 2009, TMonthDayStates{});
    model.LayOutMonth();
    QCOMPARE(model.Cells[6][1].Day, 1);

    // February 2010 starts on a Monday and March 2009 on a Sunday, so the place of day 1 tells
    // which month the cells hold.
    model.SetMonthData(2, 2010, TMonthDayStates{});
    QCOMPARE(model.Cells[6][1].Day, 1);
    QCOMPARE(model.Cells[0][1].Day, 0);
    model.LayOutMonth();
    QCOMPARE(model.Cells[0][1].Day, 1);
    QCOMPARE(model.Cells[6][1].Day, 7);
}

void TestDayGridModel::EditsKeepCellAndDayEqual()
{
    TMonthDayStates days{};
    for (int d = 1; d <= 31; ++d) days[d] = {std::uint8_t(d), true, false, false};
    TMonthModel model;
    model.SetMonthData(3, 2009, days);
    model.LayOutMonth();

    // The edits take column, then row. Row 3 begins with Monday the 9th, so column 2 is the 11th;
    // row 6 begins with the 30th.
    model.SetSelected(2, 3, true);   // 11 March
    model.InvertUnchangeable(0, 6);  // 30 March
    QVERIFY(model.Cells[2][3].Selected && model.DayStates[11].Selected);
    QVERIFY(model.Cells[0][6].Unchangeable && model.DayStates[30].Unchangeable);

    model.InvertUnchangeable(0, 6);
    QVERIFY(!model.Cells[0][6].Unchangeable && !model.DayStates[30].Unchangeable);

    // A new layout of the same month reproduces the edits.
    model.LayOutMonth();
    // The layout fills the cells from DayStates, so an edit made only in the cell would be lost
    // here.
    QVERIFY(model.Cells[2][3].Selected);
    const TMonthDayStates back = model.GetMonthData();
    QVERIFY(back[11].Selected && !back[12].Selected && !back[30].Unchangeable);
}

// The model needs no widgets or event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestDayGridModel)
#include "test_UTDayGridModel.moc"
