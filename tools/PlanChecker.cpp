/*
 * Gathers the problems of a plan as lines of text, without stopping at the first one. When the
 * plain tag document is given, its raw text is searched for numbers that do not convert and for
 * repeated closing tags, since the parsed plan no longer shows these. The parsed plan is then
 * checked for its year, its three day lists, chosen days that are also free days, and the count of
 * days against the limit. The checks append to one shared list in that order, so an empty result
 * means that none of them found a problem.
 */
#include "PlanChecker.h"

#include <cstdint>
#include <map>
#include <set>

#include "CodePage1250.h"
#include "PlanDates.h"
#include "uPlanFigures.h"
#include "uSimpleXMLParser.h"
#include "Translate.h"

namespace {

using TProblems = std::vector<std::string>;

// Numbers that do not convert are read as 0 without a word; in the group of
// day counts the first one also zeroes those after it.
void CheckNumbers(const std::string& document, TProblems& problems)
{
    // True only when the tag is found and its text does not convert, so a missing tag is not
    // reported here. The text read stays in value for the message.
    const auto bad = [&](const char* name, std::string& value) {
        TSimpleXMLParser reader;
        reader.SetText(document);
        std::int32_t number = 0;
        return reader.ReadValue(name, value) && !TryStrToInt(value, number);
    };
    std::string value;
    if (bad("IDYEAR", value))
        problems.push_back(Format(_("IDYEAR holds \"{1}\", which is not a whole number: the program reads the year as 0"),
                                  {TCodePage1250::ToUtf8ForDisplay(value)}));
    for (const char* name : {"LASTYEARDAYS", "THISYEARDAYS", "CHECKSUM"}) {
        if (bad(name, value)) {
            problems.push_back(Format(_("{1} holds \"{2}\", which is not a whole number: the program reads it, and the "
                                        "numbers after it among LASTYEARDAYS, THISYEARDAYS, CHECKSUM, as 0"),
                                      {name, TCodePage1250::ToUtf8ForDisplay(value)}));
            // The message already covers the numbers after this one, so a second bad one gets no
            // line of its own. This relies on the names standing in the order in which they are
            // read.
            break;
        }
    }
}

// The key under which repeated entries are counted: the day for a day code,
// the text for anything else.
std::string EntryKey(const std::string& entry)
{
    // Two texts that convert to the same day code get the same key and count as repeats of each
    // other.
    const auto date = TPlanDates::EntryAsDate(entry);
    return date ? *date : TCodePage1250::QuotedForDisplay(entry);
}

// Reports repeats, and for each distinct key at most one fault: not a day code, no such day, or
// another year. The tests run in that order because each needs the one before it to have passed.
void CheckList(const char* listName, const TStringList& list, std::int32_t planYear, TProblems& problems)
{
    std::map<std::string, int> seen;
    for (const std::string& entry : list) {
        const std::string key = EntryKey(entry);
        // An entry listed three times gives one line about the repeat: the count is 2 only at the
        // second. The third is passed over by the next line, which also keeps the entry's own
        // fault from being told again.
        if (++seen[key] == 2) problems.push_back(Format(_("{1}: {2} is listed more than once"), {listName, key}));
        if (seen[key] > 1) continue;
        const auto date = TPlanDates::ReadEntry(entry);
        if (!date) {
            problems.push_back(Format(_("{1}: {2} is not a day code"), {listName, key}));
        } else if (!date->Exists()) {
            problems.push_back(Format(_("{1}: {2} does not exist"), {listName, key}));
        } else if (date->Year != planYear) {
            problems.push_back(Format(_("{1}: {2} is not in the plan's year {3}"),
                                      {listName, key, std::to_string(planYear)}));
        }
    }
}

}  // namespace

std::string TPlanChecker::YearOutOfRange(std::int64_t year)
{
    return Format(_("the plan's year {1} is outside {2}..{3}"),
                  {std::to_string(year), std::to_string(MinPlanYear), std::to_string(MaxPlanYear)});
}

