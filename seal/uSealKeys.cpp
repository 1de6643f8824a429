/*
 * Makes, writes and reads the one-line key files. Reading splits the line into words, takes the
 * kind from the first one and decodes or deciphers the last; writing builds the same words in the
 * same order. Signing keys are stored in their Ed25519 form and converted to X25519 when read for
 * a recipient slot, while the older kind is used as it stands. The functions that need libsodium
 * start it first, and the cost of the passphrase derivation travels in the text itself.
 */
#include "uSealKeys.h"

#include <algorithm>
#include <sodium.h>
#include <sstream>
#include <vector>

namespace {

// The tag is the first word of the line and, for an enciphered private key, also the cipher's
// associated data. Changing one makes the existing files of that kind unreadable.
constexpr std::string_view PublicTag = "wakanto-public-key-1";
constexpr std::string_view PrivateTag = "wakanto-private-key-1";
constexpr std::string_view SignerPublicTag = "wakanto-public-key-2";
constexpr std::string_view SignerPrivateTag = "wakanto-private-key-2";
constexpr std::size_t KeyBytes = crypto_box_SECRETKEYBYTES;
constexpr std::size_t SaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Both kinds of private key pass through the same code as KeyBytes bytes, so an Ed25519 seed must
// be as long as an X25519 secret key.
static_assert(crypto_sign_SEEDBYTES == KeyBytes);

std::string Base64(const unsigned char* bytes, std::size_t size)
{
    // The encoded length counts a terminating zero: 32 bytes give 45 here, and 44 characters are
    // left after the cut.
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // its terminating zero
    return text;
}

// Exactly `size` bytes into `out`, else false.
bool FromBase64(std::string_view text, unsigned char* out, std::size_t size)
{
    std::size_t length = 0;
    // No characters are ignored and no end pointer is asked for, so libsodium refuses text with
    // anything left over; the length check refuses text that is too short.
    return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           length == size;
}

// The words of the one line of a key file. Editors and copies by mail add
// a byte order mark, CRLF line ends and blank lines around it: they are
// dropped, so that the same key reads as the same key. A second line that
// is not blank makes the text no key at all.
constexpr std::string_view Blank = " \t\r\n";

std::string_view WithoutBom(std::string_view text)
{
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    return text;
}

std::vector<std::string_view> Words(std::string_view text)
{
    text = WithoutBom(text);
    const auto first = text.find_first_not_of(Blank);
    if (first == std::string_view::npos) return {};
    // The ends are trimmed first, so a line feed still found inside means a second line with
    // something on it.
    text = text.substr(first, text.find_last_not_of(Blank) - first + 1);
    if (text.find('\n') != std::string_view::npos) return {};
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const auto end = text.find_first_of(" \t\r");
        words.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end);
        text.remove_prefix(std::min(text.find_first_not_of(" \t\r"), text.size()));
    }
    return words;
}

