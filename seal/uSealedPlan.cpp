/*
 * Reads, opens and writes sealed plans: a header with key slots, then the document enciphered
 * under a random file key. The file key lies in a slot behind the password and, if there is a
 * recipient, in a second one behind the recipient's public key. An envelope gets its keys from
 * ForPassword or a successful Open, and Close then writes the file from that state. A signed plan
 * also carries a statement, in which the signer vouches for the employee's key, and ends with a
 * signature over the rest by that key, which is derived from the password.
 */
#include "uSealedPlan.h"

#include <cstring>
#include <sodium.h>

#include "uLittleEndian.h"

namespace {

// A plan of this version has neither statement nor signature; SignedVersion must have both.
constexpr std::uint8_t Version = 1;
constexpr std::uint8_t SignedVersion = 2;
constexpr std::uint8_t StatementField = 1;
constexpr std::size_t SignatureBytes = crypto_sign_BYTES;
// What follows the employee's id in a statement: year 4, two public keys of 32 and the signature
// 64, together 132 bytes.
constexpr std::size_t StatementTail = 4 + 2 * crypto_sign_PUBLICKEYBYTES + SignatureBytes;
// crypto_kdf's context for the employee's signing seed.
constexpr char SigningContext[crypto_kdf_CONTEXTBYTES + 1] = "WKSIGN01";
constexpr std::uint8_t RecipientFlag = 1;
constexpr std::uint8_t Argon2id = crypto_pwhash_ALG_ARGON2ID13;
constexpr std::size_t KeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t SaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t SlotBytes = KeyBytes + TagBytes;
constexpr std::size_t BoxBytes = crypto_box_SEALBYTES + KeyBytes;
// Magic and version 9, flags 1, length 2, algorithm 1, the two costs 4 each, salt 16.
// ReadSealedHeader and Close use these offsets as plain numbers, so a change here has to be made
// there too.
constexpr std::size_t FixedBytes = 37;  // up to the password slot's nonce
// 37 + 24 + 48 = 109 bytes; a recipient adds 32 + 80 = 112 after them.
constexpr std::size_t PasswordPartBytes = FixedBytes + NonceBytes + SlotBytes;
constexpr std::size_t RecipientBytes = crypto_box_PUBLICKEYBYTES + BoxBytes;
constexpr std::size_t MostHeaderBytes = 4096;

// These sizes are part of the file layout. Should a library constant differ, the build stops
// instead of writing files that cannot be exchanged.
static_assert(KeyBytes == 32 && NonceBytes == 24 && SaltBytes == 16 && BoxBytes == 80);
static_assert(SignatureBytes == 64 && crypto_sign_PUBLICKEYBYTES == 32 && crypto_kdf_KEYBYTES == KeyBytes);

std::uint32_t ReadNumber(std::string_view bytes, std::size_t at, std::size_t size)
{
    return static_cast<std::uint32_t>(ReadLittleEndian(bytes, at, size));
}

void AddBytes(std::string& to, const unsigned char* bytes, std::size_t size)
{
    to.append(reinterpret_cast<const char*>(bytes), size);
}

// The password slot's associated data: what the derived key depends on,
// without the flags and length, so that the slot outlives a change of them.
std::string SlotData(std::string_view header)
{
    // Bytes 0 to 8 and 12 to 36 of the header, so the caller needs the whole fixed part in place.
    // The version is among them: a slot made for one version does not open under the other.
    std::string data(header.substr(0, 9));
    data += header.substr(12, FixedBytes - 12);
    return data;
}

bool DeriveKey(TSecretBytes& key, std::string_view password, const unsigned char* salt, TSealCost cost)
{
    key = TSecretBytes(KeyBytes);
    return crypto_pwhash(key.Data(), KeyBytes, password.data(), password.size(), salt, cost.OpsLimit,
                         std::size_t{cost.MemLimitKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// The employee's Ed25519 pair from the key the password derives: one
// Argon2id run serves the slot and the signature.
void EmployeeKeys(const TSecretBytes& passwordKey, TSignKey& publicKey, TSecretBytes& secretKey)
{
    TSecretBytes seed(crypto_sign_SEEDBYTES);
    // The subkey number and the context are fixed for good: with others the same password would
    // give another pair, and Open would find that it differs from the one in the statement.
    crypto_kdf_derive_from_key(seed.Data(), seed.Size(), 1, SigningContext, passwordKey.Data());
    secretKey = TSecretBytes(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(publicKey.data(), secretKey.Data(), seed.Data());
}

std::optional<TPlanStatement> ReadStatement(std::string_view value)
{
    if (value.empty()) return std::nullopt;
    const std::size_t idSize = static_cast<unsigned char>(value[0]);
    // The size must match exactly: an id of 5 bytes needs 1 + 5 + 132 = 138. A surplus byte is
    // refused as a missing one is.
    if (value.size() != 1 + idSize + StatementTail) return std::nullopt;
    TPlanStatement statement;
    statement.IdEmployee = std::string(value.substr(1, idSize));
    std::size_t at = 1 + idSize;
    statement.Year = static_cast<std::int32_t>(ReadNumber(value, at, 4));
    at += 4;
    std::memcpy(statement.Employee.data(), value.data() + at, 32);
    std::memcpy(statement.Signer.data(), value.data() + at + 32, 32);
    std::memcpy(statement.Signature.data(), value.data() + at + 64, SignatureBytes);
    return statement;
}

// The statement as a header field: type, length, value.
std::string StatementFieldBytes(const TPlanStatement& statement)
{
    // Written in the order ReadStatement takes it apart. The id's length has one byte, so the id
    // may have 255 bytes at most, which ForPassword checks.
    std::string value;
    value += static_cast<char>(statement.IdEmployee.size());
    value += statement.IdEmployee;
    AddLittleEndian(value, static_cast<std::uint32_t>(statement.Year), 4);
    AddBytes(value, statement.Employee.data(), statement.Employee.size());
    AddBytes(value, statement.Signer.data(), statement.Signer.size());
    AddBytes(value, statement.Signature.data(), statement.Signature.size());
    std::string field(1, static_cast<char>(StatementField));
    // With an id of 5 bytes the value has 138 bytes and the field 141, its type and length
    // included.
    AddLittleEndian(field, static_cast<std::uint32_t>(value.size()), 2);
    return field + value;
}

std::unique_ptr<TPlanEnvelope> MakeSealedEnvelope()
{
    return std::make_unique<TSealedEnvelope>();
}

}  // namespace

// Builds what crypto_box_seal would, but with the one-time key pair drawn from the given seed, so
// crypto_box_seal_open can open it. The box needs room for crypto_box_SEALBYTES more than the
// message, and each box needs a seed of its own.
bool SealBoxFromSeed(unsigned char* box, const unsigned char* message, std::size_t size, const TPublicKey& recipient,
                     const unsigned char* seed)
{
    unsigned char onePublic[crypto_box_PUBLICKEYBYTES];
    TSecretBytes oneSecret(crypto_box_SECRETKEYBYTES);
    crypto_box_seed_keypair(onePublic, oneSecret.Data(), seed);
    unsigned char nonce[crypto_box_NONCEBYTES];
    crypto_generichash_state state;
    // The nonce is the hash of the one-time public key and then the recipient's; the opening side
    // recomputes it in this order, so it is not stored.
    crypto_generichash_init(&state, nullptr, 0, sizeof nonce);
    crypto_generichash_update(&state, onePublic, sizeof onePublic);
    crypto_generichash_update(&state, recipient.data(), recipient.size());
    crypto_generichash_final(&state, nonce, sizeof nonce);
    std::memcpy(box, onePublic, sizeof onePublic);
    return crypto_box_easy(box + sizeof onePublic, message, size, nonce, recipient.data(), oneSecret.Data()) == 0;
}

std::string StatementMessage(const TPlanStatement& statement)
{
    // The leading text keeps this signature from passing for one over some other kind of message,
    // and the length before the id fixes where the id ends. Changing a byte of this layout voids
    // the statements already signed.
    std::string message("wakanto-statement-1");
    message += '\0';
    message += static_cast<char>(statement.IdEmployee.size());
    message += statement.IdEmployee;
    AddLittleEndian(message, static_cast<std::uint32_t>(statement.Year), 4);
    AddBytes(message, statement.Employee.data(), statement.Employee.size());
    return message;
}

// Verifies against the key the caller passes, not the one named in the statement: which signer to
// accept is the caller's decision.
bool StatementSignedBy(const TPlanStatement& statement, const TSignKey& signer)
{
    if (!StartSodium()) return false;
    const std::string message = StatementMessage(statement);
    return crypto_sign_verify_detached(statement.Signature.data(), Bytes(message), message.size(), signer.data()) ==
           0;
}

// Checks the structure and cuts the file into its parts; nothing is deciphered or verified here.
// The size is tested first because the fixed offsets below are read without further checks.
bool ReadSealedHeader(std::string_view bytes, TSealedHeader& header)
{
    if (bytes.size() < FixedBytes || !IsSealedPlan(bytes)) return false;
    header.Version = static_cast<std::uint8_t>(bytes[8]);
    header.Flags = static_cast<std::uint8_t>(bytes[9]);
    header.Length = ReadNumber(bytes, 10, 2);
    // An unknown version or flag is refused, since it could change where the parts lie.
    if ((header.Version != Version && header.Version != SignedVersion) || (header.Flags & ~RecipientFlag) != 0)
        return false;
    const bool signedPlan = header.Version == SignedVersion;
    const std::size_t trailer = signedPlan ? SignatureBytes : 0;
    if (static_cast<std::uint8_t>(bytes[12]) != Argon2id) return false;
    header.Cost = {ReadNumber(bytes, 13, 4), ReadNumber(bytes, 17, 4)};
    // Held to the limits here, so that Open never starts Argon2id with a cost taken unchecked from
    // a file.
    if (header.Cost.OpsLimit < LeastSealCost.OpsLimit || header.Cost.OpsLimit > MostSealCost.OpsLimit ||
        header.Cost.MemLimitKiB < LeastSealCost.MemLimitKiB || header.Cost.MemLimitKiB > MostSealCost.MemLimitKiB)
        return false;
    header.HasRecipient = (header.Flags & RecipientFlag) != 0;
    const std::size_t slots = PasswordPartBytes + (header.HasRecipient ? RecipientBytes : 0);
    // The least length is 109 + 24 = 133, or 245 with a recipient. Together with the test of the
    // whole size this keeps the cuts below within the file and leaves the body at least its tag,
    // which Open relies on when it subtracts.
    if (header.Length < slots + NonceBytes || header.Length > MostHeaderBytes ||
        bytes.size() < header.Length + TagBytes + trailer)
        return false;
    header.Salt = bytes.substr(21, SaltBytes);
    header.SlotNonce = bytes.substr(FixedBytes, NonceBytes);
    header.PasswordSlot = bytes.substr(FixedBytes + NonceBytes, SlotBytes);
    if (header.HasRecipient) {
        header.RecipientKey = bytes.substr(PasswordPartBytes, crypto_box_PUBLICKEYBYTES);
        header.RecipientSlot = bytes.substr(PasswordPartBytes + crypto_box_PUBLICKEYBYTES, BoxBytes);
    }
    header.Fields = bytes.substr(slots, header.Length - NonceBytes - slots);
    header.Statement.reset();
    // Each field has a 3-byte head, type and length, and then its value. The remaining bytes are
    // compared by subtraction, so a large length cannot carry the position past the end. Unknown
    // types are skipped, as is a statement in an unsigned plan.
    for (std::size_t at = 0; at < header.Fields.size();) {
        if (header.Fields.size() - at < 3) return false;
        const std::size_t size = ReadNumber(header.Fields, at + 1, 2);
        if (header.Fields.size() - at - 3 < size) return false;
        if (signedPlan && static_cast<std::uint8_t>(header.Fields[at]) == StatementField) {
            // A second statement would leave open which one counts, so it is refused.
            if (header.Statement) return false;
            header.Statement = ReadStatement(header.Fields.substr(at + 3, size));
            if (!header.Statement) return false;
        }
        at += 3 + size;
    }
    if (signedPlan && !header.Statement) return false;
    header.BodyNonce = bytes.substr(header.Length - NonceBytes, NonceBytes);
    // The trailer is 0 for an unsigned plan: one of 249 bytes with a 133-byte header has a body of
    // 116, that is 100 of document and 16 of tag.
    header.Body = bytes.substr(header.Length, bytes.size() - header.Length - trailer);
    header.Signed = bytes.substr(0, bytes.size() - trailer);
    header.EmployeeSignature = bytes.substr(bytes.size() - trailer);
    return true;
}

std::unique_ptr<TSealedEnvelope> TSealedEnvelope::ForPassword(std::string_view password,
                                                               const std::optional<TPublicKey>& recipient,
                                                               TSealCost cost, TRandomBytes random,
                                                               const TStatementRequest* statement)
{
    if (!StartSodium()) return nullptr;
    KeepSecretsOutOfCoreDumps();
    auto envelope = std::make_unique<TSealedEnvelope>();
    // Set before the first call of Random, which draws the salt from it.
    envelope->random_ = std::move(random);
    envelope->cost_ = cost;
    envelope->recipient_ = recipient;
    envelope->Random(envelope->salt_.data(), envelope->salt_.size());
    // The slow derivation runs once; Close reuses the key, so later saves do not repeat it.
    if (!DeriveKey(envelope->passwordKey_, password, envelope->salt_.data(), cost)) return nullptr;
    if (statement) {
        // The signer's secret must be the 64-byte form, which holds the public key too: the
        // statement's Signer is taken from it below, so the two cannot disagree.
        if (statement->SignerSecret == nullptr || statement->SignerSecret->Size() != crypto_sign_SECRETKEYBYTES ||
            statement->IdEmployee.size() > 255)
            return nullptr;
        TPlanStatement made;
        made.IdEmployee = statement->IdEmployee;
        made.Year = statement->Year;
        EmployeeKeys(envelope->passwordKey_, made.Employee, envelope->employeeKey_);
        crypto_sign_ed25519_sk_to_pk(made.Signer.data(), statement->SignerSecret->Data());
        const std::string message = StatementMessage(made);
        crypto_sign_detached(made.Signature.data(), nullptr, Bytes(message), message.size(),
                             statement->SignerSecret->Data());
        envelope->statementField_ = StatementFieldBytes(made);
        envelope->statement_ = std::move(made);
    }
    return envelope;
}

// A source given by the caller replaces libsodium's for salt, keys and nonces. It must not repeat
// itself where the output is for real use.
void TSealedEnvelope::Random(unsigned char* buffer, std::size_t size) const
{
    if (random_) random_(buffer, size);
    else randombytes_buf(buffer, size);
}

// The document and the envelope's own state are set only after the last check has passed, so a
// failed Open leaves both as they were. A private key takes precedence over a password given with
// it.
TEnvelopeStatus TSealedEnvelope::Open(std::string_view bytes, const TEnvelopeSecret& secret, std::string& document)
{
    // A sealed plan means a secret is on its way: from here on, no core dump.
    KeepSecretsOutOfCoreDumps();
    TSealedHeader header;
    if (!ReadSealedHeader(bytes, header)) return TEnvelopeStatus::Damaged;
    const bool byKey = !secret.PrivateKey.empty();
    // Asked after the header has been read, so a damaged file is reported without prompting for a
    // secret.
    if (secret.Password.empty() && !byKey) return TEnvelopeStatus::NeedsSecret;
    if (!StartSodium()) return TEnvelopeStatus::Unsupported;
    // A body that its employee's key did not sign was sealed again by
    // someone without the password.
    if (header.Statement &&
        crypto_sign_verify_detached(Bytes(header.EmployeeSignature), Bytes(header.Signed), header.Signed.size(),
                                    header.Statement->Employee.data()) != 0)
        return TEnvelopeStatus::Damaged;

    TSecretBytes fileKey(KeyBytes);
    TSecretBytes passwordKey;
    if (byKey) {
        if (secret.PrivateKey.size() != crypto_box_SECRETKEYBYTES || !header.HasRecipient)
            return TEnvelopeStatus::WrongSecret;
        TPublicKey mine{};
        // The public key computed from the private one is compared with the recipient's first;
        // that tells a wrong key from a box that was changed.
        crypto_scalarmult_base(mine.data(), secret.PrivateKey.data());
        if (std::memcmp(mine.data(), header.RecipientKey.data(), mine.size()) != 0)
            return TEnvelopeStatus::WrongSecret;
        // The key is the plan's: a box that does not open was changed.
        if (crypto_box_seal_open(fileKey.Data(), Bytes(header.RecipientSlot), BoxBytes, mine.data(),
                                 secret.PrivateKey.data()) != 0)
            return TEnvelopeStatus::Damaged;
    } else {
        if (!DeriveKey(passwordKey, secret.Password, Bytes(header.Salt), header.Cost))
            return TEnvelopeStatus::Unsupported;
        const std::string data = SlotData(bytes);
        unsigned long long size = 0;
        // A wrong password and an altered slot look alike to the cipher, so both come back as
        // WrongSecret.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(fileKey.Data(), &size, nullptr, Bytes(header.PasswordSlot),
                                                       SlotBytes, Bytes(data), data.size(),
                                                       Bytes(header.SlotNonce), passwordKey.Data()) != 0)
            return TEnvelopeStatus::WrongSecret;
    }
    TSecretBytes employeeKey;
    // The employee's key comes from the password, so this comparison is not possible when opening
    // with the private key.
    if (header.Statement && !byKey) {
        TSignKey employee{};
        EmployeeKeys(passwordKey, employee, employeeKey);
        // The password opens the slot, but the statement names another key.
        if (employee != header.Statement->Employee) return TEnvelopeStatus::Damaged;
    }

    std::string plain(header.Body.size() - TagBytes, '\0');
    unsigned long long size = 0;
    // The whole header is the associated data, so a change in the parts the password slot does not
    // cover, such as flags, length or fields, is caught here.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &size, nullptr,
                                                   Bytes(header.Body), header.Body.size(), Bytes(bytes),
                                                   header.Length, Bytes(header.BodyNonce), fileKey.Data()) != 0)
        return TEnvelopeStatus::Damaged;
    plain.resize(size);
    document = std::move(plain);

