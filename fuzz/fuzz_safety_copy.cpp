// The safety-copy reader on arbitrary bytes. A copy that parses is exactly
// what the composer writes for its two parts (its size written with leading
// zeros or not), and composing any two parts parses back to them. Whether a
// plan is what a save left is checked against a plain model of the write:
// `after` written over `before` from the start, then cut to its length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "uFuzzPlan.h"
#include "uSafetyCopy.h"

namespace {

constexpr std::string_view Magic = "WAKANTO-SAFETY-COPY\n";

// The file after the first `k` bytes of `after` went over `before`.
std::string WrittenUpTo(const std::string& before, const std::string& after, std::size_t k)
{
    return after.substr(0, k) + (k < before.size() ? before.substr(k) : "");
}

bool ModelLeftBy(const std::string& now, const std::string& before, const std::string& after)
{
    if (now == after) return true;
    for (std::size_t k = 0; k <= after.size(); ++k) {
        // Compared in place: WrittenUpTo(before, after, k) == now.
        if (now.size() != std::max(k, before.size())) continue;
        if (now.compare(0, k, after, 0, k) == 0 && (k >= before.size() || now.compare(k, now.npos, before, k) == 0))
            return true;
    }
    return false;
}

void CheckLeftBy(const std::string& before, const std::string& after, std::uint64_t choice)
{
    Require(SafetyCopy::LeftBy(before, before, after) && SafetyCopy::LeftBy(after, before, after),
            "the plan before and after the save are each what it leaves");
    for (const std::size_t k : {std::size_t{0}, after.size() / 2, static_cast<std::size_t>(choice % (after.size() + 1))})
        Require(SafetyCopy::LeftBy(WrittenUpTo(before, after, k), before, after), "a save cut short is one it left");
    // The model costs a comparison per byte written: small plans only.
    if (before.size() + after.size() > 2000) return;
    std::string now = WrittenUpTo(before, after, static_cast<std::size_t>(choice % (after.size() + 1)));
    if (!now.empty()) now[static_cast<std::size_t>(choice >> 16) % now.size()] ^= static_cast<char>(choice >> 40 | 1);
    for (const std::string& candidate : {now, now.substr(0, now.size() / 2), now + "x"})
        Require(SafetyCopy::LeftBy(candidate, before, after) == ModelLeftBy(candidate, before, after),
                "what a save left agrees with the model of the write");
}

void CheckComposed(const std::string& before, const std::string& after)
{
    std::string b, a;
    Require(SafetyCopy::Parse(SafetyCopy::Compose(before, after), b, a) && b == before && a == after,
            "a composed copy parses back to its parts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::uint64_t choice = std::hash<std::string>{}(content);
    std::string before, after;
    if (SafetyCopy::Parse(content, before, after)) {
        const std::size_t digits = content.find('\n', Magic.size()) - Magic.size();
        const std::string sizeText = content.substr(Magic.size(), digits);
        std::string canonical = sizeText;
        while (canonical.size() > 1 && canonical.front() == '0') canonical.erase(0, 1);
        Require(canonical == std::to_string(before.size()), "a copy's size field is the size of its first part");
        Require(content == std::string(Magic) + sizeText + "\n" + before + after &&
                    SafetyCopy::Compose(before, after) == std::string(Magic) + canonical + "\n" + before + after,
                "a copy that parses is what the composer writes for its parts");
    } else {
        // Any two parts: the input split where its hash says.
        const std::size_t cut = static_cast<std::size_t>(choice % (content.size() + 1));
        before = content.substr(0, cut);
        after = content.substr(cut);
    }
    CheckComposed(before, after);
    CheckLeftBy(before, after, choice);
    return 0;
}
