#pragma once
// The key pair of the people who hand plans out: the public key, given to
// `--recipient`, goes into every plan's recipient slot; the private key,
// given to `--key`, opens them all. Both files are one line of text:
//
//   wakanto-public-key-1 BASE64(public key)
//   wakanto-private-key-1 plain BASE64(private key)
//   wakanto-private-key-1 argon2id OPS MEMKIB BASE64(salt | nonce | private key enciphered)
//
// A passphrase protects the private key as the password protects a plan:
// Argon2id, then XChaCha20-Poly1305.

#include <string>
#include <string_view>

#include "uSealedPlan.h"
#include "uSecret.h"

struct TKeyPair {
    TPublicKey Public{};
    TSecretBytes Private;
};

// Nothing when libsodium cannot start.
bool MakeKeyPair(TKeyPair& pair);

std::string PublicKeyText(const TPublicKey& key);
bool ReadPublicKeyText(std::string_view text, TPublicKey& key);

// Without a passphrase the key is written as it is; the file is to be 0600.
std::string PrivateKeyText(const TSecretBytes& key, std::string_view passphrase, TSealCost cost = DefaultSealCost,
                           TRandomBytes random = {});

enum class TKeyRead { Ok, NeedsPassphrase, WrongPassphrase, NotAKey };
// Whether the text needs a passphrase, without one.
bool PrivateKeyNeedsPassphrase(std::string_view text);
TKeyRead ReadPrivateKeyText(std::string_view text, std::string_view passphrase, TSecretBytes& key);
