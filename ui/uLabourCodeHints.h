#pragma once
// The labour-code findings of a plan's year as the editing window words them:
// one Polish line per rule, each naming its article and marked met or not met
// where the rule asks something of the plan. They inform and never stop a save.

#include <QString>

#include <chrono>
#include <vector>

#include "uLabourCode.h"

struct TLabourCodeHint {
    enum class TMark {
        Info,     // a fact of the year, nothing asked
        Met,      // the rule is met
        NotMet,   // the rule is not met yet
        Caution,  // the plan counts otherwise than one would think
    };
    QString Text;
    TMark Mark = TMark::Info;
    bool operator==(const TLabourCodeHint&) const = default;
};

std::vector<TLabourCodeHint> LabourCodeHints(const TLeaveYear& year, const TLabourCodeFindings& findings);
// The findings of `year` worded, its bridge days only from `today` on.
std::vector<TLabourCodeHint> LabourCodeHintsOn(const TLeaveYear& year, const std::chrono::year_month_day& today);
// How a screen reader is told a line's mark: "Niespełnione: " and so on.
QString LabourCodeMarkWord(TLabourCodeHint::TMark mark);