    // Salt and cost are kept with the password key derived from them: Close writes them back, and
    // the key would not match others.
    cost_ = header.Cost;
    std::memcpy(salt_.data(), header.Salt.data(), salt_.size());
    recipient_.reset();
    if (header.HasRecipient) {
        TPublicKey key{};
        std::memcpy(key.data(), header.RecipientKey.data(), key.size());
        recipient_ = key;
    }
    passwordKey_ = std::move(passwordKey);
    employeeKey_ = std::move(employeeKey);
    statement_ = header.Statement;
    statementField_ = statement_ ? StatementFieldBytes(*statement_) : std::string();
    fileKey_ = TSecretBytes();
    keptSlot_.clear();
    // Without the password no new file key can be put into its slot. The old file key is therefore
    // kept together with the slot that holds it, nonce first, 24 + 48 = 72 bytes.
    if (byKey) {
        fileKey_ = std::move(fileKey);
        keptSlot_ = std::string(header.SlotNonce) + std::string(header.PasswordSlot);
    }
    return TEnvelopeStatus::Ok;
}

// Writes the parts in the order ReadSealedHeader expects and hands over the result only when
// complete: on false, the caller's bytes are untouched. It needs a key from ForPassword or Open.
bool TSealedEnvelope::Close(const std::string& document, std::string& bytes)
{
    if (passwordKey_.Empty() && fileKey_.Empty()) return false;
    // Without the password the employee's signature cannot be made.
    if (statement_ && employeeKey_.Empty()) return false;
    std::string header(SealedPlanMagic);
    header += static_cast<char>(statement_ ? SignedVersion : Version);
    header += static_cast<char>(recipient_ ? RecipientFlag : 0);
    // Computed ahead because it stands near the front: a recipient and a 141-byte statement field
    // give 109 + 112 + 141 + 24 = 386.
    const std::size_t length =
        PasswordPartBytes + (recipient_ ? RecipientBytes : 0) + statementField_.size() + NonceBytes;
    AddLittleEndian(header, static_cast<std::uint32_t>(length), 2);
    header += static_cast<char>(Argon2id);
    AddLittleEndian(header, cost_.OpsLimit, 4);
    AddLittleEndian(header, cost_.MemLimitKiB, 4);
    AddBytes(header, salt_.data(), salt_.size());

    TSecretBytes fresh;
    const TSecretBytes* fileKey = &fileKey_;
    // With the password, each save gets a fresh file key, wrapped anew in the slot.
    if (!passwordKey_.Empty()) {
        fresh = TSecretBytes(KeyBytes);
        Random(fresh.Data(), KeyBytes);
        fileKey = &fresh;
        unsigned char nonce[NonceBytes];
        Random(nonce, sizeof nonce);
        unsigned char slot[SlotBytes];
        // The header holds exactly its 37 fixed bytes at this point, which is what SlotData reads;
        // the slot can be made no earlier.
        const std::string data = SlotData(header);
        unsigned long long size = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(slot, &size, fileKey->Data(), KeyBytes, Bytes(data), data.size(),
                                                   nullptr, nonce, passwordKey_.Data());
        AddBytes(header, nonce, sizeof nonce);
        AddBytes(header, slot, sizeof slot);
    } else {
        // The old slot still opens because the version, cost and salt written above are those it
        // was made with. A signed plan does not get here without its employee's key.
        header += keptSlot_;
    }
    if (recipient_) {
        // The recipient's box is made new on each save, so that it holds the file key used for
        // this body.
        TSecretBytes seed(crypto_box_SEEDBYTES);
        Random(seed.Data(), seed.Size());
        unsigned char box[BoxBytes];
        if (!SealBoxFromSeed(box, fileKey->Data(), KeyBytes, *recipient_, seed.Data())) return false;
        AddBytes(header, recipient_->data(), recipient_->size());
        AddBytes(header, box, sizeof box);
    }
    header += statementField_;
    unsigned char nonce[NonceBytes];
    // It must be new for each save: after opening with the private key the file key stays the
    // same, and a nonce used twice under one key would break the cipher's secrecy.
    Random(nonce, sizeof nonce);
    AddBytes(header, nonce, sizeof nonce);
    // The length written at the front must be the true one, or a reader would look for the nonce
    // and the body in the wrong place.
    if (header.size() != length) return false;

    std::string sealed = header;
    // Room for the document and its tag; the cipher writes straight behind the header.
    sealed.resize(header.size() + document.size() + TagBytes);
    unsigned long long size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(sealed.data() + header.size()),
                                               &size, Bytes(document), document.size(), Bytes(header),
                                               header.size(), nullptr, nonce, fileKey->Data());
    if (statement_) {
        // Signed after everything else, the raised counter included.
        unsigned char signature[SignatureBytes];
        // Covers header and body together. The 64 bytes are appended after signing, and the reader
        // takes them off again before verifying.
        crypto_sign_detached(signature, nullptr, Bytes(sealed), sealed.size(), employeeKey_.Data());
        AddBytes(sealed, signature, sizeof signature);
    }
    bytes = std::move(sealed);
    return true;
}

// To be called before sealed plans are opened through the registered maker; when libsodium cannot
// start, none is registered.
bool InstallSealedPlans()
{
    if (!StartSodium()) return false;
    SetSealedEnvelopeMaker(MakeSealedEnvelope);
    return true;
}
