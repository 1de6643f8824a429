/*
 * Builds plan files from plain members and reads them back for comparison. On the way out,
 * Document writes the tags by hand and EncryptText enciphers them with PlanKey. On the way in,
 * LoadFrom has TWorkingWithSingleXML load the file and Of copies its members into a TTestPlan.
 * TTestPlanFile ties both to a temporary folder and keeps the bytes first written, so a test can
 * tell whether the file has changed.
 */
#include "TestPlan.h"

#include <stdexcept>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

namespace {

// The first "<" of a value is doubled, and only the first.
std::string Escaped(std::string value)
{
    // For example, a<b<c becomes a<<b<c.
    const std::size_t at = value.find('<');
    if (at != std::string::npos) value.insert(at, 1, '<');
    return value;
}

std::string Leaf(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + Escaped(value) + "</" + name + ">";
}

// An empty list still gives its opening and closing tags, with nothing between them.
std::string List(const std::string& name, const std::vector<std::string>& days)
{
    std::string text = "<" + name + ">";
    for (const std::string& day : days) text += Leaf("DAY", day);
    return text + "</" + name + ">";
}

// Shows at most 20 entries: a list of 25 prints the first 20 and then "... (25)".
void PrintList(std::ostream& out, const char* name, const std::vector<std::string>& list)
{
    out << ' ' << name << " {";
    for (std::size_t i = 0; i < list.size() && i < 20; ++i) out << (i ? ", " : "") << '"' << list[i] << '"';
    if (list.size() > 20) out << ", ... (" << list.size() << ")";
    out << '}';
}

}  // namespace

std::string TTestPlan::Document() const
{
    return "<RIZURAREDUDAZU>" + Leaf("IDYEAR", std::to_string(IdYear)) + "<SETTINGS><EMPLOYEE>" +
           Leaf("IDEMPLOYEE", IdEmployee) + Leaf("NAME", Name) + Leaf("SURNAME", Surname) + Leaf("PWD", Pwd) +
           Leaf("LASTYEARDAYS", std::to_string(LastYearDays)) + Leaf("THISYEARDAYS", std::to_string(ThisYearDays)) +
           "</EMPLOYEE>" + Leaf("CHECKSUM", std::to_string(Checksum)) + List("FREEDAYS", FreeDays) +
           Leaf("COMMENT", Comment) + Leaf("CHECKRANGE", CheckRange ? "1" : "0") + "</SETTINGS>" +
           List("SELECTEDDAYS", SelectedDays) + List("UNCHANGEABLEDAYS", UnchangeableDays) + "</RIZURAREDUDAZU>";
}

std::string TTestPlan::FileBytes() const
{
    return EncryptText(Document(), PlanKey);
}

void TTestPlan::WriteTo(const std::string& path) const
{
    WriteDocument(path, Document());
}

void TTestPlan::WriteDocument(const std::string& path, const std::string& plainDocument)
{
    if (!WriteBytes(path, EncryptText(plainDocument, PlanKey)))
        throw std::runtime_error("cannot write the test plan " + path);
}

// The values are matched to TTestPlan's members by position, so they must follow the order of its
// declaration. ThisYearDays comes before LastYearDays there, the reverse of Document; both are
// integers, so a swap would compile and go unnoticed.
TTestPlan TTestPlan::Of(const TWorkingWithSingleXML& plan)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    return {p.IdYear,     e.IdEmployee, e.Name,     e.Surname,      std::string(e.Pwd),
            e.ThisYearDays, e.LastYearDays, e.Checksum, p.CheckRange, p.Comment,
            p.FreeDays,   e.SelectedDays, e.UnchangeableDays};
}

// The counterpart of Of: a member added to TTestPlan has to be added to both, or a copy there and
// back loses it.
void TTestPlan::CopyTo(TWorkingWithSingleXML& plan) const
{
    auto& p = plan.PlanData;
    auto& e = plan.EmployeeData;
    p.IdYear = IdYear;
    p.CheckRange = CheckRange;
    p.Comment = Comment;
    p.FreeDays = FreeDays;
    e.IdEmployee = IdEmployee;
    e.Name = Name;
    e.Surname = Surname;
    e.Pwd = Pwd;
    e.LastYearDays = LastYearDays;
    e.ThisYearDays = ThisYearDays;
    e.Checksum = Checksum;
    e.SelectedDays = SelectedDays;
    e.UnchangeableDays = UnchangeableDays;
}

// A comment is cut after 200 bytes while operator== compares it whole, so two unequal plans can
// print alike.
std::ostream& operator<<(std::ostream& out, const TTestPlan& plan)
{
    out << "{IdYear " << plan.IdYear << ", IdEmployee \"" << plan.IdEmployee << "\", Name \"" << plan.Name
        << "\", Surname \"" << plan.Surname << "\", Pwd \"" << plan.Pwd << "\", LastYearDays " << plan.LastYearDays
        << ", ThisYearDays " << plan.ThisYearDays << ", Checksum " << plan.Checksum << ", CheckRange "
        << plan.CheckRange << ", Comment \"" << plan.Comment.substr(0, 200)
        << (plan.Comment.size() > 200 ? "...\"" : "\"");
    PrintList(out, "FreeDays", plan.FreeDays);
    PrintList(out, "SelectedDays", plan.SelectedDays);
    PrintList(out, "UnchangeableDays", plan.UnchangeableDays);
    return out << '}';
}

// Path can use Dir here because Dir is declared before it and so is built first.
TTestPlanFile::TTestPlanFile(const TTestPlan& plan) : Path(Dir.File("plan.kwgu"))
{
    plan.WriteTo(Path);
    Original = ReadBytes(Path);
}

std::optional<TTestPlan> TTestPlanFile::Load() const
{
    return LoadFrom(Path);
}

std::optional<TTestPlan> TTestPlanFile::LoadFrom(const std::string& path)
{
    TWorkingWithSingleXML plan;
    // Messages given to Inform are dropped, and a refused load shows as an empty result.
    plan.Inform = [](const std::string&, const std::string&) {};
    if (!plan.LoadPlan(path)) return std::nullopt;
    return TTestPlan::Of(plan);
}
