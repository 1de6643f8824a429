// The labour-code hints as the editing window words them, from plans: a line
// a rule, each marked met, not met, a caution or a plain fact; bridge days
// only from the given day on.

#include <QTest>

#include "uLabourCodeHints.h"

using namespace std::chrono;

namespace {

using TMark = TLabourCodeHint::TMark;
using TLines = std::vector<TLabourCodeHint>;

// A plan of `y` whose free days are `free` and, with `weekends`, every
// Saturday and Sunday of the year.
TLeaveYear Plan(int y, std::vector<year_month_day> free, bool weekends, std::vector<year_month_day> chosen,
                std::int32_t due, std::int32_t carried)
{
    // The free days come out unsorted: the given ones first, then the weekends in date order. A
    // given day that falls on a weekend would be listed twice when `weekends` is set; no plan here
    // has one.
    TLeaveYear plan;
    plan.Year = y;
    // The loop steps in `sys_days`, as `year_month_day` has no addition of days, and stops when
    // the date leaves year `y`. The weekends must be added before `free` is moved into the plan
    // below.
    if (weekends)
        for (sys_days d{year{y} / January / 1}; year_month_day{d}.year() == year{y}; d += days{1})
            if (weekday w{d}; w == Saturday || w == Sunday) free.push_back(year_month_day{d});
    plan.FreeDays = std::move(free);
    plan.ChosenDays = std::move(chosen);
    plan.DaysDue = due;
    plan.DaysCarried = carried;
    // Counted from the plan's own list, because `chosen` has already been moved from. The count
    // thus agrees with the list in each plan built here.
    plan.DaysChosen = std::int32_t(plan.ChosenDays.size());
    return plan;
}

// The weekdays from `from` to `to`, both ends included: 4 to 15 May 2026 gives 10 days, with the
// weekend of 9 and 10 May left out. Empty if `from` is after `to`.
std::vector<year_month_day> Range(year_month_day from, year_month_day to)
{
    std::vector<year_month_day> range;
    for (sys_days d{from}; d <= sys_days{to}; d += days{1})
        if (weekday w{d}; w != Saturday && w != Sunday) range.push_back(year_month_day{d});
    return range;
}

// These dates follow from the calendar of the year, not from the plan's free days: the line is
// expected even where 1 January is the only free day.
const QString Saturdays2026 =
    QStringLiteral("Art. 130 § 2 KP: święto w sobotę (15.08, 26.12) — pracodawca wyznacza za nie inny dzień wolny.");
const QString Saturdays2025 =
    QStringLiteral("Art. 130 § 2 KP: święto w sobotę (03.05, 01.11) — pracodawca wyznacza za nie inny dzień wolny.");
// Expected where plenty of leave remains. The last row below has 1 day due, 1 carried over and 1
// chosen, so there the line says 1 of 4 instead.
const QString OnDemand4 = QStringLiteral("Art. 167² KP: pozostawiono 4 z 4 dni urlopu na żądanie.");

// 2025: weekends, New Year's Day and Thursday 1 May free; 6-7 October chosen,
// 5 days carried over.
TLeaveYear Plan2025()
{
    // 6 and 7 October 2025 are a Monday and a Tuesday, so with the weekend before them the rest is
    // 4 days, 04.10–07.10. Both fall after 30 September, so none of the 5 carried-over days counts
    // as used in time.
    return Plan(2025, {2025y / January / 1d, 2025y / May / 1d}, true, {2025y / October / 6d, 2025y / October / 7d}, 20,
                5);
}

// The lines expected for `Plan2025`, in the order they must appear, as the lists are compared
// element by element.
TLines Lines2025(bool bridgeAhead)
{
    TLines lines = {
        {QStringLiteral("Art. 162 KP: najdłuższy odpoczynek: 4 dni (04.10–07.10) — wymagane co najmniej 14 kolejnych "
                        "dni."),
         TMark::NotMet},
        {QStringLiteral("Art. 168 KP, do 30 września: wybrano 0 dni; zaległych 5 — brakuje 5 dni."), TMark::NotMet},
        {OnDemand4, TMark::Info},
        {Saturdays2025, TMark::Info}};
    // Friday 2 May joins the free Thursday to the weekend: 1 to 4 May, 4 days. New Year's Day, a
    // Wednesday, gives no such line, since two working days part it from the weekend.
    if (bridgeAhead) lines.push_back({QStringLiteral("1 dzień urlopu daje 4 dni wolnego: 02.05."), TMark::Info});
    return lines;
}

}  // namespace

// Lets these types be test data columns. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TLeaveYear)
Q_DECLARE_METATYPE(year_month_day)
Q_DECLARE_METATYPE(TLines)

