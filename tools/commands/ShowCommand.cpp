#include "ShowCommand.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "CodePage1250.h"
#include "PlanDates.h"
#include "PlanFile.h"

namespace {

struct TCounts {
    std::int64_t Available;
    std::int64_t Chosen;
    std::int64_t Left;
};

TCounts CountsOf(const TWorkingWithSingleXML& plan)
{
    const auto& e = plan.EmployeeData;
    const std::int64_t available = std::int64_t{e.ThisYearDays} + e.LastYearDays;
    const auto chosen = static_cast<std::int64_t>(e.SelectedDays.size());
    return {available, chosen, available - chosen};
}

// Runs of consecutive days become ranges; entries that are not day codes are
// shown as they stand, quoted.
std::string ReadableList(const TStringList& list)
{
    using namespace std::chrono;
    std::string text;
    const auto add = [&](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
    std::optional<sys_days> runStart, runEnd;
    const auto flush = [&] {
        if (!runStart) return;
        const auto format = [](sys_days d) {
            const year_month_day ymd{d};
            return TPlanDates::Format(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                      static_cast<unsigned>(ymd.day()));
        };
        add(*runStart == *runEnd ? format(*runStart) : format(*runStart) + ".." + format(*runEnd));
        runStart.reset();
    };
    for (const std::string& entry : list) {
        const auto date = TPlanDates::ReadEntry(entry);
        if (date && date->Exists()) {
            const sys_days d{year_month_day{year{date->Year}, month{date->Month}, day{date->Day}}};
            if (runStart && d == *runEnd + days{1}) {
                runEnd = d;
                continue;
            }
            flush();
            runStart = runEnd = d;
            continue;
        }
        flush();
        add(date ? TPlanDates::Format(date->Year, date->Month, date->Day)
                 : TCodePage1250::QuotedForDisplay(entry));
    }
    flush();
    return text.empty() ? "none" : text;
}

void ShowText(const TWorkingWithSingleXML& plan, std::ostream& out)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    const TCounts counts = CountsOf(plan);
    const auto line = [&](const std::string& label, const std::string& value) {
        out << std::left << std::setw(22) << (label + ":") << value << '\n';
    };
    const auto text = [](const std::string& value) { return TCodePage1250::ToUtf8ForDisplay(value); };
    line("Year", std::to_string(p.IdYear));
    line("Employee id", text(e.IdEmployee));
    line("Name", text(e.Name));
    line("Surname", text(e.Surname));
    line("Days due", std::to_string(e.ThisYearDays));
    line("Carried over", std::to_string(e.LastYearDays));
    line("Available", std::to_string(counts.Available));
    line("Chosen", std::to_string(counts.Chosen));
    line("Left", std::to_string(counts.Left));
    line("Limit check", p.CheckRange ? "on" : "off");
    line("Counter", std::to_string(e.Checksum));
    line("Free days (" + std::to_string(p.FreeDays.size()) + ")", ReadableList(p.FreeDays));
    line("Chosen days (" + std::to_string(e.SelectedDays.size()) + ")", ReadableList(e.SelectedDays));
    line("Unchangeable (" + std::to_string(e.UnchangeableDays.size()) + ")", ReadableList(e.UnchangeableDays));
    line("Comment", text(p.Comment));
}

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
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
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        const auto date = TPlanDates::EntryAsDate(list[i]);
        out += JsonString(date ? *date : TCodePage1250::ToUtf8(list[i], what));
    }
    return out + "]";
}

// Built whole before anything is written: a text that does not convert
// stops the command with no half object on standard output.
std::string Json(const TWorkingWithSingleXML& plan)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    const TCounts counts = CountsOf(plan);
    const auto text = [](const std::string& value, const std::string& what) {
        return JsonString(TCodePage1250::ToUtf8(value, what));
    };
    std::ostringstream out;
    out << "{\n"
        << "  \"year\": " << p.IdYear << ",\n"
        << "  \"employeeId\": " << text(e.IdEmployee, "the employee id") << ",\n"
        << "  \"name\": " << text(e.Name, "the name") << ",\n"
        << "  \"surname\": " << text(e.Surname, "the surname") << ",\n"
        << "  \"daysDue\": " << e.ThisYearDays << ",\n"
        << "  \"daysCarried\": " << e.LastYearDays << ",\n"
        << "  \"daysAvailable\": " << counts.Available << ",\n"
        << "  \"daysChosen\": " << counts.Chosen << ",\n"
        << "  \"daysLeft\": " << counts.Left << ",\n"
        << "  \"limitCheck\": " << (p.CheckRange ? "true" : "false") << ",\n"
        << "  \"counter\": " << e.Checksum << ",\n"
        << "  \"freeDays\": " << JsonList(p.FreeDays, "a free day") << ",\n"
        << "  \"chosenDays\": " << JsonList(e.SelectedDays, "a chosen day") << ",\n"
        << "  \"unchangeableDays\": " << JsonList(e.UnchangeableDays, "an unchangeable day") << ",\n"
        << "  \"comment\": " << text(p.Comment, "the comment") << "\n"
        << "}\n";
    return out.str();
}

}  // namespace

std::string TShowCommand::Summary() const
{
    return "show a plan in readable form (--json for scripts)";
}

std::string TShowCommand::Help() const
{
    return R"(Usage: wakanto-plan show FILE [--json]

Shows the plan: year, employee, days due, carried over, available, chosen and
left, the free, chosen and unchangeable days as dates, the limit check, the
counter and the comment. The password is never shown.

Options:
  --json    the same as one JSON object, texts in UTF-8
)";
}

std::vector<TOptionSpec> TShowCommand::Options() const
{
    return {{"json", false, false}};
}

int TShowCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    TWorkingWithSingleXML plan;
    TPlanFile::Load(OnlyFile(args), plan);
    if (args.Has("json")) io.Out << Json(plan);
    else ShowText(plan, io.Out);
    return 0;
}
