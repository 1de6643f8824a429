/*
 * Shows one plan, as labelled lines or as a JSON object. ExecuteOn receives the plan already
 * loaded, works out whether the given key vouches for it, gathers the team's load and passes all
 * this to ShowText or Json. Both take their figures from TPlanFigures and their labour code
 * findings from TLabourCodeText, so the two forms agree. They part over text: the lines escape or
 * quote what cannot be shown as it is, while JSON converts strictly and fails before any output.
 * Neither reads the password.
 */
#include "ShowCommand.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "CodePage1250.h"
#include "LabourCodeText.h"
#include "PlanDates.h"
#include "PlanFile.h"
#include "PlanSecrets.h"
#include "TeamLoadText.h"
#include "ToolError.h"
#include "Translate.h"
#include "uPlanFigures.h"
#include "uTrustedKeys.h"

namespace {

// Runs of consecutive days become ranges; entries that are not day codes are
// shown as they stand, quoted.
std::string ReadableList(const TStringList& list)
{
    using namespace std::chrono;
    // Entries keep the order of the list and are not sorted. The 1st, 2nd, 3rd and 7th of July
    // become one range and one single date; a day listed twice, or listed after a later one,
    // starts a new item.
    std::string text;
    const auto add = [&](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
    // runStart alone tells whether a run is open; runEnd has a meaning only while it is set.
    std::optional<sys_days> runStart, runEnd;
    const auto flush = [&] {
        // Lets flush be called freely, before the first run and after the last one too.
        if (!runStart) return;
        const auto format = [](sys_days d) {
            const year_month_day ymd{d};
            return TPlanDates::Format(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                      static_cast<unsigned>(ymd.day()));
        };
        // A run of one day is written as a single date, not as a range from the day to itself.
        add(*runStart == *runEnd ? format(*runStart) : format(*runStart) + ".." + format(*runEnd));
        runStart.reset();
    };
    for (const std::string& entry : list) {
        const auto date = TPlanDates::ReadEntry(entry);
        // A code can be readable and still name no real day, such as 31 February. As sys_days it
        // would slide into March, so it joins no run and is shown further down as it was written.
        if (date && date->Exists()) {
            const sys_days d{year_month_day{year{date->Year}, month{date->Month}, day{date->Day}}};
            // Compared as day counts, so 31 July and 1 August join across the end of the month.
            if (runStart && d == *runEnd + days{1}) {
                runEnd = d;
                continue;
            }
            flush();
            runStart = runEnd = d;
            continue;
        }
        // The open run is written first, so that the odd entry keeps its place in the list.
        flush();
        add(date ? TPlanDates::Format(date->Year, date->Month, date->Day)
                 : TCodePage1250::QuotedForDisplay(entry));
    }
    // The last run has no entry after it to close it.
    flush();
    return text.empty() ? _("none") : text;
}

// Classic plans get no line: their output stays as it always was.
std::string SealedEnvelope(const TWorkingWithSingleXML& plan)
{
    return HasRecipientSlot(plan) ? _("sealed (password, recipient key)") : _("sealed (password)");
}

// The comment's line breaks as line breaks, its further lines under its
// first; any other control character stays escaped, as in every value.
std::string CommentLines(const std::string& cp1250)
{
    // Cuts the comment at each line feed and converts the pieces one by one, since converting it
    // whole would escape the breaks as well.
    std::string shown;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = cp1250.find('\n', start);
        // On the last piece `end` is npos and the length is huge; substr stops at the end of the
        // text.
        std::string piece = cp1250.substr(start, end - start);
        // Drops the carriage return only where a line feed follows, so both kinds of line ending
        // count as one break. A lone one stays and is escaped.
        if (end != std::string::npos && !piece.empty() && piece.back() == '\r') piece.pop_back();
        shown += TCodePage1250::ToUtf8ForDisplay(piece);
        // The rest after the last break is added first, so an empty comment gives an empty text.
        if (end == std::string::npos) return shown;
        // 22 is the width of the label column: 21 characters and the colon. It has to match the
        // padding in ShowText.
        shown += '\n' + std::string(22, ' ');
        start = end + 1;
    }
}

// `vouched`: with --key, whether the key vouches for the plan.
void ShowText(const TWorkingWithSingleXML& plan, const std::optional<bool>& vouched, const TTeamLoadText& team,
              std::ostream& out)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    // As the editing window shows them.
    const TPlanFigures counts = TPlanFigures::Of(plan);
    // Labels padded by characters, not bytes: the Polish ones hold letters of two bytes.
    const auto line = [&](const std::string& label, const std::string& value) {
        std::size_t characters = 0;
        // In UTF-8 the further bytes of a letter have 10 as their top two bits and are not
        // counted: "Imię" has five bytes and counts as 4.
        for (const char c : label) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // "Year" gets its colon and 17 spaces, so the value starts after 22 characters. A label of
        // 21 or more still gets one space.
        out << label << ':' << std::string(characters < 21 ? 21 - characters : 1, ' ') << value << '\n';
    };
    const auto count = [](const char* label, std::size_t n) { return Format(label, {std::to_string(n)}); };
    const auto text = [](const std::string& value) { return TCodePage1250::ToUtf8ForDisplay(value); };
    line(_("Year"), std::to_string(p.IdYear));
    line(_("Employee id"), text(e.IdEmployee));
    line(_("Name"), text(e.Name));
    line(_("Surname"), text(e.Surname));
    line(_("Days due"), std::to_string(e.ThisYearDays));
    line(_("Carried over"), std::to_string(e.LastYearDays));
    line(_("Available"), std::to_string(counts.Available()));
    line(_("Chosen"), std::to_string(counts.DaysChosen));
    line(_("Left"), std::to_string(counts.Left()));
    line(_("Limit check"), p.CheckRange ? _("on") : _("off"));
    line(_("Counter"), std::to_string(e.Checksum));
    if (plan.IsSealed()) line(_("Envelope"), SealedEnvelope(plan));
    // Three states: without a key there is no line at all, so that silence is not taken for "no".
    if (vouched) line(_("Vouched for"), *vouched ? _("yes, by the key") : _("no: made without the key"));
    // The number counts the entries of the list, unreadable ones included, not the ranges shown
    // beside it.
    line(count(_("Free days ({1})"), p.FreeDays.size()), ReadableList(p.FreeDays));
    line(count(_("Chosen days ({1})"), e.SelectedDays.size()), ReadableList(e.SelectedDays));
    line(count(_("Unchangeable ({1})"), e.UnchangeableDays.size()), ReadableList(e.UnchangeableDays));
    line(_("Comment"), CommentLines(p.Comment));
    // Without findings, as for a plan that could not be laid out, these lines are left out.
    if (const auto findings = TLabourCodeText::Of(plan))
        for (const auto& [label, value] : TLabourCodeText::Lines(*findings, e.LastYearDays)) line(label, value);
    for (const auto& [label, value] : team.Lines()) {
        // An empty label marks a further line of the value above, set under it by the same 22
        // spaces.
        if (label.empty()) out << std::string(22, ' ') << value << '\n';
        else line(label, value);
    }
}

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters in the test below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Holds the six characters of the escape and the closing zero.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Day codes as dates; anything else as its text, so that nothing is hidden.
std::string JsonList(const TStringList& list, const std::string& what)
{
    // One string for each entry, in the order of the list. Unlike in ReadableList nothing is
    // joined, so three days in a row give three dates and scripts need not take ranges apart.
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        const auto date = TPlanDates::EntryAsDate(list[i]);
        out += JsonString(date ? *date : TCodePage1250::ToUtf8(list[i], what));
    }
    return out + "]";
}

