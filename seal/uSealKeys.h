#pragma once
// The key pair of the people who hand plans out: the public key, given to
// `--recipient`, goes into every plan's recipient slot; the private key,
// given to `--key`, opens them all and signs the statement of the plans it
// makes. Both files are one line of text:
//
//   wakanto-public-key-2 BASE64(Ed25519 public key)
//   wakanto-private-key-2 plain BASE64(Ed25519 seed)
//   wakanto-private-key-2 argon2id OPS MEMKIB BASE64(salt | nonce | seed enciphered)
//
// A byte order mark, CRLF line ends and blank lines around the line are
// passed over when reading; a second line that is not blank makes the text
// no key.
//
// The recipient slot takes the X25519 keys that libsodium converts from
// these. Files with "-1" hold X25519 keys as they are (made before plans
// were signed): they still open plans, but vouch for none, and none is made
// any more.
//
// A passphrase protects the private key as the password protects a plan:
// Argon2id, then XChaCha20-Poly1305.

#include <string>
#include <string_view>

#include "uSealedPlan.h"
#include "uSecret.h"

// Nothing but a byte order mark and blanks.
bool KeyTextIsBlank(std::string_view text);

struct TKeyPair {
    TPublicKey Public{};
    TSecretBytes Private;
};

// A signing pair: the Ed25519 public key and its 64-byte secret key.
struct TSignerKeyPair {
    TSignKey Public{};
    TSecretBytes Secret;
};
bool MakeSignerKeyPair(TSignerKeyPair& pair);
bool SignerKeyPairFromSeed(const unsigned char* seed, TSignerKeyPair& pair);
std::string SignerPublicKeyText(const TSignKey& key);
// The key files of the signing pair ("-2"), the seed alone in the private one.
std::string SignerPrivateKeyText(const TSignerKeyPair& pair, std::string_view passphrase,
                                 TSealCost cost = DefaultSealCost, TRandomBytes random = {});
// A "-2" public key file only.
bool ReadSignerPublicKeyText(std::string_view text, TSignKey& key);

// Nothing when libsodium cannot start.
bool MakeKeyPair(TKeyPair& pair);

// Either kind; the recipient's X25519 key.
bool ReadPublicKeyText(std::string_view text, TPublicKey& key);

enum class TKeyRead { Ok, NeedsPassphrase, WrongPassphrase, NotAKey };
// Whether the text needs a passphrase, without one.
bool PrivateKeyNeedsPassphrase(std::string_view text);
// `key` the X25519 secret key of the recipient slot; for a "-2" file,
// `signer` (when given) gets the signing pair too, else it stays empty.
TKeyRead ReadPrivateKeyText(std::string_view text, std::string_view passphrase, TSecretBytes& key,
                            TSignerKeyPair* signer = nullptr);
