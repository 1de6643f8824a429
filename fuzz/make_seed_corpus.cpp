// Writes the seed corpus: a few real plans made with the storage library,
// enciphered for the plan reader and the plan tool, and as plain tag documents
// for the tag reader; safety copies of them; staff lists as spreadsheets save
// them; date lists as `new` takes them.
// Usage: make_seed_corpus <corpus folder>

#include <cstdio>
#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"
#include "uCp1250.h"
#include "uPlanCipher.h"
#include "uSafetyCopy.h"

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

// UTF-16 little-endian with its byte order mark, as Excel's "Unicode text"
// (the characters of a staff list lie in the basic plane).
std::string Utf16(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t more = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
        unsigned code = more == 0 ? c : more == 1 ? c & 0x1F : c & 0x0F;
        for (std::size_t k = 1; k <= more; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
        i += more + 1;
    }
    return out;
}

// The input of the date-list target: the --free text, ended by a backslash
// and one more byte, the --chosen text, then the flags and the year as
// FuzzedDataProvider takes them from the end.
std::string DateLists(int year, unsigned char flags, const std::string& free, const std::string& chosen)
{
    const unsigned value = static_cast<unsigned>(year - 1);
    return free + "\\|" + chosen + static_cast<char>(flags) + static_cast<char>(value & 0xFF) +
           static_cast<char>(value >> 8);
}

bool WriteCsvSeeds(const std::string& folder)
{
    const std::string staff =
        "\xEF\xBB\xBFNr;Imi\xC4\x99;Nazwisko;Urlop nale\xC5\xBCny;Urlop zaleg\xC5\x82y;Wybrane\r\n"
        "0042;\xC5\x81ukasz;\"Wr\xC3\xB3" "bel; \"\"m\xC5\x82odszy\"\"\";26;4;\"2027-07-05..2027-07-09,12-24\"\r\n"
        "0043;Anna;\"Nowak\r\nKowalska\";20;;\r\n;;;;;\r\n";
    std::string cp1250;
    std::size_t badAt = 0;
    if (!Utf8ToCp1250(staff.substr(3), cp1250, badAt)) return false;
    bool ok = Write(folder + "/staff-utf8.csv", staff);
    ok = Write(folder + "/staff-cp1250.csv", cp1250) && ok;
    ok = Write(folder + "/staff-utf16.txt", Utf16(staff.substr(3))) && ok;
    ok = Write(folder + "/staff-tabs.txt", "id\tname\tsurname\tdays-due\n7\tJan\tKowalski\t26\n") && ok;
    return Write(folder + "/quote-never-closed.csv", "id,name\n1,\"Jan\n") && ok;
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
    const std::string copy = root + "/fuzz_safety_copy/";
    const std::string first = EncryptText(MakeDocument(seeds[0]), PlanKey);
    const std::string second = EncryptText(MakeDocument(seeds[1]), PlanKey);
    ok = Write(copy + "longer-after.copy", SafetyCopy::Compose(second, first)) && ok;
    ok = Write(copy + "shorter-after.copy", SafetyCopy::Compose(first, second)) && ok;
    ok = Write(copy + "no-before.copy", SafetyCopy::Compose("", first)) && ok;

    ok = WriteCsvSeeds(root + "/fuzz_csv") && ok;

    const std::string dates = root + "/fuzz_date_lists/";
    ok = Write(dates + "ranges", DateLists(2027, 3, "12-24,2027-12-31", "2027-07-05..2027-07-16,12-24")) && ok;
    ok = Write(dates + "leap-year", DateLists(2028, 1, "02-29", "02-27..03-01,2028-02-29")) && ok;
    ok = Write(dates + "bad-date", DateLists(2027, 0, "2027-04-31", "12-26..12-24")) && ok;
    return ok ? 0 : 1;
}
