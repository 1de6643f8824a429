#include "uCounterLedger.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "uFileSteps.h"
#include "uPlainFile.h"
#include "uSafetyCopy.h"

using namespace FileSteps;

namespace {

constexpr std::string_view FirstLine = "wakanto-counters-1\n";
constexpr std::size_t SignerBytes = 32;
constexpr std::size_t MaxIdBytes = 255;
const std::string OwnName = "counters";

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
    if (plan.Signer.size() != SignerBytes || plan.IdEmployee.size() > MaxIdBytes) return false;
    const auto [at, made] = highest_.emplace(plan, counter);
    if (made) return true;
    if (at->second >= counter) return false;
    at->second = counter;
    return true;
}

TLedgerRead TCounterLedger::Read(int folderFd, const std::string& name, int& error)
{
    highest_.clear();
    error = 0;
    const TFileDescriptor fd(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        error = errno;
        if (error == ENOENT) return TLedgerRead::Missing;
        return error == ELOOP ? TLedgerRead::Unsafe : TLedgerRead::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return error = errno, TLedgerRead::Unreadable;
    // Whoever else may write it could lower what it remembers.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) return TLedgerRead::Unsafe;
    if (st.st_size > MaxSize) return TLedgerRead::Damaged;
    std::string text;
    if (!ReadWhole(fd.Get(), st.st_size, text)) return error = errno, TLedgerRead::Unreadable;
    return Parse(text) ? TLedgerRead::Read : TLedgerRead::Damaged;
}

TLedgerRead TCounterLedger::ReadFile(const std::string& path, int& error)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const TFileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        error = errno;
        return TLedgerRead::Unreadable;
    }
    return Read(folderFd.Get(), slash == std::string::npos ? path : path.substr(slash + 1), error);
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
    path += "/" + OwnName;
    if (!opened) return opened.Status == TFileStatus::NotFound ? TLedgerRead::Missing : TLedgerRead::Unsafe;
    int error = 0;
    return ledger.Read(folder.Get(), OwnName, error);
}

TFileResult OwnCounters::Update(const std::function<bool(TCounterLedger&)>& change)
{
    TFileDescriptor folder;
    std::string path;
    if (TFileResult opened = SafetyCopy::OpenStateFolder(true, folder, path, ""); !opened) return opened;
    // Held until written: two runs at once must not undo each other's counters.
    const TFileDescriptor lock(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock || ::flock(lock.Get(), LOCK_EX) != 0) return Fail(TFileStatus::CannotOpen, errno, path);
    TCounterLedger ledger;
    int error = 0;
    const TLedgerRead read = ledger.Read(folder.Get(), OwnName, error);
    // What is not a record of the user's own is not taken; the new one is
    // renamed over it, never written through it.
    if (read == TLedgerRead::Unreadable) return Fail(TFileStatus::CannotOpen, error, path + "/" + OwnName);
    const bool anew = read == TLedgerRead::Damaged || read == TLedgerRead::Unsafe;
    if (!change(ledger) && !anew) return {};
    return ledger.Write(folder.Get(), OwnName);
}
