#include "uSealKeys.h"

#include <sodium.h>
#include <sstream>
#include <vector>

namespace {

constexpr std::string_view PublicTag = "wakanto-public-key-1";
constexpr std::string_view PrivateTag = "wakanto-private-key-1";
constexpr std::size_t KeyBytes = crypto_box_SECRETKEYBYTES;
constexpr std::size_t SaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

std::string Base64(const unsigned char* bytes, std::size_t size)
{
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // its terminating zero
    return text;
}

// Exactly `size` bytes into `out`, else false.
bool FromBase64(std::string_view text, unsigned char* out, std::size_t size)
{
    std::size_t length = 0;
    return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           length == size;
}

// The words of the one line, the line break at its end dropped.
std::vector<std::string_view> Words(std::string_view text)
{
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const auto space = text.find(' ');
        words.push_back(text.substr(0, space));
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return words;
}

bool Number(std::string_view word, std::uint32_t& value)
{
    if (word.empty() || word.size() > 9) return false;
    value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

bool Derive(TSecretBytes& key, std::string_view passphrase, const unsigned char* salt, TSealCost cost)
{
    key = TSecretBytes(crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    return crypto_pwhash(key.Data(), key.Size(), passphrase.data(), passphrase.size(), salt, cost.OpsLimit,
                         std::size_t{cost.MemLimitKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

bool MakeKeyPair(TKeyPair& pair)
{
    if (!StartSodium()) return false;
    KeepSecretsOutOfCoreDumps();
    pair.Private = TSecretBytes(KeyBytes);
    return crypto_box_keypair(pair.Public.data(), pair.Private.Data()) == 0;
}

std::string PublicKeyText(const TPublicKey& key)
{
    std::string text(PublicTag);
    text += ' ';
    text += Base64(key.data(), key.size());
    text += '\n';
    return text;
}

bool ReadPublicKeyText(std::string_view text, TPublicKey& key)
{
    if (!StartSodium()) return false;
    const auto words = Words(text);
    return words.size() == 2 && words[0] == PublicTag && FromBase64(words[1], key.data(), key.size());
}

std::string PrivateKeyText(const TSecretBytes& key, std::string_view passphrase, TSealCost cost, TRandomBytes random)
{
    std::string text(PrivateTag);
    if (passphrase.empty()) {
        text += " plain ";
        text += Base64(key.Data(), key.Size());
        text += '\n';
        return text;
    }
    const auto fill = [&](unsigned char* buffer, std::size_t size) {
        if (random) random(buffer, size);
        else randombytes_buf(buffer, size);
    };
    TSecretBytes blob(SaltBytes + NonceBytes + KeyBytes + TagBytes);
    unsigned char* salt = blob.Data();
    unsigned char* nonce = salt + SaltBytes;
    fill(salt, SaltBytes);
    fill(nonce, NonceBytes);
    TSecretBytes derived;
    if (!Derive(derived, passphrase, salt, cost)) return {};
    unsigned long long size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + NonceBytes, &size, key.Data(), key.Size(),
                                               reinterpret_cast<const unsigned char*>(PrivateTag.data()),
                                               PrivateTag.size(), nullptr, nonce, derived.Data());
    text += " argon2id " + std::to_string(cost.OpsLimit) + ' ' + std::to_string(cost.MemLimitKiB) + ' ';
    text += Base64(blob.Data(), blob.Size());
    text += '\n';
    return text;
}

bool PrivateKeyNeedsPassphrase(std::string_view text)
{
    const auto words = Words(text);
    return words.size() == 5 && words[0] == PrivateTag && words[1] == "argon2id";
}

TKeyRead ReadPrivateKeyText(std::string_view text, std::string_view passphrase, TSecretBytes& key)
{
    if (!StartSodium()) return TKeyRead::NotAKey;
    KeepSecretsOutOfCoreDumps();
    const auto words = Words(text);
    if (words.size() == 3 && words[0] == PrivateTag && words[1] == "plain") {
        key = TSecretBytes(KeyBytes);
        return FromBase64(words[2], key.Data(), KeyBytes) ? TKeyRead::Ok : TKeyRead::NotAKey;
    }
    if (!PrivateKeyNeedsPassphrase(text)) return TKeyRead::NotAKey;
    TSealCost cost{};
    if (!Number(words[2], cost.OpsLimit) || !Number(words[3], cost.MemLimitKiB) ||
        cost.OpsLimit < LeastSealCost.OpsLimit || cost.OpsLimit > MostSealCost.OpsLimit ||
        cost.MemLimitKiB < LeastSealCost.MemLimitKiB || cost.MemLimitKiB > MostSealCost.MemLimitKiB)
        return TKeyRead::NotAKey;
    TSecretBytes blob(SaltBytes + NonceBytes + KeyBytes + TagBytes);
    if (!FromBase64(words[4], blob.Data(), blob.Size())) return TKeyRead::NotAKey;
    if (passphrase.empty()) return TKeyRead::NeedsPassphrase;
    TSecretBytes derived;
    if (!Derive(derived, passphrase, blob.Data(), cost)) return TKeyRead::NotAKey;
    key = TSecretBytes(KeyBytes);
    unsigned long long size = 0;
    const unsigned char* nonce = blob.Data() + SaltBytes;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(key.Data(), &size, nullptr, nonce + NonceBytes,
                                                   KeyBytes + TagBytes,
                                                   reinterpret_cast<const unsigned char*>(PrivateTag.data()),
                                                   PrivateTag.size(), nonce, derived.Data()) != 0) {
        key = TSecretBytes();
        return TKeyRead::WrongPassphrase;
    }
    return TKeyRead::Ok;
}