std::string JsonLabourCode(const std::optional<TLabourCodeFindings>& findings)
{
    // The key stays in the object with null, so a script can tell "no findings" from findings that
    // are all false.
    if (!findings) return "null";
    const TLabourCodeFindings& f = *findings;
    const auto date = [](const std::chrono::year_month_day& d) { return JsonString(TLabourCodeText::Date(d)); };
    const auto boolean = [](bool b) { return b ? "true" : "false"; };
    std::ostringstream out;
    // With a longest rest of 0 days there is no first or last day to name, so both dates become
    // null.
    out << "{\n"
        << "    \"weekendsAssumedFree\": " << boolean(f.WeekendsAssumedFree) << ",\n"
        << "    \"longestRestDays\": " << f.LongestRestDays << ",\n"
        << "    \"longestRestFrom\": " << (f.LongestRestDays > 0 ? date(f.LongestRestFrom) : "null") << ",\n"
        << "    \"longestRestTo\": " << (f.LongestRestDays > 0 ? date(f.LongestRestTo) : "null") << ",\n"
        << "    \"restOf14Days\": " << boolean(f.RestOf14Days) << ",\n"
        << "    \"chosenByEndOfSeptember\": " << f.ChosenByEndOfSeptember << ",\n"
        << "    \"carriedOverCovered\": " << boolean(f.CarriedOverCovered) << ",\n"
        << "    \"daysOnDemandLeft\": " << f.DaysOnDemandLeft << ",\n"
        << "    \"saturdayHolidays\": [";
    // The comma goes before each item but the first, so an empty list gives a plain [].
    for (std::size_t i = 0; i < f.SaturdayHolidays.size(); ++i)
        out << (i > 0 ? ", " : "") << date(f.SaturdayHolidays[i]);
    out << "],\n    \"bridgeDays\": [";
    for (std::size_t i = 0; i < f.BridgeDays.size(); ++i)
        out << (i > 0 ? ", " : "") << "{\"date\": " << date(f.BridgeDays[i].Date)
            << ", \"gainDays\": " << f.BridgeDays[i].GainDays << "}";
    out << "]\n  }";
    return out.str();
}

