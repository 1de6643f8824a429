#pragma once
// The sealed plan envelope (versions 1 and 2). All numbers little-endian.
//
//   offset size
//   0      8    magic "\x89WKSEAL\n"
//   8      1    version, 1
//   9      1    flags: bit 0, a recipient slot follows the password slot
//   10     2    H, the header's length (everything before the body)
//   12     1    key derivation: 2, Argon2id v1.3 (crypto_pwhash_ALG_ARGON2ID13)
//   13     4    its opslimit
//   17     4    its memlimit, in KiB
//   21     16   its salt
//   37     24   password slot nonce
//   61     48   password slot: the file key, XChaCha20-Poly1305 under the key
//               derived from the password; associated data bytes 0..8 and 12..36
//   109    32   [recipient slot] the recipient's X25519 public key
//   141    80   [recipient slot] the file key in a sealed box (crypto_box_seal)
//   ...         fields: type (1), length (2), value; none in version 1; in
//               version 2 exactly one statement (type 1, below); others are
//               read past and authenticated with the rest
//   H-24   24   body nonce
//   H      ...  body: the plain document, XChaCha20-Poly1305 under the file
//               key, associated data the whole header (bytes 0..H-1)
//   [version 2] the last 64 bytes: the employee's Ed25519 signature of every
//               byte before them, made anew at each save
//
// The statement (version 2), made by the people who hand plans out when the
// plan is made, with their Ed25519 key:
//   id length (1), employee id (code page 1250), year (4, signed),
//   the employee's Ed25519 public key (32), the signer's public key (32),
//   the signer's signature (64) of StatementMessage().
// The employee's key pair comes from the seed that crypto_kdf derives from
// the password's Argon2id output (the same output that opens the password
// slot), so only who knows the password can sign the body.
//
// The file key and every nonce are new at each save; the salt stays with the
// password, so that a save needs no second key derivation.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "uPlanEnvelope.h"
#include "uSecret.h"

using TPublicKey = std::array<unsigned char, 32>;
// An Ed25519 public key: the employee's, or that of the people who hand
// plans out (whose X25519 recipient key is converted from it).
using TSignKey = std::array<unsigned char, 32>;
using TSignature = std::array<unsigned char, 64>;

// What the people who hand plans out vouch for: this employee, this year,
// and the key only the plan's password gives.
struct TPlanStatement {
    std::string IdEmployee;
    std::int32_t Year = 0;
    TSignKey Employee{};
    TSignKey Signer{};
    TSignature Signature{};
};
// The bytes the signer signs.
std::string StatementMessage(const TPlanStatement& statement);

// What a plan made with the key of the people who hand plans out is to say.
struct TStatementRequest {
    std::string IdEmployee;
    std::int32_t Year = 0;
    const TSecretBytes* SignerSecret = nullptr;  // Ed25519 secret key, 64 bytes
};

// What the key derivation costs; stored in each header.
struct TSealCost {
    std::uint32_t OpsLimit;
    std::uint32_t MemLimitKiB;
};
// Chosen with bench/seal (the README gives the figures).
inline constexpr TSealCost DefaultSealCost{3, 64 * 1024};
// The least that libsodium takes: for tests only, never for a plan.
inline constexpr TSealCost LeastSealCost{1, 8};
// What a header may ask of the reader at most; more is a damaged file.
inline constexpr TSealCost MostSealCost{16, 256 * 1024};

// Where the salt, the file key, the nonces and the recipient slot's one-time
// key come from: randombytes_buf, or fixed bytes in the known-answer tests.
using TRandomBytes = std::function<void(unsigned char* buffer, std::size_t size)>;

// The header's parts, read without any secret.
struct TSealedHeader {
    std::uint8_t Version = 0;
    std::uint8_t Flags = 0;
    std::size_t Length = 0;  // H
    TSealCost Cost{};
    std::string_view Salt, SlotNonce, PasswordSlot;
    bool HasRecipient = false;
    std::string_view RecipientKey, RecipientSlot;
    std::string_view Fields, BodyNonce, Body;
    // Version 2: the statement as it stands, and the employee's signature.
    std::optional<TPlanStatement> Statement;
    std::string_view Signed, EmployeeSignature;
};

// The structure alone: the magic, a version this program reads, a cost within
// MostSealCost, lengths that add up. False for anything else.
bool ReadSealedHeader(std::string_view bytes, TSealedHeader& header);

class TSealedEnvelope final : public TPlanEnvelope {
public:
    TSealedEnvelope() = default;

    // An envelope for a plan that is to be sealed: its password, and the
    // public key of the people who hand plans out when there is one. Runs
    // the key derivation once. Nothing when libsodium cannot start or the
    // derivation has no memory.
    // With `statement` the plan is vouched for (version 2): its statement is
    // signed now, and every save signs the body with the employee's key.
    static std::unique_ptr<TSealedEnvelope> ForPassword(std::string_view password,
                                                        const std::optional<TPublicKey>& recipient,
                                                        TSealCost cost = DefaultSealCost, TRandomBytes random = {},
                                                        const TStatementRequest* statement = nullptr);

    bool IsSealed() const override { return true; }
    TEnvelopeStatus Open(std::string_view bytes, const TEnvelopeSecret& secret, std::string& document) override;
    bool Close(const std::string& document, std::string& bytes) override;

    bool HasRecipient() const { return recipient_.has_value(); }
    // The statement of the plan last opened or made; none in version 1.
    const std::optional<TPlanStatement>& Statement() const { return statement_; }
    // The employee's Ed25519 secret key (64 bytes) when the password opened
    // a vouched plan; empty otherwise. For what is sealed to him alone.
    const TSecretBytes& EmployeeSecret() const { return employeeKey_; }

private:
    void Random(unsigned char* buffer, std::size_t size) const;

    TSealCost cost_{};
    std::array<unsigned char, 16> salt_{};
    std::optional<TPublicKey> recipient_;
    // Opened with the password: the key it derives, and a new file key at
    // every save.
    TSecretBytes passwordKey_;
    // Opened with the private key alone: the file key and the password slot
    // as they were, kept, since the password that made them is not known.
    TSecretBytes fileKey_;
    std::string keptSlot_;  // nonce and slot
    // Version 2: the statement, kept as it is, and the employee's Ed25519
    // secret key when the password opened the plan (a plan opened with the
    // private key alone cannot be signed, so it is not closed again).
    std::optional<TPlanStatement> statement_;
    std::string statementField_;
    TSecretBytes employeeKey_;
    TRandomBytes random_;
};

// crypto_box_seal of `size` bytes into `box` (crypto_box_SEALBYTES more), its
// one-time key pair from the 32-byte `seed`: the same sealed box, opened with
// crypto_box_seal_open, that known-answer data can fix.
bool SealBoxFromSeed(unsigned char* box, const unsigned char* message, std::size_t size, const TPublicKey& recipient,
                     const unsigned char* seed);

// Whether the statement was signed by `signer` (Ed25519).
bool StatementSignedBy(const TPlanStatement& statement, const TSignKey& signer);

// Makes the program and the tool open sealed plans (TOpenedPlan's sealed
// envelopes come from here). Starts libsodium; false when it cannot.
bool InstallSealedPlans();
