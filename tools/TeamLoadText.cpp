/*
 * Puts the state of the team's load file into words for three kinds of output. The constructor
 * does the whole job once: it picks the keys to judge by, has TeamLoadBeside look at the file, and
 * for a file that may be shown keeps one entry per chosen day. Lines, Json and Notes then only
 * read that stored result, so they agree with each other and may be called in any order. Each
 * branches on view_.State first, because the counts mean something only when it is Shown.
 */
#include "TeamLoadText.h"

#include <chrono>
#include <ctime>
#include <sstream>

#include "PlanDates.h"
#include "PlanSecrets.h"
#include "Translate.h"
#include "UWorkingWithSimpleXml.h"
#include "uTrustedKeys.h"

namespace {

// Picks one source of trust, never a mix: without ByKey() the trusted keys are read by
// TTrustedKeys, otherwise the signer key from `secrets` is the only one offered. ReadKey runs
// before the key is asked whether it vouches.
TTrustedKeysRead JudgingKeys(TPlanSecrets& secrets)
{
    if (!secrets.ByKey()) return TTrustedKeys::Read();
    secrets.ReadKey();
    // A key of the first kind signs nothing: no key to judge by.
    if (!secrets.KeyVouches()) return {};
    return {{secrets.SignerKey()}, std::nullopt};
}

// These words go into the JSON output, so they are not translated; changing one changes what a
// script reads.
const char* StateName(TTeamLoadState state)
{
    switch (state) {
    case TTeamLoadState::Shown: return "shown";
    case TTeamLoadState::Missing: return "missing";
    case TTeamLoadState::Unreadable: return "unreadable";
    case TTeamLoadState::Damaged: return "damaged";
    case TTeamLoadState::NoTrustedKeys: return "noTrustedKeys";
    case TTeamLoadState::Untrusted: return "untrusted";
    case TTeamLoadState::OtherYear: return "otherYear";
    }
    // The switch has no default, so a compiler can warn when a new state lacks a word; a value
    // outside the enumeration ends here.
    return "unreadable";
}

}  // namespace

// With any state but Shown days_ stays empty, and the other methods explain the state instead.
TTeamLoadText::TTeamLoadText(const TWorkingWithSingleXML& plan, TPlanSecrets& secrets)
    : name_(TeamLoadFileName(plan.PlanData.IdYear)),
      year_(plan.PlanData.IdYear),
      view_(TeamLoadBeside(plan, JudgingKeys(secrets)))
{
    if (view_.State != TTeamLoadState::Shown) return;
    using namespace std::chrono;
    const TYearDays chosen = TeamDaysOf(plan);
    // The index into `chosen` counts from 0 at 1 January, and calendar arithmetic takes care of
    // leap years: index 59 is 1 March in 2027 but 29 February in 2028.
    const sys_days first{year{year_} / January / 1};
    for (std::size_t d = 0; d < chosen.size(); ++d) {
        if (!chosen[d]) continue;
        const year_month_day date{first + days{d}};
        // The view is asked with the same index from 0, not with a day number from 1.
        const std::uint32_t others = view_.OthersAway(d);
        days_.push_back({TPlanDates::Format(year_, static_cast<unsigned>(date.month()),
                                            static_cast<unsigned>(date.day())),
                         others, view_.Full(d)});
    }
}

