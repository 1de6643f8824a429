// Arbitrary bytes as a key file, given to every reader of key files and to
// the per-file check of the trusted-keys folders. Nothing may crash, and the
// readers must agree: a signing public key is a trusted key and a recipient,
// what reads as a key writes back to the same key, a byte order mark, CRLF
// and blank lines around the text change nothing, and a private key asks for
// its passphrase exactly when it says it needs one. The seeds are the key
// files of the known-answer data (seeds a0..bf and c0..df); the one behind a
// passphrase ("hasło<1") has the least cost, so that it is tried.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FirstKindKeys.h"
#include "uFuzzPlan.h"
#include "uSealKeys.h"
#include "uTrustedKeys.h"

namespace {

// What each reader makes of `text`, for comparing two texts.
struct TReadings {
    std::optional<TSignKey> Signer;
    std::optional<TPublicKey> Recipient;
    std::optional<TTrustedKeyProblem> Trusted;
    TKeyRead Private = TKeyRead::NotAKey;
    std::string PrivateKey;
    bool NeedsPassphrase = false;
    bool operator==(const TReadings&) const = default;
};

TReadings Read(std::string_view text)
{
    TReadings readings;
    TSignKey signer{};
    if (ReadSignerPublicKeyText(text, signer)) readings.Signer = signer;
    TPublicKey recipient{};
    if (ReadPublicKeyText(text, recipient)) readings.Recipient = recipient;
    TSignKey trusted{};
    readings.Trusted = TTrustedKeys::ReadKeyText(text, trusted);
    Require(readings.Trusted.has_value() == !readings.Signer && (readings.Trusted || trusted == signer),
            "the trusted-keys check takes exactly the signing public keys");
    readings.NeedsPassphrase = PrivateKeyNeedsPassphrase(text);
    TSecretBytes key;
    readings.Private = ReadPrivateKeyText(text, {}, key);
    if (readings.Private == TKeyRead::Ok) readings.PrivateKey = std::string(key.View());
    Require(readings.Private != TKeyRead::NeedsPassphrase || readings.NeedsPassphrase,
            "a private key asks for a passphrase only when it says it needs one");
    Require(readings.Private != TKeyRead::Ok || !readings.NeedsPassphrase,
            "a private key that needs a passphrase does not open without one");
    Require(!(readings.Recipient && readings.Private != TKeyRead::NotAKey), "no text is a public and a private key");
    return readings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192) return 0;  // the readers' callers stop at 4 KiB
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TReadings readings = Read(text);

    if (readings.Signer) {
        TSignKey again{};
        Require(ReadSignerPublicKeyText(SignerPublicKeyText(*readings.Signer), again) && again == *readings.Signer,
                "a signing public key writes back to itself");
    } else if (readings.Recipient) {
        TPublicKey again{};
        Require(ReadPublicKeyText(PublicKeyText(*readings.Recipient), again) && again == *readings.Recipient,
                "a public key writes back to itself");
    }
    // Only the least cost is cheap enough to try a passphrase on every run.
    if (readings.NeedsPassphrase && text.find(" argon2id 1 8 ") != std::string::npos) {
        TSecretBytes key;
        const TKeyRead read = ReadPrivateKeyText(text, "hasło<1", key);
        Require(read == TKeyRead::Ok || read == TKeyRead::WrongPassphrase || read == TKeyRead::NotAKey,
                "a passphrase given is never asked for");
    }

    // What an editor on another system adds around a key changes nothing.
    if (!text.starts_with("\xEF\xBB\xBF") && text.size() <= 4000)
        Require(Read("\xEF\xBB\xBF\r\n" + text + "\r\n\n") == readings,
                "a byte order mark, CRLF and blank lines change no reading");
    return 0;
}
