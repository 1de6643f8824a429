#pragma once
// Key files of the first kind ("-1": the X25519 keys as they are), made
// before plans were signed. The program reads them still but writes them no
// more; the tests write them here, apart from the library's reader:
//
//   wakanto-public-key-1 BASE64(X25519 public key)
//   wakanto-private-key-1 plain BASE64(X25519 secret key)
//   wakanto-private-key-1 argon2id OPS MEMKIB BASE64(salt | nonce | key enciphered)
//
// The enciphered key is XChaCha20-Poly1305 under an Argon2id key of the
// passphrase, with the tag as associated data. Needs wakanto_seal.

#include <sodium.h>

#include <string>
#include <string_view>

#include "uSealKeys.h"
#include "uSealedPlan.h"

namespace FirstKindKeys {

inline std::string Base64(const unsigned char* bytes, std::size_t size)
{
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // its terminating zero
    return text;
}

}  // namespace FirstKindKeys

inline std::string PublicKeyText(const TPublicKey& key)
{
    return "wakanto-public-key-1 " + FirstKindKeys::Base64(key.data(), key.size()) + "\n";
}

// "" where libsodium fails.
inline std::string PrivateKeyText(const TSecretBytes& key, std::string_view passphrase,
                                  TSealCost cost = DefaultSealCost)
{
    constexpr std::string_view tag = "wakanto-private-key-1";
    if (passphrase.empty()) return std::string(tag) + " plain " + FirstKindKeys::Base64(key.Data(), key.Size()) + "\n";
    if (sodium_init() < 0) return {};
    constexpr std::size_t SaltBytes = crypto_pwhash_SALTBYTES;
    constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::string blob(SaltBytes + NonceBytes + key.Size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* salt = reinterpret_cast<unsigned char*>(blob.data());
    unsigned char* nonce = salt + SaltBytes;
    randombytes_buf(salt, SaltBytes + NonceBytes);
    unsigned char derived[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    if (crypto_pwhash(derived, sizeof derived, passphrase.data(), passphrase.size(), salt, cost.OpsLimit,
                      std::size_t{cost.MemLimitKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + NonceBytes, nullptr, key.Data(), key.Size(),
                                               reinterpret_cast<const unsigned char*>(tag.data()), tag.size(),
                                               nullptr, nonce, derived);
    sodium_memzero(derived, sizeof derived);
    return std::string(tag) + " argon2id " + std::to_string(cost.OpsLimit) + ' ' + std::to_string(cost.MemLimitKiB) +
           ' ' + FirstKindKeys::Base64(salt, blob.size()) + "\n";
}