// Built whole before anything is written: a text that does not convert
// stops the command with no half object on standard output.
std::string Json(const TWorkingWithSingleXML& plan, const std::optional<bool>& vouched, const TTeamLoadText& team)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    const TPlanFigures counts = TPlanFigures::Of(plan);
    // Uses ToUtf8, not the display form used by ShowText: that one escapes control characters
    // itself, and JsonString would then escape its backslashes again.
    const auto text = [](const std::string& value, const std::string& what) {
        return JsonString(TCodePage1250::ToUtf8(value, what));
    };
    // Numbers are written bare, while every text goes through JsonString.
    std::ostringstream out;
    out << "{\n"
        << "  \"year\": " << p.IdYear << ",\n"
        << "  \"employeeId\": " << text(e.IdEmployee, _("the employee id")) << ",\n"
        << "  \"name\": " << text(e.Name, _("the name")) << ",\n"
        << "  \"surname\": " << text(e.Surname, _("the surname")) << ",\n"
        << "  \"daysDue\": " << e.ThisYearDays << ",\n"
        << "  \"daysCarried\": " << e.LastYearDays << ",\n"
        << "  \"daysAvailable\": " << counts.Available() << ",\n"
        << "  \"daysChosen\": " << counts.DaysChosen << ",\n"
        << "  \"daysLeft\": " << counts.Left() << ",\n"
        << "  \"limitCheck\": " << (p.CheckRange ? "true" : "false") << ",\n"
        << "  \"counter\": " << e.Checksum << ",\n";
    // These two keys appear only for a sealed plan, so a script must read their absence as a
    // classic one.
    if (plan.IsSealed())
        out << "  \"envelope\": \"sealed\",\n"
            << "  \"recipientSlot\": " << (HasRecipientSlot(plan) ? "true" : "false") << ",\n";
    // Left out when no key was given, just as ShowText leaves out its line.
    if (vouched) out << "  \"vouched\": " << (*vouched ? "true" : "false") << ",\n";
    out
        << "  \"freeDays\": " << JsonList(p.FreeDays, _("a free day")) << ",\n"
        << "  \"chosenDays\": " << JsonList(e.SelectedDays, _("a chosen day")) << ",\n"
        << "  \"unchangeableDays\": " << JsonList(e.UnchangeableDays, _("an unchangeable day")) << ",\n"
        << "  \"teamLoad\": " << team.Json() << ",\n"
        << "  \"comment\": " << text(p.Comment, _("the comment")) << ",\n"
        << "  \"labourCode\": " << JsonLabourCode(TLabourCodeText::Of(plan)) << "\n"
        << "}\n";
    return out.str();
}

}  // namespace

