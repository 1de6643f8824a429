#include "uLabourCodeHints.h"

#include <map>

#include "uPlanYear.h"

namespace {

QString DayMonth(const std::chrono::year_month_day& date)
{
    return QString::fromStdString(DayMonthText(date));
}

// "1 dzień", and "dni" after every other count.
QString Days(std::int64_t count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" dzień") : QStringLiteral(" dni"));
}

QString Dates(const std::vector<std::chrono::year_month_day>& dates)
{
    QStringList shown;
    for (const auto& date : dates) shown << DayMonth(date);
    return shown.join(QStringLiteral(", "));
}

}  // namespace

QStringList LabourCodeHints(const TLeaveYear& year, const TLabourCodeFindings& findings)
{
    QStringList hints;
    if (findings.LongestRestDays == 0)
        hints << QStringLiteral("Art. 162 KP: nie wybrano jeszcze dni urlopu.");
    else {
        const QString span = findings.LongestRestDays == 1 ? DayMonth(findings.LongestRestFrom)
                                                           : DayMonth(findings.LongestRestFrom) + u'–' +
                                                                 DayMonth(findings.LongestRestTo);
        hints << QStringLiteral("Art. 162 KP: najdłuższy odpoczynek to %1 (%2)")
                         .arg(Days(findings.LongestRestDays), span) +
                     (findings.RestOf14Days ? QStringLiteral(" — spełnia wymóg 14 dni.")
                                            : QStringLiteral("; wymagane co najmniej 14 kolejnych dni."));
    }
    if (year.DaysCarried > 0)
        hints << QStringLiteral("Art. 168 KP: do 30 września wybrano %1 z %2 urlopu zaległego")
                         .arg(Days(findings.ChosenByEndOfSeptember),
                              year.DaysCarried == 1
                                  ? QStringLiteral("1 dnia")
                                  : QString::number(year.DaysCarried) + QStringLiteral(" dni")) +
                     (findings.CarriedOverCovered ? QStringLiteral(".") : QStringLiteral(" — za mało."));
    hints << QStringLiteral("Art. 167² KP: pozostawiono %1 z 4 dni urlopu na żądanie.")
                 .arg(findings.DaysOnDemandLeft);
    if (!findings.SaturdayHolidays.empty())
        hints << QStringLiteral(
                     "Art. 130 § 2 KP: święto w sobotę: %1 — pracodawca wyznacza za nie inny dzień wolny.")
                     .arg(Dates(findings.SaturdayHolidays));
    // One sentence per gain, the longest break first.
    std::map<int, std::vector<std::chrono::year_month_day>, std::greater<>> byGain;
    for (const TBridgeDay& bridge : findings.BridgeDays) byGain[bridge.GainDays].push_back(bridge.Date);
    for (const auto& [gain, dates] : byGain)
        hints << QStringLiteral("1 dzień urlopu daje %1 wolnego: %2.").arg(Days(gain), Dates(dates));
    if (findings.WeekendsAssumedFree)
        hints << QStringLiteral(
            "Soboty i niedziele przyjęto jako wolne (plan nie wymienia ich wśród dni wolnych).");
    return hints;
}