bool Number(std::string_view word, std::uint32_t& value)
{
    // Nine digits at most: 999999999 fits in 32 bits, so the sum below cannot overflow.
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
    // Writing and reading both derive here, so the two must agree on salt and cost. False means
    // that Argon2id could not run, for instance for want of memory.
    key = TSecretBytes(crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    return crypto_pwhash(key.Data(), key.Size(), passphrase.data(), passphrase.size(), salt, cost.OpsLimit,
                         std::size_t{cost.MemLimitKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// 32 secret bytes under `tag`, plain or behind the passphrase.
std::string SecretText(std::string_view tag, const unsigned char* secret, std::string_view passphrase, TSealCost cost,
                       const TRandomBytes& random)
{
    std::string text(tag);
    if (passphrase.empty()) {
        text += " plain ";
        text += Base64(secret, KeyBytes);
        text += '\n';
        return text;
    }
    const auto fill = [&](unsigned char* buffer, std::size_t size) {
        if (random) random(buffer, size);
        else randombytes_buf(buffer, size);
    };
    // One buffer laid out as in the file: salt 16, nonce 24, then the enciphered key 32 with its
    // tag 16, 88 bytes in all. The pointers below step through it.
    TSecretBytes blob(SaltBytes + NonceBytes + KeyBytes + TagBytes);
    unsigned char* salt = blob.Data();
    unsigned char* nonce = salt + SaltBytes;
    fill(salt, SaltBytes);
    fill(nonce, NonceBytes);
    TSecretBytes derived;
    // An empty text is the sign of failure; a caller has to look for it before writing a file.
    if (!Derive(derived, passphrase, salt, cost)) return {};
    unsigned long long size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + NonceBytes, &size, secret, KeyBytes,
                                               reinterpret_cast<const unsigned char*>(tag.data()), tag.size(),
                                               nullptr, nonce, derived.Data());
    // The cost is written beside the blob, so a later change of the default cost leaves older
    // files readable.
    text += " argon2id " + std::to_string(cost.OpsLimit) + ' ' + std::to_string(cost.MemLimitKiB) + ' ';
    text += Base64(blob.Data(), blob.Size());
    text += '\n';
    return text;
}

}  // namespace

bool KeyTextIsBlank(std::string_view text)
{
    return WithoutBom(text).find_first_not_of(Blank) == std::string_view::npos;
}

bool MakeSignerKeyPair(TSignerKeyPair& pair)
{
    if (!StartSodium()) return false;
    // Switched on before the secret exists, not after.
    KeepSecretsOutOfCoreDumps();
    pair.Secret = TSecretBytes(crypto_sign_SECRETKEYBYTES);
    return crypto_sign_keypair(pair.Public.data(), pair.Secret.Data()) == 0;
}

// The seed must be crypto_sign_SEEDBYTES long. The same seed gives the same pair, which is why a
// key file can hold the seed alone.
bool SignerKeyPairFromSeed(const unsigned char* seed, TSignerKeyPair& pair)
{
    if (!StartSodium()) return false;
    pair.Secret = TSecretBytes(crypto_sign_SECRETKEYBYTES);
    return crypto_sign_seed_keypair(pair.Public.data(), pair.Secret.Data(), seed) == 0;
}

std::string SignerPublicKeyText(const TSignKey& key)
{
    std::string text(SignerPublicTag);
    text += ' ';
    text += Base64(key.data(), key.size());
    text += '\n';
    return text;
}

std::string SignerPrivateKeyText(const TSignerKeyPair& pair, std::string_view passphrase, TSealCost cost,
                                 TRandomBytes random)
{
    // The secret key is seed | public key: the seed alone is kept.
    return SecretText(SignerPrivateTag, pair.Secret.Data(), passphrase, cost, random);
}

bool ReadSignerPublicKeyText(std::string_view text, TSignKey& key)
{
    if (!StartSodium()) return false;
    const auto words = Words(text);
    // The output may be partly written when decoding fails, so the key counts only when true is
    // returned.
    return words.size() == 2 && words[0] == SignerPublicTag && FromBase64(words[1], key.data(), key.size());
}

bool MakeKeyPair(TKeyPair& pair)
{
    if (!StartSodium()) return false;
    KeepSecretsOutOfCoreDumps();
    pair.Private = TSecretBytes(KeyBytes);
    return crypto_box_keypair(pair.Public.data(), pair.Private.Data()) == 0;
}

bool ReadPublicKeyText(std::string_view text, TPublicKey& key)
{
    if (!StartSodium()) return false;
    TSignKey signer{};
    // The signing kind is tried first and converted for the recipient slot; the conversion itself
    // can fail, for bytes that are no valid Ed25519 point. Other texts fall through to the older
    // kind.
    if (ReadSignerPublicKeyText(text, signer)) return crypto_sign_ed25519_pk_to_curve25519(key.data(), signer.data()) == 0;
    const auto words = Words(text);
    return words.size() == 2 && words[0] == PublicTag && FromBase64(words[1], key.data(), key.size());
}

// Looks at the shape alone: tag, "argon2id", two numbers, blob. The numbers and the blob are
// checked when the key is read.
bool PrivateKeyNeedsPassphrase(std::string_view text)
{
    const auto words = Words(text);
    return words.size() == 5 && (words[0] == PrivateTag || words[0] == SignerPrivateTag) && words[1] == "argon2id";
}

TKeyRead ReadPrivateKeyText(std::string_view text, std::string_view passphrase, TSecretBytes& key,
                            TSignerKeyPair* signer)
{
    if (!StartSodium()) return TKeyRead::NotAKey;
    KeepSecretsOutOfCoreDumps();
    const auto words = Words(text);
    if (words.empty() || (words[0] != PrivateTag && words[0] != SignerPrivateTag)) return TKeyRead::NotAKey;
    const std::string_view tag = words[0];
    TSecretBytes secret(KeyBytes);
    if (words.size() == 3 && words[1] == "plain") {
        if (!FromBase64(words[2], secret.Data(), KeyBytes)) return TKeyRead::NotAKey;
    } else {
        if (!PrivateKeyNeedsPassphrase(text)) return TKeyRead::NotAKey;
        TSealCost cost{};
        // The cost comes from the file, so it is held to the limits before Argon2id allocates and
        // spends what it asks for.
        if (!Number(words[2], cost.OpsLimit) || !Number(words[3], cost.MemLimitKiB) ||
            cost.OpsLimit < LeastSealCost.OpsLimit || cost.OpsLimit > MostSealCost.OpsLimit ||
            cost.MemLimitKiB < LeastSealCost.MemLimitKiB || cost.MemLimitKiB > MostSealCost.MemLimitKiB)
            return TKeyRead::NotAKey;
        TSecretBytes blob(SaltBytes + NonceBytes + KeyBytes + TagBytes);
        if (!FromBase64(words[4], blob.Data(), blob.Size())) return TKeyRead::NotAKey;
        // Asked for only after the other words have proved well formed, so nobody is prompted over
        // a text that is no key.
        if (passphrase.empty()) return TKeyRead::NeedsPassphrase;
        TSecretBytes derived;
        if (!Derive(derived, passphrase, blob.Data(), cost)) return TKeyRead::NotAKey;
        unsigned long long size = 0;
        const unsigned char* nonce = blob.Data() + SaltBytes;
        // The cipher cannot tell a wrong passphrase from a changed blob or tag: either ends here
        // as WrongPassphrase.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(secret.Data(), &size, nullptr, nonce + NonceBytes,
                                                       KeyBytes + TagBytes,
                                                       reinterpret_cast<const unsigned char*>(tag.data()), tag.size(),
                                                       nonce, derived.Data()) != 0)
            return TKeyRead::WrongPassphrase;
    }
    if (tag == PrivateTag) {
        key = std::move(secret);
        // A pair left in the caller's object from an earlier read is cleared, since this kind of
        // key cannot sign.
        if (signer) *signer = TSignerKeyPair();
        return TKeyRead::Ok;
    }
    TSignerKeyPair pair;
    // The file holds the seed alone: the signing pair is rebuilt from it, and the X25519 key is
    // then converted from that pair's secret key.
    if (!SignerKeyPairFromSeed(secret.Data(), pair)) return TKeyRead::NotAKey;
    key = TSecretBytes(KeyBytes);
    crypto_sign_ed25519_sk_to_curve25519(key.Data(), pair.Secret.Data());
    if (signer) *signer = std::move(pair);
    return TKeyRead::Ok;
}
