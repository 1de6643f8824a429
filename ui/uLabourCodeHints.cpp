/*
 * Turns the findings of the labour-code check into Polish lines, each with a mark that says
 * whether a rule is met, unmet, merely informative or a caution. LabourCodeHintsOn runs the check,
 * drops the bridge days before the given day and hands the rest to LabourCodeHints, which only
 * words what it receives. The order of the pushes is the order the reader sees.
 */
#include "uLabourCodeHints.h"

#include <QStringList>

#include <map>

#include "uPlanYear.h"

namespace {

using TMark = TLabourCodeHint::TMark;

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

std::vector<TLabourCodeHint> LabourCodeHints(const TLeaveYear& year, const TLabourCodeFindings& findings)
{
    std::vector<TLabourCodeHint> hints;
    // The rest and bridge checks take weekends as days of rest, as the law
    // does, and say so where the plan itself does not.
    const QString weekends = findings.WeekendsAssumedFree ? QStringLiteral(" (weekendy jako wolne)") : QString();
    // A plan without weekends among its free days counts every ticked
    // Saturday and Sunday as a day of leave: said first, as it changes the count.
    if (findings.WeekendsAssumedFree)
        hints.push_back({QStringLiteral("W tym planie soboty i niedziele nie są dniami wolnymi: każda zaznaczona "
                                        "sobota lub niedziela liczy się jako dzień urlopu."),
                         TMark::Caution});
    // Zero days means there is no rest to name, so the span's dates are used only in the other
    // branch.
    if (findings.LongestRestDays == 0)
        hints.push_back({QStringLiteral("Art. 162 KP: nie wybrano jeszcze dni urlopu; jedna część urlopu powinna "
                                        "trwać co najmniej 14 kolejnych dni."),
                         TMark::NotMet});
    else {
        // A rest of one day shows a single date instead of the same date on both sides of the
        // dash.
        const QString span = findings.LongestRestDays == 1 ? DayMonth(findings.LongestRestFrom)
                                                           : DayMonth(findings.LongestRestFrom) + u'–' +
                                                                 DayMonth(findings.LongestRestTo);
        // The three texts go in through one arg call, which replaces all the markers in a single
        // pass; `weekends` may be empty and then leaves no gap.
        hints.push_back({QStringLiteral("Art. 162 KP: najdłuższy odpoczynek%1: %2 (%3)")
                                 .arg(weekends, Days(findings.LongestRestDays), span) +
                             (findings.RestOf14Days ? QStringLiteral(" — wymóg 14 dni spełniony.")
                                                    : QStringLiteral(" — wymagane co najmniej 14 kolejnych dni.")),
                         findings.RestOf14Days ? TMark::Met : TMark::NotMet});
    }
    // Without days carried over the rule asks nothing, so the line is left out.
    if (year.DaysCarried > 0) {
        // Worded only when the carried days are not covered: 5 carried and 3 chosen by the end of
        // September give "brakuje 2 dni.". Once they are covered the difference may be zero or
        // negative, and it is not shown.
        const std::int64_t missing = year.DaysCarried - findings.ChosenByEndOfSeptember;
        hints.push_back({QStringLiteral("Art. 168 KP, do 30 września: wybrano %1; zaległych %2 — ")
                                 .arg(Days(findings.ChosenByEndOfSeptember))
                                 .arg(year.DaysCarried) +
                             (findings.CarriedOverCovered ? QStringLiteral("wystarczy.")
                                                          : QStringLiteral("brakuje %1.").arg(Days(missing))),
                         findings.CarriedOverCovered ? TMark::Met : TMark::NotMet});
    }
    // Pushed whatever the findings are, so the list is never empty.
    hints.push_back(
        {QStringLiteral("Art. 167² KP: pozostawiono %1 z 4 dni urlopu na żądanie.").arg(findings.DaysOnDemandLeft),
         TMark::Info});
    if (!findings.SaturdayHolidays.empty())
        hints.push_back({QStringLiteral("Art. 130 § 2 KP: święto w sobotę (%1) — pracodawca wyznacza za nie inny "
                                        "dzień wolny.")
                             .arg(Dates(findings.SaturdayHolidays)),
                         TMark::Info});
    // One line per gain, the longest break first.
    std::map<int, std::vector<std::chrono::year_month_day>, std::greater<>> byGain;
    // The descending key order puts the largest gain on top, and dates of equal gain keep the
    // order they came in. Gains of 4, 3 and 4 days make two lines: the first for 4 with two dates,
    // the second for 3 with one.
    for (const TBridgeDay& bridge : findings.BridgeDays) byGain[bridge.GainDays].push_back(bridge.Date);
    for (const auto& [gain, dates] : byGain)
        hints.push_back({QStringLiteral("1 dzień urlopu daje %1 wolnego%2: %3.").arg(Days(gain), weekends, Dates(dates)),
                         TMark::Info});
    return hints;
}

std::vector<TLabourCodeHint> LabourCodeHintsOn(const TLeaveYear& year, const std::chrono::year_month_day& today)
{
    TLabourCodeFindings findings = CheckLabourCode(year);
    // Only the bridge days depend on the day; the other findings still speak of the whole year.
    findings.BridgeDays = BridgeDaysFrom(findings.BridgeDays, today);
    return LabourCodeHints(year, findings);
}

// Each word ends in a space because the caller puts it straight before the hint's text. Info
// yields an empty string, as there is no verdict to announce.
QString LabourCodeMarkWord(TLabourCodeHint::TMark mark)
{
    switch (mark) {
    case TMark::Met: return QStringLiteral("Spełnione: ");
    case TMark::NotMet: return QStringLiteral("Niespełnione: ");
    case TMark::Caution: return QStringLiteral("Uwaga: ");
    case TMark::Info: break;
    }
    return {};
}