class LabourCodeHintsTest : public QObject {
    Q_OBJECT

private slots:
    void linesOfPlans_data()
    {
        // Each row must stream its values in this order and with exactly these types, and `QFETCH`
        // finds them by these names.
        QTest::addColumn<TLeaveYear>("plan");
        QTest::addColumn<year_month_day>("today");
        QTest::addColumn<TLines>("lines");

        // Only New Year's Day free: the counter counts a ticked weekend day,
        // the rest and bridge checks still rest on weekends and say so.
        QTest::newRow("no weekend among the free days")
            << Plan(2026, {2026y / January / 1d}, false, {}, 26, 0) << year_month_day{2026y / January / 1d}
            << TLines{{QStringLiteral("W tym planie soboty i niedziele nie są dniami wolnymi: każda zaznaczona sobota "
                                      "lub niedziela liczy się jako dzień urlopu."),
                       TMark::Caution},
                      {QStringLiteral("Art. 162 KP: nie wybrano jeszcze dni urlopu; jedna część urlopu powinna trwać "
                                      "co najmniej 14 kolejnych dni."),
                       TMark::NotMet},
                      {OnDemand4, TMark::Info},
                      {Saturdays2026, TMark::Info},
                      {QStringLiteral("1 dzień urlopu daje 4 dni wolnego (weekendy jako wolne): 02.01."),
                       TMark::Info}};

        // The ticked weekdays of May rest with the weekends around them, and say so.
        QTest::newRow("no weekend among the free days, a rest with weekends")
            << Plan(2026, {2026y / January / 1d}, false, Range(2026y / May / 4d, 2026y / May / 15d), 26, 0)
            << year_month_day{2026y / June / 1d}
            << TLines{{QStringLiteral("W tym planie soboty i niedziele nie są dniami wolnymi: każda zaznaczona sobota "
                                      "lub niedziela liczy się jako dzień urlopu."),
                       TMark::Caution},
                      {QStringLiteral("Art. 162 KP: najdłuższy odpoczynek (weekendy jako wolne): 16 dni (02.05–17.05) "
                                      "— wymóg 14 dni spełniony."),
                       TMark::Met},
                      {OnDemand4, TMark::Info},
                      {Saturdays2026, TMark::Info}};

        // Monday 4 to Friday 15 May with the weekends around: 2 to 17 May.
        QTest::newRow("carried-over days met, a Saturday holiday")
            << Plan(2026, {2026y / January / 1d}, true, Range(2026y / May / 4d, 2026y / May / 15d), 26, 4)
            << year_month_day{2026y / June / 1d}
            << TLines{{QStringLiteral("Art. 162 KP: najdłuższy odpoczynek: 16 dni (02.05–17.05) — wymóg 14 dni spełniony."),
                       TMark::Met},
                      {QStringLiteral("Art. 168 KP, do 30 września: wybrano 10 dni; zaległych 4 — wystarczy."),
                       TMark::Met},
                      {OnDemand4, TMark::Info},
                      {Saturdays2026, TMark::Info}};

        // The same plan runs in three rows, with only `today` changed, so that any difference
        // comes from the bridge day line alone.
        QTest::newRow("carried-over days not met, a past year: no bridge day")
            << Plan2025() << year_month_day{2026y / December / 17d} << Lines2025(false);
        // On 2 May itself the bridge day still counts as ahead; with the next row this fixes the
        // limit as inclusive.
        QTest::newRow("the bridge day still ahead") << Plan2025() << year_month_day{2025y / May / 2d} << Lines2025(true);
        QTest::newRow("the bridge day just past") << Plan2025() << year_month_day{2025y / May / 3d} << Lines2025(false);

        // One day carried over, one chosen after September: the singular.
        QTest::newRow("one day carried over, one short")
            << Plan(2026, {}, true, {2026y / October / 1d}, 1, 1) << year_month_day{2027y / January / 1d}
            << TLines{{QStringLiteral("Art. 162 KP: najdłuższy odpoczynek: 1 dzień (01.10) — wymagane co najmniej 14 "
                                      "kolejnych dni."),
                       TMark::NotMet},
                      {QStringLiteral("Art. 168 KP, do 30 września: wybrano 0 dni; zaległych 1 — brakuje 1 dzień."),
                       TMark::NotMet},
                      {QStringLiteral("Art. 167² KP: pozostawiono 1 z 4 dni urlopu na żądanie."), TMark::Info},
                      {Saturdays2026, TMark::Info}};
    }

    void linesOfPlans()
    {
        QFETCH(TLeaveYear, plan);
        QFETCH(year_month_day, today);
        QFETCH(TLines, lines);
        // The day is passed in, so the expected bridge days don't depend on when the test runs.
        const TLines got = LabourCodeHintsOn(plan, today);
        QStringList shown;
        // The text of a failure: each line with its mark as a number, since two lists may differ
        // in a mark alone.
        for (const TLabourCodeHint& line : got) shown << QString::number(int(line.Mark)) + u' ' + line.Text;
        // Compares the whole list, so an extra, missing or reordered line fails as well as a wrong
        // word or mark.
        QVERIFY2(got == lines, qPrintable(shown.join(u'\n')));
    }

    // Bridge days of equal gain share a line; the longest break comes first.
    void bridgeDaysByGain()
    {
        // The findings are filled in by hand, so this checks only the grouping and wording, not
        // the search for bridge days; the plan gives just the year.
        TLeaveYear none;
        none.Year = 2026;
        TLabourCodeFindings bridges;
        // Each entry is a day and the length of its break. The 5-day one stands last by date, so
        // it can come first only if the lines are ordered by gain.
        bridges.BridgeDays = {{2026y / January / 2d, 4}, {2026y / June / 5d, 4}, {2026y / November / 10d, 5}};
        const TLines lines = LabourCodeHints(none, bridges);
        // Counted from the end, as other hints come before the bridge lines. With fewer than two
        // lines the index wraps round and `at` throws instead of reading outside the vector.
        QCOMPARE(lines.at(lines.size() - 2).Text, QStringLiteral("1 dzień urlopu daje 5 dni wolnego: 10.11."));
        QCOMPARE(lines.back().Text, QStringLiteral("1 dzień urlopu daje 4 dni wolnego: 02.01, 05.06."));
    }
};

// Only texts are checked and no widget is made, so a `QCoreApplication` is enough and the test
// needs no display.
QTEST_GUILESS_MAIN(LabourCodeHintsTest)
#include "tst_labourCodeHints.moc"