std::vector<std::string> TPlanChecker::Check(const TWorkingWithSingleXML& plan, const std::optional<std::string>& document)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    TProblems problems;
    if (document) {
        CheckNumbers(*document, problems);
        for (std::string& problem : CheckTags(*document)) problems.push_back(std::move(problem));
    }
    // A year out of range does not end the check; the lists below are still compared with it.
    if (!PlanYearInRange(p.IdYear))
        problems.push_back(YearOutOfRange(p.IdYear));

    CheckList(_("free days"), p.FreeDays, p.IdYear, problems);
    CheckList(_("chosen days"), e.SelectedDays, p.IdYear, problems);
    CheckList(_("unchangeable days"), e.UnchangeableDays, p.IdYear, problems);

    // Entries that are no day code are left out here, as CheckList has already reported them. Both
    // sets hold dates as YYYY-MM-DD text, so days are matched by date and not by how the entry is
    // written.
    std::set<std::string> free;
    for (const std::string& entry : p.FreeDays)
        if (const auto date = TPlanDates::EntryAsDate(entry)) free.insert(*date);
    std::set<std::string> reported;
    for (const std::string& entry : e.SelectedDays) {
        const auto date = TPlanDates::EntryAsDate(entry);
        // The insert comes last, so only free days enter the set, and its result is true the first
        // time only: a free day chosen twice is reported here once.
        if (date && free.count(*date) > 0 && reported.insert(*date).second)
            problems.push_back(Format(_("chosen days: {1} is a free day"), {*date}));
    }

    // The limit as the editing window decides it, in its 32-bit count; every
    // entry counts against the days due.
    const TPlanFigures figures = TPlanFigures::Of(plan);
    const auto number = [](std::int64_t n) { return std::to_string(n); };
    const bool refused = TPlanFigures::SaveRefused(figures.Left(), p.CheckRange);
    // Without a wrap, the figures are a problem only if saving is refused. With one they are
    // reported either way, because the numbers the program shows are then not the true sums.
    if (!figures.Wraps()) {
        if (refused)
            problems.push_back(Format(_("{1} days chosen, but only {2} due ({3} this year + {4} carried over) while "
                                        "the limit check is on"),
                                      {number(figures.DaysChosen), number(figures.Available()),
                                       number(figures.DaysDue), number(figures.DaysCarried)}));
    } else {
        const char* const wrapped =
            refused ? _("{1} this year + {2} carried over, {3} chosen, wrap around in the program's 32-bit count: it "
                        "shows {4} available and {5} left, and refuses to save the plan while the limit check is on")
                    : _("{1} this year + {2} carried over, {3} chosen, wrap around in the program's 32-bit count: it "
                        "shows {4} available and {5} left");
        problems.push_back(Format(wrapped, {number(figures.DaysDue), number(figures.DaysCarried),
                                            number(figures.DaysChosen), number(figures.Available()),
                                            number(figures.Left())}));
    }
    return problems;
}

std::vector<std::string> TPlanChecker::CheckTags(const std::string& document)
{
    TProblems problems;
    for (const char* name : {"IDYEAR", "IDEMPLOYEE", "NAME", "SURNAME", "PWD", "LASTYEARDAYS", "THISYEARDAYS",
                             "CHECKSUM", "FREEDAYS", "COMMENT", "CHECKRANGE", "SELECTEDDAYS", "UNCHANGEABLEDAYS"}) {
        const std::string closing = "</" + std::string(name) + ">";
        std::size_t count = 0;
        // The name is matched together with its "</", so the closing tag of SURNAME is not counted
        // for NAME.
        for (std::size_t at = document.find(closing); at != std::string::npos; at = document.find(closing, at + 1))
            ++count;
        // One closing tag is the field's own, and a second must come from a value. In
        // <NAME>a</NAME>b</NAME> the count is 2, and the name is read back as "a".
        if (count > 1)
            problems.push_back(Format(_("{1} holds its own closing tag {2}, which a plan cannot carry: the program "
                                        "reads the value only up to it"),
                                      {name, closing}));
    }
    return problems;
}
