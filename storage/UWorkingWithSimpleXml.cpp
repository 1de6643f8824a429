/*
 * Moves a plan between its file and the document in memory, and tells the user what went wrong.
 * LoadPlan has File read the plan and pass its text to the Parser callback, which fills PlanData
 * and EmployeeData in place; a sealed plan waits until OpenSealedPlan brings its secret. Saving
 * goes the other way: BuildDocument writes the fields out, File stores the text, and Report words
 * a failure. PlanData.FileName links the steps, so it must be set before OpenSealedPlan or
 * SavePlan can do their work.
 */
#include "UWorkingWithSimpleXml.h"

#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <cerrno>

#include "uCp1250.h"
#include "uSimpleXMLParser.h"

namespace {

const std::string ErrorCaption = "Błąd";

// "DD.MM.RRRR GG:MM", in local time.
std::string LocalTimeText(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local {};
    char text[32] = "";
    // Where the time cannot be converted, text stays empty and the question shows no date.
    if (::localtime_r(&time, &local) != nullptr) std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

void InformOnStderr(const std::string& caption, const std::string& text)
{
    std::cerr << caption << ": " << text << '\n';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit has accepted. Setting bit 0x20 makes a capital small: 'B'
// (0x42) becomes 'b' (0x62), which gives 1 + 10 = 11.
int HexValue(char c)
{
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Adds to the list without emptying it, so ParsePlan clears each list first. The first DAY that
// cannot be read ends the list without an error.
void ReadDays(TSimpleXMLParser& section, TStringList& list)
{
    std::string day;
    while (section.ReadValue("DAY", day)) list.push_back(day);
}

// An empty list still gets its section: ParsePlan refuses a document without FREEDAYS.
void WriteDays(TSimpleXMLParser& writer, const char* sectionName, const TStringList& list)
{
    writer.OpenTag(sectionName);
    for (const std::string& day : list) writer.WriteValue("DAY", day);
    writer.CloseTag(sectionName);
}

}  // namespace

// Converts the whole text or nothing: on false, value keeps what it had, which is how ParsePlan's
// zeros survive a bad number. Leading spaces are skipped, trailing ones refused.
bool TryStrToInt(const std::string& text, std::int32_t& value)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;

    if (text[i] == '$') {
        // Eight digits fill 32 bits, and the result is taken as signed: $1F gives 31, $FFFFFFFF
        // gives -1.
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
        // One above the maximum is let through, as -2147483648 needs it before the sign is
        // applied; without a minus the same digits fail after the loop. Stopping here also keeps a
        // long row of digits from overflowing v.
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// A new document works without a user interface: messages go to stderr and each question is
// answered yes, so a program that wants its user asked about a safety copy must set Ask.
TWorkingWithSingleXML::TWorkingWithSingleXML()
    : Tools(std::make_unique<TKWTools>()), Inform(InformOnStderr),
      Ask([](const std::string&, const std::string&) { return true; })
{
}

// Fills the document in place, in the order BuildDocument writes the tags. After a failed read the
// single values that follow are skipped. A false return undoes nothing, so the document is then
// not to be used.
bool TWorkingWithSingleXML::ParsePlan(const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;

    bool result = true;
    TSimpleXMLParser reader;
    reader.SetText(text);

    auto& p = PlanData;
    auto& e = EmployeeData;
    // Cleared first, so that an earlier plan does not show through where a number does not convert
    // or reading stops early.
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
                                std::pair{"SURNAME", &e.Surname}}) {
        if (result) result = reader.ReadValue(name, *member);
    }
    if (result) {
        result = reader.ReadValue("PWD", value);
        e.Pwd = value;
        // The same string is used again for the numbers below; wiping it now keeps the password
        // from lingering there.
        WipeText(value);
    }

    // The first number that does not convert ends the whole group.
    for (auto [name, member] : {std::pair{"LASTYEARDAYS", &e.LastYearDays},
                                std::pair{"THISYEARDAYS", &e.ThisYearDays},
                                std::pair{"CHECKSUM", &e.Checksum}}) {
        if (!result) break;
        result = reader.ReadValue(name, value);
        // A bad number does not make result false: THISYEARDAYS of "x" keeps LASTYEARDAYS, leaves
        // both other numbers at 0, and parsing goes on.
        if (!TryStrToInt(value, *member)) break;
    }

    p.FreeDays.clear();
    std::unique_ptr<TSimpleXMLParser> section;
    // This section must be there; the other two day sections may be missing and then give empty
    // lists.
    if (!reader.ReadSection("FREEDAYS", section)) return false;
    ReadDays(*section, p.FreeDays);

    if (result) result = reader.ReadValue("COMMENT", p.Comment);
    p.CheckRange = false;
    if (result) {
        result = reader.ReadValue("CHECKRANGE", value);
        // Only "1" turns the check on. Another value turns it off, while a tag that cannot be read
        // also fails the parse.
        p.CheckRange = result && value == "1";
    }

    e.SelectedDays.clear();
    if (reader.ReadSection("SELECTEDDAYS", section)) ReadDays(*section, e.SelectedDays);
    e.UnchangeableDays.clear();
    if (reader.ReadSection("UNCHANGEABLEDAYS", section)) ReadDays(*section, e.UnchangeableDays);

    return result;
}

// Makes the callback through which File fills this document: the parse is its side effect, the
// plan's counter its answer, or none where the text is refused. It holds this, so it must not be
// run after the document is gone. The counter goes out unsigned: a Checksum of -1 becomes
// 4294967295.
TParsePlan TWorkingWithSingleXML::Parser()
{
    return [this](const std::string& document) -> std::optional<std::uint32_t> {
        if (!ParsePlan(document)) return std::nullopt;
        return static_cast<std::uint32_t>(EmployeeData.Checksum);
    };
}

TRestoreQuestion TWorkingWithSingleXML::RestoreQuestion(const std::string& fileName)
{
    // Asked with the copy parsed into this document.
    return [this, fileName](std::int64_t copyTime) {
        // MayRestore is optional and comes first, so that nobody is asked about a copy it has
        // already refused.
        if (MayRestore && !MayRestore(*this)) return false;
        const auto& e = EmployeeData;
        return Ask("Pytanie", "Poprzedni zapis planu " + fileName +
                                  " został przerwany i plik planu jest niepoprawny. Została po nim kopia planu "
                                  "sprzed tego zapisu: plan na rok " +
                                  std::to_string(PlanData.IdYear) + ", pracownik " +
                                  Cp1250ToUtf8Lossy(e.IdEmployee) + " (" + Cp1250ToUtf8Lossy(e.Name) + " " +
                                  Cp1250ToUtf8Lossy(e.Surname) + "), kopia z " + LocalTimeText(copyTime) +
                                  ". Przywrócić plan z tej kopii?");
    };
}

bool TWorkingWithSingleXML::LoadPlan(const std::string& fileName)
{
    // The two lock options are opposites: either this load asks for a lock, or it asks for a
    // locked plan to be refused.
    const TOpenOptions options{.ForWriting = true, .Lock = LockOnLoad, .RefuseLocked = !LockOnLoad};
    const TPlanLoad load = File.Load(*Tools, fileName, options, Parser(), RestoreQuestion(fileName));
    switch (load.Outcome) {
    case TLoadOutcome::FileError:
        Report(load.File, fileName, TFileStep::Load);
        return false;
    case TLoadOutcome::NeedsSecret:
        // Not a failure: File stays open and the name is noted for OpenSealedPlan, which finishes
        // the load.
        PlanData.FileName = fileName;
        break;
    default:
        if (!Loaded(load, fileName)) return false;
    }
    NoteHolder(fileName);
    return true;
}

void TWorkingWithSingleXML::NoteHolder(const std::string& fileName) const
{
    // Another program's own lock refused the plan already; any other lock
    // keeps this one from taking its own, so only the save's check is left.
    if (File.Handle.HeldBy == TPlanHolder::Reader)
        Inform("Informacja", "Plan " + fileName +
                                 " jest otwarty w innym programie. Zapis sprawdzi, czy nikt nie zmienił planu "
                                 "w tym czasie, i niczego nie nadpisze bez pytania.");
}

// Can be tried again after WrongSecret: that answer skips Loaded, which would show an error and
// close File. The other failures do go through Loaded, so by the time their status returns the
// user has been told and File is closed.
TEnvelopeStatus TWorkingWithSingleXML::OpenSealedPlan(const TEnvelopeSecret& secret)
{
    const TPlanLoad load = File.Unseal(*Tools, secret, Parser(), RestoreQuestion(PlanData.FileName));
    switch (load.Outcome) {
    case TLoadOutcome::Ok:
    case TLoadOutcome::FromSafetyCopy:
        Loaded(load, PlanData.FileName);
        return TEnvelopeStatus::Ok;
    case TLoadOutcome::WrongSecret:
    case TLoadOutcome::NeedsSecret:  // nothing given opens nothing: a sealed plan always has a password
        return TEnvelopeStatus::WrongSecret;
    case TLoadOutcome::Unsupported:
        Loaded(load, PlanData.FileName);
        return TEnvelopeStatus::Unsupported;
    default:
        Loaded(load, PlanData.FileName);
        return TEnvelopeStatus::Damaged;
    }
}

// Turns a load's outcome into a message and a yes or no. Each refusal also closes File, and
// FileName is set here only on the way to true.
bool TWorkingWithSingleXML::Loaded(const TPlanLoad& load, const std::string& fileName)
{
    const auto refuse = [&](const std::string& text) {
        Inform(ErrorCaption, text);
        File.Close();
        return false;
    };
    switch (load.Outcome) {
    case TLoadOutcome::Unsupported:
        return refuse("Plan " + fileName + " jest zapieczętowany, a ten program nie umie go otworzyć.");
    case TLoadOutcome::NeedsSecret:
    case TLoadOutcome::WrongSecret:
    case TLoadOutcome::Damaged:
        return refuse("Plik planu " + fileName +
                      " jest uszkodzony albo został zmieniony przez kogoś, kto nie zna hasła. "
                      "Plan nie zostanie otwarty ani zapisany.");
    case TLoadOutcome::NotAPlan:
    case TLoadOutcome::FileError:
        return refuse("Pojawił się błąd podczas próby wczytywania planu. Plik planu jest niepoprawny lub "
                      "został uszkodzony.");
    case TLoadOutcome::FromSafetyCopy:
        Inform("Informacja", "Poprzedni zapis planu " + fileName +
                                 " został przerwany. Wczytano plan sprzed tego zapisu; zapisanie planu naprawi plik.");
        break;
    case TLoadOutcome::Ok:
        break;
    }
    PlanData.FileName = fileName;
    return true;
}

// Gives no restore question and shows no message itself: the caller must judge the outcome.
// FileName changes only when the load tests true.
TPlanLoad TWorkingWithSingleXML::LoadFile(const std::string& fileName, const TOpenOptions& options)
{
    TPlanLoad load = File.Load(*Tools, fileName, options, Parser());
    if (load) PlanData.FileName = fileName;
    return load;
}

TPlanLoad TWorkingWithSingleXML::UnsealFile(const TEnvelopeSecret& secret)
{
    return File.Unseal(*Tools, secret, Parser());
}

TFileResult TWorkingWithSingleXML::SaveDocument(const std::string& document, TSaveMode mode)
{
    return File.Save(*Tools, document, mode);
}

// Report is silent on success, so it is called either way. A failure is worded as one of reading,
// since nothing was being saved.
bool TWorkingWithSingleXML::LockPlan()
{
    const TFileResult locked = File.Lock(*Tools);
    Report(locked, PlanData.FileName, TFileStep::Load);
    return static_cast<bool>(locked);
}

// Added as unsigned, where wrapping is well defined: 2147483647 becomes -2147483648, and -1
// becomes 0. The Checksum in memory stays as it was.
std::int32_t TWorkingWithSingleXML::SavedCounter() const
{
    // The counter wraps at 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(EmployeeData.Checksum) + 1u);
}

// The text contains Pwd, so the caller must wipe it after use, as SavePlan does. ParsePlan expects
// these tags, so a change to one here needs the same change there.
std::string TWorkingWithSingleXML::BuildDocument() const
{
    const auto& p = PlanData;
    const auto& e = EmployeeData;
    TSimpleXMLParser writer;
    writer.Clear();
    // Room for the whole document at once: a text that grows leaves copies
    // of its first part, the password among it, in memory it gives back.
    std::size_t room = 1024 + 2 * (e.IdEmployee.size() + e.Name.size() + e.Surname.size() + e.Pwd.size() +
                                   p.Comment.size());
    // Each day counts twice its length plus 16: one of ten characters adds 36.
    for (const TStringList* days : {&p.FreeDays, &e.SelectedDays, &e.UnchangeableDays})
        for (const std::string& day : *days) room += 2 * day.size() + 16;
    writer.Text.reserve(room);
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
    writer.WriteValue("CHECKSUM", std::to_string(SavedCounter()));
    WriteDays(writer, "FREEDAYS", p.FreeDays);
    writer.WriteValue("COMMENT", p.Comment);
    writer.WriteValue("CHECKRANGE", p.CheckRange ? "1" : "0");
    writer.CloseTag("SETTINGS");
    WriteDays(writer, "SELECTEDDAYS", e.SelectedDays);
    WriteDays(writer, "UNCHANGEABLEDAYS", e.UnchangeableDays);
    writer.CloseTag("RIZURAREDUDAZU");
    // Moved, since a copy would leave a second text with the password behind in the writer.
    return std::move(writer.Text);
}

// Does nothing on success, so callers pass on each result untested. The step picks the wording, as
// the same status needs another text for a load than for a save, and a status without its own case
// gets a general one.
void TWorkingWithSingleXML::Report(const TFileResult& result, const std::string& fileName, TFileStep step) const
{
    if (result) return;
    const std::string locked =
        "Plan " + fileName + " jest już otwarty w innym programie Wakanto. Zamknij go tam i spróbuj ponownie.";
    if (step == TFileStep::Load) {
        const std::string cannotRead = "Nie powiodła się próba odczytu pliku " + fileName + ". ";
        switch (result.Status) {
        case TFileStatus::Locked:
            Inform(ErrorCaption, locked);
            return;
        case TFileStatus::UnsafeLink:
            Inform(ErrorCaption, cannotRead + "Dowiązanie symboliczne " + result.Detail +
                                     " należy do innego użytkownika, więc program nie przejdzie przez nie.");
            return;
        case TFileStatus::TooLarge:
            Inform(ErrorCaption, cannotRead + "Plik jest za duży, by mógł być planem (ponad " +
                                     std::to_string(MaxPlanSize / (1024 * 1024)) + " MB).");
            return;
        default:
            Inform(ErrorCaption, cannotRead + "Plik jest niedostępny lub zablokowany.");
            return;
        }
    }
    const std::string checkPath = "Sprawdź dostępność ścieżki: " + fileName;
    switch (result.Status) {
    // The next three texts tell apart a plan whose content has changed, another file in its place,
    // and a symbolic link in its place.
    case TFileStatus::Changed:
        Inform(ErrorCaption, "Plan " + fileName +
                                 " został zmieniony przez inny program lub użytkownika, odkąd go wczytano. Zapis "
                                 "usunąłby tamte zmiany.");
        return;
    case TFileStatus::Replaced:
        Inform(ErrorCaption, "W miejscu planu " + fileName +
                                 " jest teraz inny plik, podłożony przez inny program lub użytkownika. Zapis usunąłby ten "
                                 "plik.");
        return;
    case TFileStatus::Link:
        Inform(ErrorCaption, "W miejscu planu " + fileName +
                                 " jest teraz dowiązanie symboliczne, podłożone przez inny program lub użytkownika. "
                                 "Plan nie zostanie zapisany przez to dowiązanie.");
        return;
    case TFileStatus::Gone:
    case TFileStatus::NotFound:
        Inform(ErrorCaption, "Niepoprawna ścieżka zapisu planu. " + checkPath);
        return;
    case TFileStatus::Locked:
        Inform(ErrorCaption, locked);
        return;
    case TFileStatus::UnsafeLink:
        Inform(ErrorCaption, "Dowiązanie symboliczne " + result.Detail +
                                 " należy do innego użytkownika, więc program nie zapisze przez nie planu. " + checkPath);
        return;
    case TFileStatus::CannotCopy:
        Inform(ErrorCaption, "Nie udało się zapisać kopii bezpieczeństwa planu w katalogu " + result.Detail + " (" +
                                 std::strerror(result.Error) + "), więc plan nie został zmieniony. " + checkPath);
        return;
    case TFileStatus::CannotWrite:
        Inform(ErrorCaption,
               "Zapis do pliku nie powiódł się. Katalog jest niedostępny lub zablokowany przez inny program "
               "/ użytkownika. " + checkPath);
        return;
    default:
        Inform(ErrorCaption,
               "Brak dostępu do pliku. Plik lub katalog jest niedostępny lub zablokowany przez inny "
               "program / użytkownika. " + checkPath);
    }
}

TFileResult TWorkingWithSingleXML::SavePlan(TSaveMode mode)
{
    // This value stands when no file name is set: nothing is built or written, and Report says
    // that the path is wrong.
    TFileResult result{TFileStatus::NotFound, ENOENT, {}};
    if (!PlanData.FileName.empty()) {
        std::string document = BuildDocument();
        result = File.Save(*Tools, document, mode);
        // Wiped whether or not the save worked.
        WipeText(document);
    }
    Report(result, PlanData.FileName, TFileStep::Save);
    return result;
}

TFileResult TWorkingWithSingleXML::SavePlanAs(const std::string& fileName)
{
    std::string document = BuildDocument();
    const TFileResult result = File.SaveAs(*Tools, document, fileName);
    WipeText(document);
    Report(result, fileName, TFileStep::Save);
    // Only after a good save, so that a failed one leaves SavePlan aimed at the previous file.
    if (result) PlanData.FileName = fileName;
    return result;
}
