// What a safety copy holds, what it is called beside the plan, and when it
// is the copy of the plan at hand: the same on every system.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "uSafetyCopy.h"

namespace {

constexpr std::string_view Magic = "WAKANTO-SAFETY-COPY\n";

}  // namespace

std::string SafetyCopy::BesideName(const std::string& planName)
{
    return "." + planName + ".wakanto-copy";
}

// A hash keeps the name short; the plan's own name says whose it is.
std::string SafetyCopy::StateNameIn(const std::string& folderPath, const std::string& planName)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : folderPath + planName) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(hex) + "-" + planName.substr(0, 200);
}

std::string SafetyCopy::Compose(const std::string& before, const std::string& after)
{
    return std::string(Magic) + std::to_string(before.size()) + "\n" + before + after;
}

bool SafetyCopy::Parse(const std::string& content, std::string& before, std::string& after)
{
    if (!content.starts_with(Magic)) return false;
    const std::size_t end = content.find('\n', Magic.size());
    if (end == std::string::npos) return false;
    std::size_t size = 0;
    const char* first = content.data() + Magic.size();
    const auto [ptr, error] = std::from_chars(first, content.data() + end, size);
    if (error != std::errc() || ptr != content.data() + end || size > content.size() - end - 1) return false;
    before = content.substr(end + 1, size);
    after = content.substr(end + 1 + size);
    return true;
}

bool SafetyCopy::LeftBy(const std::string& now, const std::string& before, const std::string& after)
{
    if (now == after) return true;  // written, and cut to length
    // Written past the old end: all there is is the start of the new plan.
    if (now.size() > before.size()) return now.size() <= after.size() && after.compare(0, now.size(), now) == 0;
    if (now.size() != before.size()) return false;
    // The new plan up to some point, the old one from there on.
    std::size_t newUpTo = 0;
    while (newUpTo < now.size() && newUpTo < after.size() && now[newUpTo] == after[newUpTo]) ++newUpTo;
    std::size_t oldFrom = now.size();
    while (oldFrom > 0 && now[oldFrom - 1] == before[oldFrom - 1]) --oldFrom;
    return oldFrom <= newUpTo;
}

bool TKWTools::FindSafetyCopy(const TPlanFileHandle& handle, const std::string& bytes, std::string& before,
                              std::string& after, std::int64_t& copyTime)
{
    const auto take = [&](int folderFd, const std::string& name) {
        std::string content, old, next;
        std::int64_t time = 0;
        if (!SafetyCopy::Read(folderFd, name, content, time) || !SafetyCopy::Parse(content, old, next) ||
            !SafetyCopy::LeftBy(bytes, old, next))
            return false;
        before = std::move(old);
        after = std::move(next);
        copyTime = time;
        return true;
    };
    if (handle.FolderFd >= 0 && take(handle.FolderFd, SafetyCopy::BesideName(handle.Name))) return true;
    TFileDescriptor state;
    std::string path;
    return SafetyCopy::OpenStateFolder(false, state, path) && take(state.Get(), SafetyCopy::StateName(handle));
}