// The day is taken in UTC, so the same file gives the same date in every time zone. A time that
// gmtime_r cannot convert leaves the "?".
std::string TTeamLoadText::MadeOn() const
{
    const auto made = static_cast<std::time_t>(view_.Load.MadeAt);
    std::tm tm{};
    char text[16] = "?";
    if (::gmtime_r(&made, &tm)) std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// Empty only for a file in use; Lines and Notes both take their explanation from here, so show and
// check word it alike.
std::string TTeamLoadText::Why() const
{
    switch (view_.State) {
    case TTeamLoadState::Shown: return {};
    case TTeamLoadState::Missing: return Format(_("no {1} beside the plan"), {name_});
    case TTeamLoadState::Unreadable:
        return Format(_("{1} is a link, not a regular file, too large, or cannot be read; not used"), {name_});
    case TTeamLoadState::Damaged:
        return Format(_("{1} is damaged or its signature does not hold; not used"), {name_});
    case TTeamLoadState::NoTrustedKeys:
        return Format(_("{1} not used: no trusted key to check its signature"), {name_});
    case TTeamLoadState::Untrusted:
        return Format(_("{1} is not signed by a trusted key, or the trusted keys were refused; not used"), {name_});
    case TTeamLoadState::OtherYear:
        // Both years are given: the one the file carries and the plan's own.
        return Format(_("{1} is of {2}, not the plan's {3}; not used"),
                      {name_, std::to_string(view_.Load.Year), std::to_string(year_)});
    }
    return {};
}

std::vector<TTeamLoadText::TLine> TTeamLoadText::Lines() const
{
    // Most plans have none beside them: their output stays as it was.
    if (view_.State == TTeamLoadState::Missing) return {};
    if (view_.State != TTeamLoadState::Shown) return {{_("Team load"), Why()}};
    const TTeamLoad& load = view_.Load;
    std::string about = Format(_("{1}, made {2}: {3} employees"),
                               {name_, MadeOn(), std::to_string(load.TeamSize)});
    // The limit is optional in the file; without one the sentence simply ends after the team size.
    if (load.MaxAway) about += Format(_(", at most {1} away a day"), {std::to_string(*load.MaxAway)});
    std::vector<TLine> lines{{_("Team load"), about}};
    if (view_.OwnGuessed)
        lines.push_back({"", _("the plan's own days taken out as they are now: a figure may be one off")});
    // Builds one line such as "2027-12-24 3 (at the limit), 2027-12-27 1".
    std::string counts;
    for (const TDay& day : days_) {
        // Appended piece by piece: gcc 12 at -O2 warns falsely on "literal" + string.
        if (!counts.empty()) counts += ", ";
        counts += day.Date;
        counts += ' ';
        counts += std::to_string(day.OthersAway);
        if (day.AtLimit) {
            counts += ' ';
            counts += _("(at the limit)");
        }
    }
    // "none" means that the plan has no chosen days; a chosen day with nobody else away is still
    // listed, with 0.
    lines.push_back({_("Others away"), counts.empty() ? std::string(_("none")) : counts});
    return lines;
}

// Unlike Lines and Notes this also answers for a missing file, so the value is an object in every
// state; the counts are added only for Shown.
std::string TTeamLoadText::Json() const
{
    std::ostringstream out;
    out << "{\"state\": \"" << StateName(view_.State) << "\", \"file\": \"" << name_ << "\"";
    if (view_.State == TTeamLoadState::OtherYear) out << ", \"year\": " << view_.Load.Year;
    if (view_.State == TTeamLoadState::Shown) {
        const TTeamLoad& load = view_.Load;
        out << ", \"madeOn\": \"" << MadeOn() << "\", \"teamSize\": " << load.TeamSize << ", \"maxAway\": "
            << (load.MaxAway ? std::to_string(*load.MaxAway) : "null")
            << ", \"ownGuessed\": " << (view_.OwnGuessed ? "true" : "false") << ",\n    \"days\": [";
        for (std::size_t i = 0; i < days_.size(); ++i)
            out << (i > 0 ? ",\n      " : "\n      ") << "{\"date\": \"" << days_[i].Date
                << "\", \"othersAway\": " << days_[i].OthersAway
                << ", \"atLimit\": " << (days_[i].AtLimit ? "true" : "false") << "}";
        // Without chosen days the bracket closes at once, giving [].
        out << (days_.empty() ? "]" : "\n    ]");
    }
    out << "}";
    return out.str();
}

std::vector<std::string> TTeamLoadText::Notes() const
{
    // A plan without a file beside it is the usual case: nothing to say.
    if (view_.State == TTeamLoadState::Missing) return {};
    if (view_.State != TTeamLoadState::Shown) return {Why()};
    std::string full;
    for (const TDay& day : days_)
        if (day.AtLimit) full += (full.empty() ? "" : ", ") + day.Date;
    if (full.empty()) return {};
    // Reached only when some day is at the limit, so reading MaxAway relies on Full() being true
    // only where the file gives a limit.
    return {Format(_("{1} counts as many colleagues away as the limit of {2} allows, or more, on chosen days: {3}"),
                   {name_, std::to_string(*view_.Load.MaxAway), full})};
}
