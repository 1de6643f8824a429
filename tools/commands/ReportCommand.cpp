/*
 * Gathers many plans into one report whose format follows the output file's extension. Execute
 * checks the arguments and the key first, expands folders into a list of paths, and reads every
 * plan before it judges any against the others. The results sit in vectors that share one index
 * per path; a non-empty skipped[i] means that plan is left out, and why. The filters then run in a
 * fixed order: the key, duplicates, the ledger, the year. What survives moves into a TTeamYear,
 * from which the chosen writer makes the bytes, and the ledger is written after the report.
 */
#include "ReportCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <map>
#include <ostream>

#include "CodePage1250.h"
#include "Csv.h"
#include "OwnFolder.h"
#include "PlanFile.h"
#include "PlanChecker.h"
#include "PlanCommand.h"
#include "ToolError.h"
#include "Translate.h"
#include "uCounterLedger.h"
#include "uLabourCode.h"
#include "uPlanLimits.h"
#include "uCalendarFile.h"
#include "uFileDescriptor.h"
#include "uTeamLoad.h"
#include "uTrustedKeys.h"

namespace {

#ifdef _WIN32
// Windows takes both slashes in a path; elsewhere a backslash is an ordinary character of a file
// name.
constexpr const char* Separators = "/\\";
#else
constexpr const char* Separators = "/";
#endif

// The text after the last dot, lower-cased for ASCII letters only, so that "Plan.KWGU" gives
// "kwgu" in any locale. Empty when there is no dot or nothing follows it.
std::string Extension(const std::string& path)
{
    const auto slash = path.find_last_of(Separators);
    const auto dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder's name: "team.2027/report" has no
    // extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

// HR's ledger as it stands, empty where there is none yet. Throws TToolError.
TCounterLedger ReadLedger(const std::string& path)
{
    TCounterLedger ledger;
    int error = 0;
    switch (ledger.ReadFile(path, error)) {
    case TLedgerRead::Read:
    case TLedgerRead::Missing:
        return ledger;
    case TLedgerRead::Damaged:
        throw TToolError::Failure(
            Format(_("the ledger {1} is damaged or was not written by wakanto-plan; nothing was read"), {path}));
    case TLedgerRead::Unsafe:
        throw TToolError::Failure(Format(_("the ledger {1} is a link, not a regular file, another user's, or "
                                           "writable by others; nothing was read"),
                                         {path}));
    // The only outcome that uses the error number ReadFile filled in.
    default:
        throw TToolError::Failure(Format(_("cannot read the ledger {1}: {2}"), {path, std::strerror(error)}));
    }
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    // The separator goes before every part but the first, judged by the text still being empty; an
    // empty list gives an empty string.
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// A folder's entries sorted; what is not a plan file named, never followed
// or opened: anyone who can write the folder may have put a link, a fifo or
// a device there.
struct TFolderPlans {
    // Already joined with the folder's path, ready to open, whereas NotPlans mostly keeps bare
    // names, since its message names the folder once.
    std::vector<std::string> Plans;       // paths of regular .kwgu files
    std::vector<std::string> NotPlans;    // names of regular files of another kind
    std::vector<std::string> Refused;     // messages: .kwgu names that are not regular files
};

// Nothing when `path` is not a folder (a plan is read as a file).
std::optional<TFolderPlans> ReadFolder(const std::string& path)
{
    // The listing and the kind of each entry are both asked through this one descriptor, so they
    // speak of the same folder even if the path is changed meanwhile.
    TFileDescriptor folder(TOwnFolder::OpenPath(path));
    if (!folder) {
        // A path that does not exist is handed back as if it were a file, so that opening it as a
        // plan reports the failure for that one path and the others are still read.
        if (errno == ENOTDIR || errno == ENOENT) return std::nullopt;
        throw TToolError::Failure(Format(_("cannot read the folder {1}: {2}"), {path, std::strerror(errno)}));
    }
    std::vector<std::string> names;
    if (!TOwnFolder::Names(folder.Get(), names))
        throw TToolError::Failure(Format(_("cannot read the folder {1}: {2}"), {path, std::strerror(errno)}));
    // A folder lists its entries in no set order; sorting gives the same order of rows and
    // messages from one run to the next.
    std::sort(names.begin(), names.end());
    TFolderPlans found;
    for (const std::string& name : names) {
        const std::string shown = TOwnFolder::Join(path, name);
        // Decided by the name alone, before the kind is known, since the name settles whether a
        // failure below deserves a message.
        const bool plan = Extension(name) == "kwgu";
        TOwnFolder::TKind kind{};
        if (!TOwnFolder::KindOf(folder.Get(), name, kind)) {
            if (plan)
                found.Refused.push_back(Format(
                    _("{1}; left out"), {Format(_("cannot read {1}: {2}"), {shown, std::strerror(errno)})}));
            // An entry of another name whose kind cannot be told is passed over without a word; it
            // would not have been read anyway.
            continue;
        }
        if (kind == TOwnFolder::TKind::Regular) {
            (plan ? found.Plans : found.NotPlans).push_back(plan ? shown : name);
        } else if (plan) {
            // A folder named "old.kwgu" ends here too, as not a regular file, and therefore counts
            // as a plan left out and not as a mere skipped entry.
            found.Refused.push_back(kind == TOwnFolder::TKind::Link
                                        ? Format(_("{1} is a symbolic link; a plan in a folder is not followed "
                                                   "anywhere else; left out"),
                                                 {shown})
                                        : Format(_("{1} is not a regular file; left out"), {shown}));
        } else {
            found.NotPlans.push_back(kind == TOwnFolder::TKind::Folder ? TOwnFolder::Join(name, "") : name);
        }
    }
    return found;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of(Separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The signed team's load of the plans counted. Throws TToolError, the ledger
// kept first, where there is none to write.
template <typename TKeepLedger>
std::string TeamLoad(const TTeamYear& team, const std::vector<TTeamMember>& members, const TSecretBytes& signer,
                     const TKeepLedger& keepLedger)
{
    // MaxAway is -1 when no limit was given, which becomes an unset optional; 0 is a real limit
    // and is passed on.
    std::optional<std::uint32_t> maxAway;
    if (team.MaxAway >= 0) maxAway = static_cast<std::uint32_t>(team.MaxAway);
    std::string bytes;
    switch (MakeTeamLoad(team.Year, std::time(nullptr), members, maxAway, signer, bytes)) {
    case TTeamLoadMade::Ok:
        return bytes;
    case TTeamLoadMade::TooSmall:
        // The counters were seen even though no load file comes of it, so the ledger is written
        // before the throw. Should that write fail, its own error is thrown instead of this one.
        keepLedger();
        throw TToolError::Failure(Format(_("{1} plans counted; a team's load file needs at least {2}, or its counts "
                                           "would tell who is away; nothing written"),
                                         {std::to_string(members.size()), std::to_string(MinTeamSize)}));
    case TTeamLoadMade::TooLarge:
        keepLedger();
        throw TToolError::Failure(Format(_("{1} plans counted; a team's load file holds at most {2}; nothing written"),
                                         {std::to_string(members.size()), std::to_string(MostTeamSize)}));
    default:
        keepLedger();
        throw TToolError::Failure(_("cannot sign the team's load file; nothing written"));
    }
}

}  // namespace

// On success `year` is filled and `problem` left alone; on failure it is the other way round, and
// the caller may show `problem` to the user as it stands.
bool TReportCommand::ReadPlanYear(const TWorkingWithSingleXML& plan, TPlanYear& year, std::string& problem)
{
    TPlanYearRead read = TPlanYear::FromPlan(plan);
    if (read.Year) {
        year = std::move(*read.Year);
        return true;
    }
    const TLayoutProblem& p = read.Problem;
    // An impossible year has no entry to quote, so it takes the plan checker's own wording.
    if (p.Kind == TLayoutProblem::TKind::YearOutOfRange) {
        problem = TPlanChecker::YearOutOfRange(p.Year);
        return false;
    }
    // Indexed by p.List below, so the order here must follow that enumeration's values.
    const char* const lists[] = {_("free days"), _("chosen days"), _("unchangeable days")};
    // The entry comes in the plan's code page 1250 and is converted before it joins a UTF-8
    // message.
    problem = Format(_("the entry \"{1}\" of the {2} is not a day number"),
                     {TCodePage1250::ToUtf8ForDisplay(p.Entry), lists[std::size_t(p.List)]});
    return false;
}

std::string TReportCommand::PeriodsCell(const TPlanYear& plan)
{
    // A lone "12.11" would be taken for a date of the current year.
    const auto periods = plan.Periods();
    // A single day, 12 November, becomes "12.11–12.11"; two or more periods, or one longer period,
    // go through PeriodsText unchanged.
    if (periods.size() == 1 && periods.front().First == periods.front().Last)
        return DayMonthText(periods.front().First) + "\u2013" + DayMonthText(periods.front().Last);
    return plan.PeriodsText();
}

// The words stay Polish in every language of the program, like the CSV's headers and its tak/nie,
// so they do not pass through the translation.
std::string TReportCommand::HandedInText(const TPlanYear& plan)
{
    return plan.HandedIn() ? "oddany" : "nie oddany";
}

// Counts the employee's own chosen days on which the whole team's count is over the limit. `away`
// is indexed from zero, so 1 May is away[4][0].
int TReportCommand::DaysOverLimit(const TPlanYear& plan, const std::array<std::array<int, 31>, 12>& away, int maxAway)
{
    int days = 0;
    // Strictly more than the limit: with maxAway 2, a day with three away counts and a day with
    // two does not. The employee himself is among those counted when his plan is in the list
    // `away` was made from.
    for (unsigned m = 1; m <= 12; ++m)
        for (unsigned d = 1; d <= 31; ++d)
            if (plan.IsChosen(m, d) && away[m - 1][d - 1] > maxAway) ++days;
    return days;
}

// The header and each row are built separately and must keep the same columns in the same order:
// eleven fixed ones, then the days over the limit if there is one, then the plan's state. A
// negative maxAway means no limit.
std::string TReportCommand::Csv(const std::vector<TPlanYear>& plans, int maxAway)
{
    constexpr char Separator = ';';
    std::vector<std::string> header = {"Identyfikator", "Imię",        "Nazwisko",        "Należny",
                                       "Zaległy",       "Wybrane",     "Pozostało",       "Ponad limit",
                                       "Okresy urlopu", "Odpoczynek 14 dni", "Zaległy do 30.09"};
    // Tested with >= 0, as a limit of 0 is allowed and marks every day on which anyone is away.
    // The same test guards the matching cell below.
    if (maxAway >= 0) header.push_back("Dni ponad " + std::to_string(maxAway) + " nieobecnych");
    header.push_back("Stan planu");
    // The byte order mark must be the very first bytes of the file, or a spreadsheet may not take
    // the text for UTF-8.
    std::string csv = "\xEF\xBB\xBF" + TCsv::Row(header, Separator);
    const auto yesNo = [](bool b) { return b ? "tak" : "nie"; };
    // Counted once over all the plans, then compared with each employee's own days.
    const auto away = AwayCounts(plans);
    for (const TPlanYear& plan : plans) {
        const TLabourCodeFindings findings = CheckLabourCode(plan.LeaveYear());
        // The id is written as text: a spreadsheet that took "0042" for a number would show 42.
        std::vector<std::string> row = {TCsv::TextCell(plan.IdEmployee), plan.Name, plan.Surname,
                                        std::to_string(plan.DaysDue), std::to_string(plan.DaysCarried),
                                        std::to_string(plan.DaysChosen), std::to_string(plan.Left()),
                                        yesNo(plan.OverLimit()), PeriodsCell(plan), yesNo(findings.RestOf14Days),
                                        yesNo(findings.CarriedOverCovered)};
        if (maxAway >= 0) row.push_back(std::to_string(DaysOverLimit(plan, away, maxAway)));
        // Belongs under "Stan planu", the header's last column, and so must follow the optional
        // cell.
        row.push_back(HandedInText(plan));
        csv += TCsv::Row(row, Separator);
    }
    return csv;
}

std::string TReportCommand::Summary() const
{
    return _("gather plans into one report: .csv, .xlsx, .ics, or the team's year as .pdf, .svg, .png, or the "
             "team's load for the program as .kwgt");
}

std::string TReportCommand::Synopsis() const
{
    return _("PLAN|FOLDER... --out FILE [--year YEAR] [--max-away N] [--force]");
}

std::string TReportCommand::Description() const
{
    // Put together from separately translated pieces, with the blank lines between them outside
    // the translations. The smallest team and the file's name come from MinTeamSize and
    // TeamLoadFileName, so the help follows the code when they change.
    return _("Gathers the plans of one year into one file; its extension gives the format:\n"
             "  .csv   one row per employee: id, name, surname, days due, carried over,\n"
             "         chosen, left, over the limit (tak/nie), the chosen periods, a rest\n"
             "         of 14 days in a row (Art. 162) and the days carried over chosen by\n"
             "         30 September (Art. 168), both tak/nie, and with --max-away the\n"
             "         employee's days on days with too many away; semicolons and a byte\n"
             "         order mark, as Polish spreadsheets read it; an id or a cell that a\n"
             "         spreadsheet would take for a number, a date or a formula gets an\n"
             "         apostrophe before it\n"
             "  .xlsx  a workbook: the same figures as numbers, the periods with their\n"
             "         dates, and the number of employees away on each day, the days\n"
             "         over --max-away filled red\n"
             "  .ics   iCalendar: one all-day event per continuous period per employee,\n"
             "         its UID the employee, year and period's number, its SEQUENCE the\n"
             "         plan's counter: importing a newer file updates the events instead\n"
             "         of doubling them; a period that is gone stays in a calendar it was\n"
             "         imported into (subscribe to the file instead to follow it whole)\n"
             "  .pdf   the team's year: employees in rows, the days of a quarter in\n"
             "         columns, as many rows per A4 landscape page as stay legible, a\n"
             "         larger team continued on the next pages; .svg and .png give the\n"
             "         pages as one picture\n"
             "\n"
             "A FOLDER stands for every plan (.kwgu) in it, not in its subfolders; its\n"
             "other entries are named as skipped, and a .kwgu that is a symbolic link,\n"
             "a fifo or anything but a regular file is named and left out unopened.\n"
             "Every format marks the plans that their employees never saved (counter 0)\n"
             "as \"nie oddany\" (the .ics as tentative events), and each is named on\n"
             "standard output as not handed in. The .xlsx periods give calendar days and\n"
             "working days (no weekend, public holiday or free day of the plan).\n"
             "\n"
             "Plans are read as the program reads them, classic ones without their\n"
             "passwords, sealed ones with --key (one key for the whole staff) or each with\n"
             "its password. The year is --year, else the one most of the plans share; a\n"
             "plan of another year, or one that cannot be read, is named and left out; the\n"
             "rest is written and the exit status is 1.\n") +
           std::string("\n") +
           _("With --key, one line per plan on standard output: its employee, year and\n"
             "counter (two reports side by side show a plan put back to an older copy), and\n"
             "whether the key vouches for it. A classic plan, a plan vouched for by another\n"
             "key or for another employee or year than its own, one made without the key\n"
             "where the key vouches for plans (keygen), and every file of two or more that\n"
             "claim the same employee and year are named and left out.\n") +
           std::string("\n") +
           Format(_("A .kwgt FILE is the team's load, for the program to show each employee beside\n"
                    "his own days: for each day how many of the plans counted are away, the\n"
                    "team's size, --max-away (the most that may be away on a day) and the date;\n"
                    "and each plan's own days, sealed to its employee's key so that only his\n"
                    "program can take them out of the count; no names, ids or anyone's days a\n"
                    "colleague can read. It needs --key (a key from keygen, which signs it); the\n"
                    "plans left out are not counted, and fewer than {1} counted make no file,\n"
                    "since the counts would tell who is away. The program looks for it beside\n"
                    "the plans as {2} (for 2027).\n"),
                  {std::to_string(MinTeamSize), TeamLoadFileName(2027)}) +
           std::string("\n") +
           _("With --ledger FILE as well, FILE keeps the highest counter seen of each\n"
             "employee's plan for each year: a plan below it, an older copy put back, is\n"
             "named and left out. FILE is made when missing (mode 0600) and replaced\n"
             "whole once the plans are read; a FILE that is damaged, a link, another user's\n"
             "or writable by others is refused before anything is read.\n");
}

std::vector<TOptionSpec> TReportCommand::Options() const
{
    std::vector<TOptionSpec> options{
        {"out", true, false, N_("FILE"), N_("the report to write (required)")},
        {"year", true, false, N_("YEAR"), N_("the report's year (default: the year most of the plans share)")},
        {"max-away", true, false, "N", N_("mark every day on which more than N employees are away")},
        {"force", false, false, "", N_("replace FILE if it exists")},
        {"ledger", true, false, N_("FILE"),
         N_("with --key, keep the highest counter seen of each plan in FILE and name every plan below it")},
    };
    // The options come in a temporary vector that the loop keeps alive until it ends, so they can
    // be moved out of it.
    for (TOptionSpec& option : TPlanSecrets::Options()) options.push_back(std::move(option));
    return options;
}

// Usage errors, a missing drawer, an output that must not be replaced, an unfit key and a bad
// ledger all stop the run before a plan is opened. After that a plan that fails is named and left
// out, and the run goes on with the rest. Returns 0 only if nothing was left out.
int TReportCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    if (args.Positionals.empty()) throw TToolError::Usage(Format(_("missing {1}"), {"PLAN"}));
    const auto out = args.Value("out");
    if (!out || out->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--out"}));
    // The extension is the only choice of format; an output without one is refused as unknown.
    const std::string format = Extension(*out);
    const bool drawn = format == "pdf" || format == "svg" || format == "png";
    const bool teamLoad = format == "kwgt";
    if (format != "csv" && format != "ics" && format != "xlsx" && !drawn && !teamLoad)
        throw TToolError::Usage(Format(
            _("cannot tell the format of {1}; give a .csv, .xlsx, .ics, .pdf, .svg, .png or .kwgt file"), {*out}));
    // Asked before any plan is read, and the reason why drawer_ can be used further down without
    // another test.
    if (drawn && drawer_ == nullptr) throw TToolError::Failure(_("this build of wakanto-plan cannot draw pages"));
    TTeamYear team;
    // -1 stands for no --max-away from here on; the option itself accepts nothing below 0.
    team.MaxAway = args.Number("max-away", 0, 1'000'000).value_or(-1);
    const TExisting existing = Existing(args);
    // Refused now, before passwords or plans are dealt with; the same `existing` is handed to the
    // write at the end.
    TPlanFile::RefuseExisting(*out, existing);

    TPlanSecrets secrets(args, io);
    // The team's load is signed, so that no colleague can plant one.
    if (teamLoad) {
        if (!secrets.ByKey()) throw TToolError::Usage(Format(_("a team's load file (.kwgt) needs {1}"), {"--key"}));
        // Reads the key here, ahead of the first plan, so that a key which cannot sign ends the
        // run early.
        secrets.ReadKey();
        if (!secrets.KeyVouches())
            throw TToolError::Failure(Format(_("{1} is a key of an older wakanto-plan that cannot sign a team's "
                                               "load file; make a new one with keygen"),
                                             {*args.Value("key")}));
    }
    const auto askedYear = args.Number("year", MinPlanYear, MaxPlanYear);
    // HR's ledger, read before any plan: a damaged one stops the run.
    const auto ledgerPath = args.Value("ledger");
    // Stays empty without --ledger, in which case nothing below looks into it.
    TCounterLedger ledger;
    if (ledgerPath) {
        if (ledgerPath->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--ledger"}));
        if (!secrets.ByKey()) throw TToolError::Usage(Format(_("{1} needs {2}"), {"--ledger", "--key"}));
        // A .kwgt run has read the key above already, but a ledger may go with any format, so this
        // branch cannot count on that.
        secrets.ReadKey();
        // Counters of plans anyone with the public key may have made would
        // let anyone raise the ledger above an employee's genuine plan.
        if (!secrets.KeyVouches())
            throw TToolError::Failure(Format(_("{1} is a key of an older wakanto-plan that cannot vouch for plans, "
                                               "so it cannot keep a ledger; make a new one with keygen"),
                                             {*args.Value("key")}));
        ledger = ReadLedger(*ledgerPath);
    }

    // A folder stands for the plans in it, not those of its subfolders.
    std::vector<std::string> paths;
    // Grows in step with `paths`: every push to one needs a push to the other, an empty string for
    // a plan still in the running.
    std::vector<std::string> skipped;
    for (const std::string& given : args.Positionals) {
        const auto folder = ReadFolder(given);
        // Not a folder, or not there at all: taken as a plan file, and judged when it is opened.
        if (!folder) {
            paths.push_back(given);
            skipped.emplace_back();
            continue;
        }
        // Only a notice: it does not go into `skipped`, so entries that are not plans leave the
        // exit status as it is.
        if (!folder->NotPlans.empty())
            io.Err << "wakanto-plan: "
                   << Format(_("{1}: not plans (.kwgu), skipped: {2}"), {given, Joined(folder->NotPlans)}) << '\n';
        // Not an error by itself, as other arguments may bring plans; if none does, the run fails
        // further down.
        if (folder->Plans.empty() && folder->Refused.empty())
            io.Err << "wakanto-plan: " << Format(_("{1}: no plan (.kwgu) in the folder"), {given}) << '\n';
        for (const std::string& plan : folder->Plans) {
            paths.push_back(plan);
            skipped.emplace_back();
        }
        // A refused entry takes a slot with an empty path and its message ready. It is never
        // opened, yet its message comes in its folder's place, after that folder's plans, and it
        // makes the exit status a failure.
        for (const std::string& refused : folder->Refused) {
            paths.push_back({});
            skipped.push_back(refused);
        }
    }

    // Every plan is read first: the year is the one asked for, else the one
    // most of the plans share (the earliest of a tie), so that a stray plan
    // of another year cannot decide it.
    // Messages in the order of the plans given.
    std::vector<std::string> vouchLines(paths.size());
    // This and the vectors beside it are sized from `paths`, which must not grow any more from
    // here on.
    std::vector<bool> vouched(paths.size(), false);
    // With the key, which plan each file says it is, and its counter.
    std::vector<std::optional<TPlanIdentity>> claims(paths.size());
    // The employee key of each plan the key vouches for: his entry in a team's load.
    std::vector<std::optional<TSignKey>> employeeKeys(paths.size());
    std::vector<std::int32_t> counters(paths.size(), 0);
    bool anyVouched = false;
    // Each plan's year with its index in `paths`, since plans that fail are missing here and the
    // positions no longer match.
    std::vector<std::pair<std::size_t, TPlanYear>> read;
    std::map<std::int32_t, std::size_t> yearCounts;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The entries refused in their folder, which have no path to open.
        if (!skipped[i].empty()) continue;
        const std::string& path = paths[i];
        try {
            // A fresh object for each file, so that nothing of one plan carries over into the
            // next.
            TWorkingWithSingleXML plan;
            const TLoadedPlan loaded = OpenPlanFor(path, plan, secrets, io.Err);
            // With the key, each plan's counter: two reports side by side
            // show a plan put back to an older copy.
            if (secrets.ByKey()) {
                vouched[i] = loaded.Vouched;
                // Kept before the year is read, so that a plan left out later still gets its line
                // on standard output.
                vouchLines[i] = TPlanSecrets::VouchLine(path, plan, vouched[i]);
                anyVouched = anyVouched || vouched[i];
                const TSignKey& signer = secrets.SignerKey();
                // The signer's key is part of the identity, so the same employee and year under
                // another key are a different entry in the ledger.
                claims[i] = TPlanIdentity{std::string(signer.begin(), signer.end()), plan.EmployeeData.IdEmployee,
                                          plan.PlanData.IdYear};
                // The plan's counter is held in the field named Checksum.
                counters[i] = plan.EmployeeData.Checksum;
                // Taken only from a plan the key vouches for; otherwise the key stays unset, and
                // the plan's member in a team's load carries none.
                if (const TPlanStatement* statement = StatementOf(plan); statement && vouched[i])
                    employeeKeys[i] = statement->Employee;
            }
            TPlanYear year;
            std::string problem;
            if (!ReadPlanYear(plan, year, problem)) {
                // The plan does not vote on the year, but its claim stays, so another file for the
                // same employee and year is still caught as a duplicate.
                skipped[i] = Format(_("{1}: {2}; left out"), {path, problem});
                continue;
            }
            // Must come before the move in the next line, which gives the year's contents away.
            ++yearCounts[year.Year];
            read.emplace_back(i, std::move(year));
        } catch (const TToolError& error) {
            // One plan that cannot be opened costs only itself; the message becomes its reason in
            // `skipped`.
            skipped[i] = Format(_("{1}; left out"), {error.what()});
        }
    }
    // The map runs from the earliest year and max_element keeps the first of equal counts: two
    // plans for 2026 and two for 2027 give 2026, while one against three gives 2027. With no plan
    // read the year is left alone, and the run fails below for want of plans.
    if (askedYear) team.Year = *askedYear;
    else if (!yearCounts.empty())
        team.Year = std::max_element(yearCounts.begin(), yearCounts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                    })->first;
    // Where the key vouches for plans, a plan made without it may have been
    // made by anyone who has the public key, under any name.
    for (std::size_t i = 0; i < claims.size(); ++i)
        if (claims[i] && secrets.Refuses(vouched[i]) && skipped[i].empty()) {
            // The wording depends on whether any plan in this run was vouched for, which is known
            // only once all have been read; hence a loop of its own.
            skipped[i] = anyVouched ? Format(_("{1} is not vouched for by the key, unlike the other plans: it may "
                                               "have been replaced; left out"),
                                             {paths[i]})
                                    : Format(_("{1} is not vouched for by the key, which vouches for plans: it may "
                                               "have been replaced; left out"),
                                             {paths[i]});
            // Without its claim the file takes no part in the two checks below: it can neither
            // make a genuine plan look like a duplicate nor raise the ledger.
            claims[i].reset();
        }
    // Two files that claim the same employee and year: one is a copy, and
    // nothing tells which, so neither is taken.
    std::map<std::pair<std::string, std::int32_t>, std::vector<std::size_t>> claimants;
    // Gathers the indexes of the files behind each employee and year, so that each message can
    // name all the others.
    for (std::size_t i = 0; i < claims.size(); ++i)
        if (claims[i]) claimants[{claims[i]->IdEmployee, claims[i]->Year}].push_back(i);
    for (const auto& [plan, files] : claimants) {
        if (files.size() < 2) continue;
        for (const std::size_t i : files) {
            std::vector<std::string> others;
            // With files 0, 3 and 5 claiming the same plan, the message for 3 names 0 and 5.
            for (const std::size_t other : files)
                if (other != i) others.push_back(paths[other]);
            // The first reason found stands; a plan already left out is not given a second one.
            if (skipped[i].empty())
                skipped[i] = Format(_("{1}: employee {2}, year {3}, as {4} says too: one of them may be a copy; "
                                      "left out"),
                                    {paths[i], TCodePage1250::ToUtf8ForDisplay(plan.first),
                                     std::to_string(plan.second), Joined(others)});
        }
    }
    // Below what the ledger has seen: an older copy put back.
    TCounterLedger seen = ledger;
    // Raises go into `seen`, while comparisons use `ledger` as it was read, so the plans of this
    // run do not judge one another. If the ledger holds 7, a plan at 5 is left out, one at 7
    // passes, and one at 9 passes and raises the entry.
    if (ledgerPath)
        for (std::size_t i = 0; i < claims.size(); ++i) {
            if (!claims[i]) continue;
            // Done before the plan is judged, and also for plans left out above that still have a
            // claim.
            seen.Raise(*claims[i], counters[i]);
            const auto highest = ledger.Highest(*claims[i]);
            if (highest && *highest > counters[i] && skipped[i].empty())
                skipped[i] = Format(_("{1}: counter {2} is below {3}, the highest that {4} has seen of the "
                                      "employee {5} in {6}: an older copy may have been put back; left out"),
                                    {paths[i], std::to_string(counters[i]), std::to_string(*highest),
                                     *ledgerPath, TCodePage1250::ToUtf8ForDisplay(claims[i]->IdEmployee),
                                     std::to_string(claims[i]->Year)});
        }
    // Writes the raised ledger, or does nothing without --ledger. It is called where the run ends,
    // whether with a report or with no plan or too few to write, so that counters seen are
    // remembered either way.
    const auto keepLedger = [&] {
        if (!ledgerPath) return;
        if (const TFileResult written = seen.WriteFile(*ledgerPath); !written)
            throw TToolError::Failure(
                Format(_("cannot write the ledger {1}: {2}"), {*ledgerPath, std::strerror(written.Error)}));
    };
    std::vector<std::string> notHandedIn;
    // Filled only for a team's load, one member for each plan that moves into team.Plans.
    std::vector<TTeamMember> members;
    // Follows the order of `paths`, so the report's rows keep the order of the arguments, sorted
    // by name within a folder. The binding is not const because the year is moved out at the end.
    for (auto& [i, year] : read) {
        if (!skipped[i].empty()) continue;
        // Checked last, after the ledger: a plan of another year is left out of the report, but
        // its counter has been noted.
        if (year.Year != team.Year) {
            skipped[i] = Format(_("{1}: a plan for {2}, not {3}; left out"),
                                {paths[i], std::to_string(year.Year), std::to_string(team.Year)});
            continue;
        }
        // The counter rises at every save the employee makes.
        if (!year.HandedIn())
            notHandedIn.push_back(Format(_("{1}: employee {2}, not handed in: never saved by the employee"),
                                         {paths[i], year.IdEmployee}));
        // Needs the year's days, so it must stay ahead of the move below.
        if (teamLoad) members.push_back({TeamDaysOf(year), employeeKeys[i]});
        team.Plans.push_back(std::move(year));
    }
    // What was learnt about the plans goes to standard output, the plans left out to standard
    // error, so the two can be kept apart.
    for (const std::string& line : vouchLines)
        if (!line.empty()) io.Out << line << '\n';
    for (const std::string& line : notHandedIn) io.Out << line << '\n';
    // The exit status hangs on this alone: a single plan left out makes the run return a failure,
    // although the report is written.
    bool anySkipped = false;
    for (const std::string& line : skipped) {
        if (line.empty()) continue;
        io.Err << "wakanto-plan: " << line << '\n';
        anySkipped = true;
    }
    if (team.Plans.empty()) {
        // The ledger is kept even here: plans that were read but left out may have raised it.
        keepLedger();
        throw TToolError::Failure(_("no plan could be read; nothing written"));
    }

    std::string bytes;
    if (teamLoad) {
        // TeamLoad gets keepLedger because it throws by itself when the count is out of bounds or
        // the signing fails.
        bytes = TeamLoad(team, members, secrets.SignerSecret(), keepLedger);
        // Another name is no error: the file is written as asked, and the note says what the
        // program will look for.
        if (const std::string name = TeamLoadFileName(team.Year); BaseName(*out) != name)
            io.Out << Format(_("note: the program looks for the team's load beside the plans as {1}"), {name})
                   << '\n';
    } else if (format == "csv") bytes = Csv(team.Plans, team.MaxAway);
    else if (format == "xlsx") bytes = Workbook(team);
    else if (format == "ics") bytes = TCalendarFile::Write(team.Plans, std::time(nullptr), true);
    else {
        try {
            // Only pdf, svg and png are left by now, the formats for which drawer_ was tested at
            // the start.
            bytes = drawer_->Team(team, format);
        } catch (const std::runtime_error& error) {
            // Turned into the tool's own error so that it ends like the other failures, with
            // nothing written to the output.
            throw TToolError::Failure(error.what());
        }
    }
    // The report goes before the ledger: if this write throws, the ledger file keeps its old
    // counters. A ledger that cannot be written afterwards still fails the run, with the report
    // already in place.
    TPlanFile::WriteOther(*out, bytes, existing);
    keepLedger();
    return anySkipped ? TToolError::FailureStatus : 0;
}
