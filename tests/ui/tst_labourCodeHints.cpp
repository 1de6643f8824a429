// The labour-code findings as the editing window words them: the counts and
// spans whose Polish wording differs from the usual sentence.

#include <QTest>

#include "uLabourCodeHints.h"

using namespace std::chrono;

Q_DECLARE_METATYPE(TLeaveYear)
Q_DECLARE_METATYPE(TLabourCodeFindings)

class LabourCodeHintsTest : public QObject {
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<TLeaveYear>("year");
        QTest::addColumn<TLabourCodeFindings>("findings");
        QTest::addColumn<QStringList>("hints");

        TLeaveYear none;
        none.Year = 2026;
        TLabourCodeFindings nothing;
        nothing.DaysOnDemandLeft = 4;
        QTest::newRow("nothing chosen or carried")
            << none << nothing
            << QStringList({"Art. 162 KP: nie wybrano jeszcze dni urlopu.",
                            "Art. 167² KP: pozostawiono 4 z 4 dni urlopu na żądanie."});

        TLeaveYear oneCarried = none;
        oneCarried.DaysCarried = 1;
        TLabourCodeFindings oneDay;
        oneDay.LongestRestDays = 1;
        oneDay.LongestRestFrom = oneDay.LongestRestTo = 2026y / October / 1d;
        oneDay.CarriedOverCovered = false;
        oneDay.DaysOnDemandLeft = 1;
        QTest::newRow("a rest of one day, one day carried over")
            << oneCarried << oneDay
            << QStringList({"Art. 162 KP: najdłuższy odpoczynek to 1 dzień (01.10); wymagane co najmniej 14 "
                            "kolejnych dni.",
                            "Art. 168 KP: do 30 września wybrano 0 dni z 1 dnia urlopu zaległego — za mało.",
                            "Art. 167² KP: pozostawiono 1 z 4 dni urlopu na żądanie."});

        TLabourCodeFindings bridges;
        bridges.LongestRestDays = 14;
        bridges.LongestRestFrom = 2026y / December / 19d;
        bridges.LongestRestTo = 2027y / January / 1d;
        bridges.RestOf14Days = true;
        bridges.BridgeDays = {{2026y / January / 2d, 4}, {2026y / January / 5d, 4}, {2026y / June / 5d, 4},
                              {2026y / November / 10d, 5}};
        bridges.WeekendsAssumedFree = true;
        QTest::newRow("bridge days by gain, weekends assumed")
            << none << bridges
            << QStringList({"Art. 162 KP: najdłuższy odpoczynek to 14 dni (19.12–01.01) — spełnia wymóg 14 dni.",
                            "Art. 167² KP: pozostawiono 0 z 4 dni urlopu na żądanie.",
                            "1 dzień urlopu daje 5 dni wolnego: 10.11.",
                            "1 dzień urlopu daje 4 dni wolnego: 02.01, 05.01, 05.06.",
                            "Soboty i niedziele przyjęto jako wolne (plan nie wymienia ich wśród dni wolnych)."});

        TLabourCodeFindings saturday;
        saturday.SaturdayHolidays = {2026y / August / 15d};
        QTest::newRow("one Saturday holiday")
            << none << saturday
            << QStringList({"Art. 162 KP: nie wybrano jeszcze dni urlopu.",
                            "Art. 167² KP: pozostawiono 0 z 4 dni urlopu na żądanie.",
                            "Art. 130 § 2 KP: święto w sobotę: 15.08 — pracodawca wyznacza za nie inny dzień "
                            "wolny."});
    }

    void wording()
    {
        QFETCH(TLeaveYear, year);
        QFETCH(TLabourCodeFindings, findings);
        QFETCH(QStringList, hints);
        QCOMPARE(LabourCodeHints(year, findings), hints);
    }
};

QTEST_GUILESS_MAIN(LabourCodeHintsTest)
#include "tst_labourCodeHints.moc"
