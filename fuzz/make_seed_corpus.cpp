// Writes the seed corpus: a few real plans made with the storage library,
// enciphered for the plan reader and the plan tool, and as plain tag documents
// for the tag reader.
// Usage: make_seed_corpus <corpus folder>

#include <cstdio>
#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

namespace {

struct TSeed {
    int Year;
    std::string Name;
    std::string Comment;
    TStringList Selected;
};

std::string MakeDocument(const TSeed& seed)
{
    const int year = seed.Year;
    TWorkingWithSingleXML plan;
    auto& p = plan.PlanData;
    auto& e = plan.EmployeeData;
    p.IdYear = year;
    p.CheckRange = year % 2 == 0;
    p.Comment = seed.Comment;
    e.IdEmployee = "E" + std::to_string(year % 1000);
    e.Name = seed.Name;
    e.Surname = "Kowalski";
    e.Pwd = "tajne<haslo";
    e.ThisYearDays = 26;
    e.LastYearDays = 4;
    e.Checksum = year % 7;
    for (int month = 1; month <= 12; ++month) p.FreeDays.push_back(std::to_string(year * 10000 + month * 100 + 1));
    e.SelectedDays = seed.Selected;
    if (!seed.Selected.empty()) e.UnchangeableDays.push_back(seed.Selected.front());
    return plan.BuildDocument();
}

bool Write(const std::string& path, const std::string& bytes)
{
    TKWTools tools;
    if (tools.SaveTextToFile(bytes, path)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::vector<TSeed> seeds = {
        {2009, "Jan", "Plan na rok 2009.\r\nProsz\xEA o wybranie dni.", {"20090706", "20090707"}},
        {2024, "\xA3ukasz", "", {}},
        {2025, "Anna", "   ", {"20251224", "20241224", "abc", "20251224"}},
    };
    bool ok = true;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string document = MakeDocument(seeds[i]);
        const std::string stem = "plan" + std::to_string(i + 1);
        const std::string stored = EncryptText(document, PlanKey);
        ok = Write(root + "/fuzz_plan_parse/" + stem + ".kwgu", stored) && ok;
        ok = Write(root + "/fuzz_plan_tool/" + stem + ".kwgu", stored) && ok;
        ok = Write(root + "/fuzz_plan_parse/" + stem + ".txt", document) && ok;
        ok = Write(root + "/fuzz_tag_reader/" + stem + ".txt", document) && ok;
    }
    return ok ? 0 : 1;
}
