// The parts of TOwnFolder and TStaging that are the same on every system:
// the names made, and which leftovers of killed runs go.

#include <cerrno>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "OwnFolder.h"
#include "Staging.h"
#include "ToolError.h"
#include "Translate.h"
#include "commands/NewBatchCommand.h"

namespace {

// RandomName draws from this set and IsMadeName checks against it, so a character taken out would
// make existing leftovers unrecognisable.
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SuffixLength = 6;

void Warn(std::ostream& err, const std::string& what)
{
    err << "wakanto-plan: " << Format(_("warning: {1}"), {what}) << '\n';
}

}  // namespace

std::string TOwnFolder::RandomName(const std::string& prefix)
{
    std::random_device random;
    // The upper bound is inclusive. Letters has 62 characters and a terminating zero, so sizeof is
    // 63 and the last index is 61; a bound one higher could pick the zero.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string name = prefix;
    for (std::size_t i = 0; i < SuffixLength; ++i) name += Letters[pick(random)];
    return name;
}

// With the prefix ".trip.new-batch-" (16 characters), ".trip.new-batch-aB3xY9" passes at 22, while
// ".trip.new-batch-aB3-Y9" fails on its last '-'.
bool TOwnFolder::IsMadeName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + SuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of(Letters, prefix.size()) == std::string::npos;
}

std::string TOwnFolder::Join(const std::string& folder, const std::string& name)
{
#ifdef _WIN32
    // Either separator ends a folder; between, the one the user wrote.
    const bool slashes = folder.find('\\') == std::string::npos && folder.find('/') != std::string::npos;
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + (slashes ? '/' : '\\') + name;
#else
    // An empty folder gives the bare name, which stays relative instead of becoming "/name".
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + '/' + name;
#endif
}

TStaging::~TStaging()
{
    Abandon();
}

void TStaging::Fail(int error) const
{
    throw TToolError::Failure(Format(_("cannot make the folder {1}: {2}"), {dir_, std::strerror(error)}));
}

bool TStaging::LooksLikeBatchFile(const std::string& name)
{
    if (name == TNewBatchCommand::PasswordFileName) return true;
    if (name.empty()) return false;
    // Settles names with a leading dot: ".a.kwgu" is refused despite its ending.
    if (name.front() == '.') return name.find(".wakanto-save-") != std::string::npos;
    return name.size() > 5 && name.ends_with(".kwgu");
}

// Runs before Start makes its own folder, so that one is not in the list. Trouble with one
// leftover is only a warning, and the loop goes on.
void TStaging::RemoveLeftovers() const
{
    std::vector<std::string> names;
    if (!TOwnFolder::Names(parentFd_.Get(), names)) return;
    for (const std::string& name : names) {
        if (!TOwnFolder::IsMadeName(name, prefix_)) continue;
        std::string why;
        std::optional<TOwnFolder> leftover = TOwnFolder::Open(parentFd_.Get(), parent_, name, why);
        if (!leftover) {
            Warn(err_, why);
            continue;
        }
        // A run still at work holds its folder's lock.
        if (!leftover->Lock()) continue;
        if (!leftover->Remove(LooksLikeBatchFile, why)) Warn(err_, why);
    }
}

// Does nothing once Finish has reset staging_. A failed removal is warned of, not thrown, as this
// runs from the destructor.
void TStaging::Abandon()
{
    if (!staging_) return;
    std::string why;
    if (!staging_->Remove(LooksLikeBatchFile, why)) Warn(err_, why);
    staging_.reset();
}