std::string TShowCommand::Summary() const
{
    return _("show a plan in readable form (--json for scripts)");
}

std::string TShowCommand::Synopsis() const
{
    return _("FILE [--json]");
}

std::string TShowCommand::Description() const
{
    return _("Shows the plan: year, employee, days due, carried over, available, chosen and\n"
             "left, the free, chosen and unchangeable days as dates, the limit check, the\n"
             "counter and the comment. The password is never shown. A sealed plan is opened\n"
             "with its password or --key, and shows its envelope; with --key, whether the\n"
             "key vouches for it (in JSON, \"vouched\").\n"
             "\n"
             "Then what the Polish labour code asks of the plan, each line naming its\n"
             "article: the longest rest and whether it reaches 14 days in a row (Art. 162),\n"
             "the days chosen by 30 September against those carried over (Art. 168), the\n"
             "days left for leave on demand (Art. 167²), the public holidays on a Saturday\n"
             "(Art. 130 § 2) and the bridge days. Where the free days hold no weekend,\n"
             "Saturdays and Sundays are taken as free. A plan that the program could not\n"
             "lay out gets none of these (in JSON, \"labourCode\" is null).\n"
             "\n") +
           Format(_("Then, where the people who hand plans out left a team's load file beside the\n"
                    "plan ({1} for a plan of 2027, made by report), its date, the team's size and\n"
                    "limit, and for each chosen day how many colleagues it counts away, the plan's\n"
                    "own days taken out; or why the file is not used: it must be signed by the\n"
                    "key given with --key, else by a key in the trusted-keys folders, and be of\n"
                    "the plan's year. In JSON, \"teamLoad\" holds \"state\" (shown, missing,\n"
                    "unreadable, damaged, noTrustedKeys, untrusted, otherYear) and, when shown,\n"
                    "\"madeOn\", \"teamSize\", \"maxAway\", \"ownGuessed\" and \"days\".\n"),
                  {TeamLoadFileName(2027)}) +
           std::string("\n");
}

std::vector<TOptionSpec> TShowCommand::PlanOptions() const
{
    return {{"json", false, false, "", N_("the same as one JSON object, texts in UTF-8")}};
}

// A refused plan is still shown in full; the refusal changes only the message and the status.
int TShowCommand::ExecuteOn(TLoadedPlan& loaded, const TParsedArgs& args, TToolIO& io) const
{
    // With --key, the plans check refuses were refused already; one the key
    // does not vouch for is shown, and the status says it, as check does.
    const bool refused = loaded.Secrets.ByKey() && loaded.Secrets.Refuses(loaded.Vouched);
    // Without a key this stays empty rather than false, since false would be shown as "made
    // without the key" although nothing was checked.
    const std::optional<bool> vouched = loaded.Secrets.ByKey() ? std::optional<bool>(loaded.Vouched) : std::nullopt;
    // Gathered before any output and given to either form, so that text and JSON tell the same
    // about the team.
    const TTeamLoadText team(loaded.Plan, loaded.Secrets);
    if (args.Has("json")) io.Out << Json(loaded.Plan, vouched, team);
    else ShowText(loaded.Plan, vouched, team, io.Out);
    // Goes to the error stream, which keeps the JSON on standard output readable for a script.
    if (refused)
        io.Err << "wakanto-plan: "
               << Format(_("{1} is not vouched for by the key, which vouches for plans: it may have been replaced"),
                         {loaded.Path})
               << '\n';
    // The status lets a script notice the refusal without reading the message.
    return refused ? TToolError::FailureStatus : 0;
}
