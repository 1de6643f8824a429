#include "PlanChecker.h"

#include <cstdint>
#include <map>
#include <set>

#include "CodePage1250.h"
#include "PlanDates.h"
#include "uSimpleXMLParser.h"

namespace {

using TProblems = std::vector<std::string>;

// Numbers that do not convert are read as 0 without a word; in the group of
// day counts the first one also zeroes those after it.
void CheckNumbers(const std::string& document, TProblems& problems)
{
    const auto bad = [&](const char* name, std::string& value) {
        TSimpleXMLParser reader;
        reader.SetText(document);
        std::int32_t number = 0;
        return reader.ReadValue(name, value) && !TryStrToInt(value, number);
    };
    std::string value;
    if (bad("IDYEAR", value))
        problems.push_back("IDYEAR holds \"" + TCodePage1250::ToUtf8ForDisplay(value) +
                           "\", which is not a whole number: the program reads the year as 0");
    for (const char* name : {"LASTYEARDAYS", "THISYEARDAYS", "CHECKSUM"}) {
        if (bad(name, value)) {
            problems.push_back(std::string(name) + " holds \"" + TCodePage1250::ToUtf8ForDisplay(value) +
                               "\", which is not a whole number: the program reads it, and the numbers after it "
                               "among LASTYEARDAYS, THISYEARDAYS, CHECKSUM, as 0");
            break;
        }
    }
}

// The key under which repeated entries are counted: the day for a day code,
// the text for anything else.
std::string EntryKey(const std::string& entry)
{
    const auto date = TPlanDates::EntryAsDate(entry);
    return date ? *date : TCodePage1250::QuotedForDisplay(entry);
}

void CheckList(const char* listName, const TStringList& list, std::int32_t planYear, TProblems& problems)
{
    std::map<std::string, int> seen;
    for (const std::string& entry : list) {
        const std::string key = EntryKey(entry);
        if (++seen[key] == 2) problems.push_back(std::string(listName) + ": " + key + " is listed more than once");
        if (seen[key] > 1) continue;
        const auto date = TPlanDates::ReadEntry(entry);
        if (!date) {
            problems.push_back(std::string(listName) + ": " + key + " is not a day code");
        } else if (!date->Exists()) {
            problems.push_back(std::string(listName) + ": " + key + " does not exist");
        } else if (date->Year != planYear) {
            problems.push_back(std::string(listName) + ": " + key + " is not in the plan's year " +
                               std::to_string(planYear));
        }
    }
}

}  // namespace

std::vector<std::string> TPlanChecker::Check(const TWorkingWithSingleXML& plan, const std::optional<std::string>& document)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    TProblems problems;
    if (document) {
        CheckNumbers(*document, problems);
        for (std::string& problem : CheckTags(*document)) problems.push_back(std::move(problem));
    }
    if (p.IdYear < TPlanDates::MinYear || p.IdYear > TPlanDates::MaxYear)
        problems.push_back("the plan's year " + std::to_string(p.IdYear) + " is outside 1..9999");

    CheckList("free days", p.FreeDays, p.IdYear, problems);
    CheckList("chosen days", e.SelectedDays, p.IdYear, problems);
    CheckList("unchangeable days", e.UnchangeableDays, p.IdYear, problems);

    std::set<std::string> free;
    for (const std::string& entry : p.FreeDays)
        if (const auto date = TPlanDates::EntryAsDate(entry)) free.insert(*date);
    std::set<std::string> reported;
    for (const std::string& entry : e.SelectedDays) {
        const auto date = TPlanDates::EntryAsDate(entry);
        if (date && free.count(*date) > 0 && reported.insert(*date).second)
            problems.push_back("chosen days: " + *date + " is a free day");
    }

    // Every entry counts against the days due, as in the editing window.
    const std::int64_t due = std::int64_t{e.ThisYearDays} + e.LastYearDays;
    const auto chosen = static_cast<std::int64_t>(e.SelectedDays.size());
    if (p.CheckRange && chosen > due)
        problems.push_back(std::to_string(chosen) + " days chosen, but only " + std::to_string(due) + " due (" +
                           std::to_string(e.ThisYearDays) + " this year + " + std::to_string(e.LastYearDays) +
                           " carried over) while the limit check is on");
    return problems;
}

std::vector<std::string> TPlanChecker::CheckTags(const std::string& document)
{
    TProblems problems;
    for (const char* name : {"IDYEAR", "IDEMPLOYEE", "NAME", "SURNAME", "PWD", "LASTYEARDAYS", "THISYEARDAYS",
                             "CHECKSUM", "FREEDAYS", "COMMENT", "CHECKRANGE", "SELECTEDDAYS", "UNCHANGEABLEDAYS"}) {
        const std::string closing = "</" + std::string(name) + ">";
        std::size_t count = 0;
        for (std::size_t at = document.find(closing); at != std::string::npos; at = document.find(closing, at + 1))
            ++count;
        if (count > 1)
            problems.push_back(std::string(name) + " holds its own closing tag " + closing +
                               ", which a plan cannot carry: the program reads the value only up to it");
    }
    return problems;
}
