#include "UWorkingWithSimpleXml.h"

#include <iostream>
#include <limits>
#include <sys/stat.h>

#include "uPlanCipher.h"
#include "uSimpleXMLParser.h"

namespace {

const std::string ErrorCaption = "Błąd";

void InformOnStderr(const std::string& caption, const std::string& text)
{
    std::cerr << caption << ": " << text << '\n';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

void ReadDays(TSimpleXMLParser& section, TStringList& list)
{
    std::string day;
    while (section.ReadValue("DAY", day)) list.push_back(day);
}

void WriteDays(TSimpleXMLParser& writer, const char* sectionName, const TStringList& list)
{
    writer.OpenTag(sectionName);
    for (const std::string& day : list) writer.WriteValue("DAY", day);
    writer.CloseTag(sectionName);
}

}  // namespace

bool TryStrToInt(const std::string& text, std::int32_t& value)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;

    if (text[i] == '$') {
        const std::size_t digits = text.size() - i - 1;
        if (digits < 1 || digits > 8) return false;
        std::uint32_t v = 0;
        for (++i; i < text.size(); ++i) {
            if (!IsHexDigit(text[i])) return false;
            v = (v << 4) | static_cast<std::uint32_t>(HexValue(text[i]));
        }
        value = static_cast<std::int32_t>(v);
        return true;
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

TWorkingWithSingleXML::TWorkingWithSingleXML()
    : Tools(std::make_unique<TKWTools>()), Inform(InformOnStderr)
{
}

bool TWorkingWithSingleXML::ParsePlan(const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;

    bool result = true;
    TSimpleXMLParser reader;
    reader.SetText(text);

    auto& p = PlanData;
    auto& e = EmployeeData;
    e.IdEmployee.clear();
    e.Name.clear();
    e.Surname.clear();
    e.Pwd.clear();
    p.Comment.clear();
    p.IdYear = 0;
    e.ThisYearDays = 0;
    e.LastYearDays = 0;
    e.Checksum = 0;
    p.CheckRange = true;

    std::string value;
    result = reader.ReadValue("IDYEAR", value);
    TryStrToInt(value, p.IdYear);

    for (auto [name, member] : {std::pair{"IDEMPLOYEE", &e.IdEmployee}, std::pair{"NAME", &e.Name},
                                std::pair{"SURNAME", &e.Surname}, std::pair{"PWD", &e.Pwd}}) {
        if (result) result = reader.ReadValue(name, *member);
    }

    // The first number that does not convert ends the whole group.
    for (auto [name, member] : {std::pair{"LASTYEARDAYS", &e.LastYearDays},
                                std::pair{"THISYEARDAYS", &e.ThisYearDays},
                                std::pair{"CHECKSUM", &e.Checksum}}) {
        if (!result) break;
        result = reader.ReadValue(name, value);
        if (!TryStrToInt(value, *member)) break;
    }

    p.FreeDays.clear();
    std::unique_ptr<TSimpleXMLParser> section;
    if (!reader.ReadSection("FREEDAYS", section)) return false;
    ReadDays(*section, p.FreeDays);

    if (result) result = reader.ReadValue("COMMENT", p.Comment);
    p.CheckRange = false;
    if (result) {
        result = reader.ReadValue("CHECKRANGE", value);
        p.CheckRange = result && value == "1";
    }

    e.SelectedDays.clear();
    if (reader.ReadSection("SELECTEDDAYS", section)) ReadDays(*section, e.SelectedDays);
    e.UnchangeableDays.clear();
    if (reader.ReadSection("UNCHANGEABLEDAYS", section)) ReadDays(*section, e.UnchangeableDays);

    return result;
}

bool TWorkingWithSingleXML::LoadPlan(const std::string& fileName)
{
    std::string bytes;
    if (!Tools->LoadTextFromFile(bytes, fileName)) {
        Inform(ErrorCaption, "Nie powiodła się próba odczytu pliku " + fileName +
                                 ". Plik jest niedostępny lub zablokowany.");
        return false;
    }
    if (!ParsePlan(DecryptText(bytes, PlanKey))) {
        Inform(ErrorCaption,
               "Pojawił się błąd podczas próby wczytywania planu. Plik planu jest niepoprawny lub "
               "został uszkodzony.");
        return false;
    }
    PlanData.FileName = fileName;
    return true;
}

std::string TWorkingWithSingleXML::BuildDocument() const
{
    const auto& p = PlanData;
    const auto& e = EmployeeData;
    TSimpleXMLParser writer;
    writer.Clear();
    writer.OpenTag("RIZURAREDUDAZU");
    writer.WriteValue("IDYEAR", std::to_string(p.IdYear));
    writer.OpenTag("SETTINGS");
    writer.OpenTag("EMPLOYEE");
    writer.WriteValue("IDEMPLOYEE", e.IdEmployee);
    writer.WriteValue("NAME", e.Name);
    writer.WriteValue("SURNAME", e.Surname);
    writer.WriteValue("PWD", e.Pwd);
    writer.WriteValue("LASTYEARDAYS", std::to_string(e.LastYearDays));
    writer.WriteValue("THISYEARDAYS", std::to_string(e.ThisYearDays));
    writer.CloseTag("EMPLOYEE");
    // The counter wraps at 32 bits.
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.Checksum) + 1u);
    writer.WriteValue("CHECKSUM", std::to_string(next));
    WriteDays(writer, "FREEDAYS", p.FreeDays);
    writer.WriteValue("COMMENT", p.Comment);
    writer.WriteValue("CHECKRANGE", p.CheckRange ? "1" : "0");
    writer.CloseTag("SETTINGS");
    WriteDays(writer, "SELECTEDDAYS", e.SelectedDays);
    WriteDays(writer, "UNCHANGEABLEDAYS", e.UnchangeableDays);
    writer.CloseTag("RIZURAREDUDAZU");
    return writer.GetText();
}

bool TWorkingWithSingleXML::SavePlan()
{
    const std::string& fileName = PlanData.FileName;
    struct stat st {};
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        Inform(ErrorCaption, "Niepoprawna ścieżka zapisu planu. Sprawdź dostępność ścieżki: " + fileName);
        return false;
    }

    switch (Tools->ReplaceFileContent(EncryptText(BuildDocument(), PlanKey), fileName)) {
    case TReplaceResult::Replaced:
        return true;
    case TReplaceResult::CannotReplace:
        Inform(ErrorCaption,
               "Brak dostępu do pliku. Plik lub katalog jest niedostępny lub zablokowany przez inny "
               "program / użytkownika. Sprawdź dostępność ścieżki: " + fileName);
        return false;
    case TReplaceResult::CannotWrite:
        break;
    }
    Inform(ErrorCaption,
           "Zapis do pliku nie powiódł się. Katalog jest niedostępny lub zablokowany przez inny program "
           "/ użytkownika. Sprawdź dostępność ścieżki: " + fileName);
    return false;
}
