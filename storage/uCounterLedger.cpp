/*
 * Keeps the highest counter of each plan in a sorted map and turns that map into text lines and
 * back. Parse splits the text, ParseLine decodes one line through FromHex and Number, and Raise
 * stores it, so repeated lines settle on the highest counter. Text writes the same form from the
 * map, and Write and WriteFile put that text into a file. OwnCounters::Read opens the state folder
 * first and then reads the record in it.
 */
#include "uCounterLedger.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "uPlainFile.h"
#include "uSafetyCopy.h"

namespace {

constexpr std::string_view FirstLine = "wakanto-counters-1\n";
constexpr std::size_t SignerBytes = 32;
constexpr std::size_t MaxIdBytes = 255;

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

bool FromHex(std::string_view text, std::string& bytes)
{
    if (text.size() % 2 != 0) return false;
    const auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// The whole text has to be one number in the 32-bit range: "12x" stops before the end and
// 2147483648 overflows, and both give false.
bool Number(std::string_view text, std::int32_t& value)
{
    if (text.empty() || text.front() == '+') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// One line, without its end: SIGNER YEAR COUNTER EMPLOYEE.
bool ParseLine(std::string_view line, TPlanIdentity& plan, std::int32_t& counter)
{
    std::string_view parts[4];
    // The first three parts end at a space; the fourth takes the rest of the line, so an empty
    // employee id still needs the space before it.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t space = i < 3 ? line.find(' ') : line.size();
        if (space == std::string_view::npos) return false;
        parts[i] = line.substr(0, space);
        line.remove_prefix(std::min(space + 1, line.size()));
    }
    return parts[0].size() == SignerBytes * 2 && FromHex(parts[0], plan.Signer) && Number(parts[1], plan.Year) &&
           Number(parts[2], counter) && parts[3].size() <= MaxIdBytes * 2 && FromHex(parts[3], plan.IdEmployee);
}

}  // namespace

bool TCounterLedger::Parse(std::string_view text)
{
    highest_.clear();
    if (!text.starts_with(FirstLine)) return false;
    text.remove_prefix(FirstLine.size());
    bool whole = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;  // cut short
        TPlanIdentity plan;
        std::int32_t counter = 0;
        // Raise's result is left unused: a second line with a lower counter is well formed and
        // does not make the text damaged.
        if (ParseLine(text.substr(0, end), plan, counter)) Raise(plan, counter);
        else whole = false;
        text.remove_prefix(end + 1);
    }
    return whole;
}

std::string TCounterLedger::Text() const
{
    std::string text(FirstLine);
    for (const auto& [plan, counter] : highest_)
        text += Hex(plan.Signer) + " " + std::to_string(plan.Year) + " " + std::to_string(counter) + " " +
                Hex(plan.IdEmployee) + "\n";
    return text;
}

std::optional<std::int32_t> TCounterLedger::Highest(const TPlanIdentity& plan) const
{
    const auto found = highest_.find(plan);
    if (found == highest_.end()) return std::nullopt;
    return found->second;
}

bool TCounterLedger::Raise(const TPlanIdentity& plan, std::int32_t counter)
{
    // Sizes that ParseLine would refuse are kept out, since a line written with them could not be
    // read back.
    if (plan.Signer.size() != SignerBytes || plan.IdEmployee.size() > MaxIdBytes) return false;
    // emplace leaves an existing entry as it is: with 7 stored, 5 or 7 changes nothing and 9
    // replaces it.
    const auto [at, made] = highest_.emplace(plan, counter);
    if (made) return true;
    if (at->second >= counter) return false;
    at->second = counter;
    return true;
}

TFileResult TCounterLedger::Write(int folderFd, const std::string& name) const
{
    return TKWTools().WriteFileIn(folderFd, name, Text(), {.Replace = true, .Mode = 0600});
}

TFileResult TCounterLedger::WriteFile(const std::string& path) const
{
    return WriteFileAtomically(path, Text(), {true, 0600});
}

TLedgerRead OwnCounters::Read(TCounterLedger& ledger, std::string& path)
{
    TFileDescriptor folder;
    const TFileResult opened = SafetyCopy::OpenStateFolder(false, folder, path, "");
    // Extended before the check, so path ends in the record's name when the folder did not open,
    // too.
    path += "/" + OwnCounters::Name;
    if (!opened) return opened.Status == TFileStatus::NotFound ? TLedgerRead::Missing : TLedgerRead::Unsafe;
    int error = 0;
    return ledger.Read(folder.Get(), OwnCounters::Name, error);
}
