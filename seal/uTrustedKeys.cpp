#include "uTrustedKeys.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "uSealKeys.h"

std::string TTrustedKeys::SystemFolder = "/etc/wakanto/trusted-keys";

std::vector<std::string> TTrustedKeys::Folders()
{
    std::vector<std::string> folders{SystemFolder};
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // The XDG rule: a relative XDG_CONFIG_HOME is to be ignored.
    if (config != nullptr && config[0] == '/') folders.push_back(std::string(config) + "/wakanto/trusted-keys");
    else if (home != nullptr && home[0] != '\0') folders.push_back(std::string(home) + "/.config/wakanto/trusted-keys");
    return folders;
}

std::vector<TSignKey> TTrustedKeys::Read()
{
    std::vector<TSignKey> keys;
    for (const std::string& folder : Folders()) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error) || it->file_size(error) > 4096 || error) continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::string text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
            TSignKey key{};
            if (ReadSignerPublicKeyText(text, key)) keys.push_back(key);
        }
    }
    return keys;
}

TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const std::vector<TSignKey>& keys)
{
    if (keys.empty()) return TTrust::NoTrustedKeys;
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(envelope);
    if (sealed == nullptr || !sealed->Statement()) return TTrust::NotVouched;
    const TPlanStatement& statement = *sealed->Statement();
    if (std::none_of(keys.begin(), keys.end(),
                     [&](const TSignKey& key) { return StatementSignedBy(statement, key); }))
        return TTrust::Untrusted;
    if (statement.IdEmployee != idEmployee || statement.Year != year) return TTrust::OtherEmployee;
    return TTrust::Vouched;
}
