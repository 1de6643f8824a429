/*
 * Decides which plans the tag format can carry and checks that such a plan survives being written
 * and read. Callers ask IsCarriable first, since RequireRoundTrip aborts the process at the first
 * member that comes back different.
 */
#include "uFuzzPlan.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "uPlanCipher.h"

namespace {

bool Holds(std::string_view text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A value ends at the first closing tag of its own name, so a Name of "a</NAME>b" would be cut
// short; other tags do no harm.
bool IsCarriableLeaf(std::string_view value, const std::string& name)
{
    return !Holds(value, "</" + name + ">");
}

bool IsCarriableList(const TStringList& days, const std::string& name)
{
    // Only the first day holding "<" is barred from holding "<<": {"a<b", "c<<d"} passes because
    // the first day clears the flag, while {"c<<d"} alone is refused.
    bool firstWithLessThan = true;
    for (const std::string& day : days) {
        if (Holds(day, "</DAY>") || Holds(day, "</" + name + ">")) return false;
        if (firstWithLessThan && Holds(day, "<")) {
            if (Holds(day, "<<")) return false;
            firstWithLessThan = false;
        }
    }
    return true;
}

}  // namespace

void Require(bool ok, const std::string& what)
{
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    // Aborting makes a broken property a crash, which the fuzzer records with its input.
    std::abort();
}

bool IsCarriable(const TWorkingWithSingleXML& plan)
{
    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    return IsCarriableLeaf(e.IdEmployee, "IDEMPLOYEE") && IsCarriableLeaf(e.Name, "NAME") &&
           IsCarriableLeaf(e.Surname, "SURNAME") && IsCarriableLeaf(e.Pwd, "PWD") &&
           IsCarriableLeaf(p.Comment, "COMMENT") && IsCarriableList(p.FreeDays, "FREEDAYS") &&
           IsCarriableList(e.SelectedDays, "SELECTEDDAYS") &&
           IsCarriableList(e.UnchangeableDays, "UNCHANGEABLEDAYS");
}

void RequireRoundTrip(const TWorkingWithSingleXML& plan)
{
    // Enciphering and deciphering are part of the trip, so a fault there shows up too.
    const std::string stored = EncryptText(plan.BuildDocument(), PlanKey);
    TWorkingWithSingleXML back;
    Require(back.ParsePlan(DecryptText(stored, PlanKey)), "a written plan parses");

    const auto& p = plan.PlanData;
    const auto& e = plan.EmployeeData;
    const auto& bp = back.PlanData;
    const auto& be = back.EmployeeData;
    Require(bp.IdYear == p.IdYear, "IdYear");
    Require(bp.CheckRange == p.CheckRange, "CheckRange");
    Require(bp.Comment == p.Comment, "Comment");
    Require(bp.FreeDays == p.FreeDays, "FreeDays");
    Require(be.IdEmployee == e.IdEmployee, "IdEmployee");
    Require(be.Name == e.Name, "Name");
    Require(be.Surname == e.Surname, "Surname");
    Require(be.Pwd.View() == e.Pwd.View(), "Pwd");
    Require(be.ThisYearDays == e.ThisYearDays, "ThisYearDays");
    Require(be.LastYearDays == e.LastYearDays, "LastYearDays");
    // Added as unsigned because the counter may be any 32-bit value: 2147483647 must wrap to
    // -2147483648 without signed overflow.
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.Checksum) + 1u);
    Require(be.Checksum == next, "Checksum one higher");
    Require(be.SelectedDays == e.SelectedDays, "SelectedDays");
    Require(be.UnchangeableDays == e.UnchangeableDays, "UnchangeableDays");
}
