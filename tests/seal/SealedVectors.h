#pragma once
// The fixed inputs of the sealed format's known-answer data
// (tests/data/sealed-vectors), shared by its generator and the tests that
// check it: no secret of these is secret, they only pin the format.

#include <sodium.h>
#include <string>

#include "uSealKeys.h"
#include "uSealedPlan.h"

namespace SealedVectors {

// Each call fills its bytes with a run that counts up from its own start:
// 0x00 for the first call, 0x20 for the second, and so on. In order: the salt
// (00..0f), the file key (20..3f), the password slot's nonce (40..57), the
// recipient slot's one-time key seed (60..7f), the body nonce (80..97).
inline TRandomBytes CountingBytes()
{
    auto next = std::make_shared<unsigned>(0);
    return [next](unsigned char* buffer, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<unsigned char>(*next + i);
        *next += 0x20;
    };
}

// The recipient's key pair: crypto_box_seed_keypair of the seed a0..bf.
inline TKeyPair Recipient()
{
    StartSodium();
    unsigned char seed[crypto_box_SEEDBYTES];
    for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(0xA0 + i);
    TKeyPair pair;
    pair.Private = TSecretBytes(crypto_box_SECRETKEYBYTES);
    crypto_box_seed_keypair(pair.Public.data(), pair.Private.Data(), seed);
    return pair;
}

// The key pair that vouches for plans: crypto_sign_seed_keypair of the
// seed c0..df.
inline TSignerKeyPair Signer()
{
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(0xC0 + i);
    TSignerKeyPair pair;
    SignerKeyPairFromSeed(seed, pair);
    return pair;
}

// `document` sealed with `password` at the least cost, from the counting
// bytes, vouched for by Signer() as the plan of `idEmployee` in `year`; its
// recipient slot for Signer()'s key. Ed25519 signs without random bytes, so
// the file is fixed as well.
inline std::string SealVouched(const std::string& document, const std::string& password,
                               const std::string& idEmployee, std::int32_t year)
{
    const TSignerKeyPair signer = Signer();
    TPublicKey recipient{};
    ReadPublicKeyText(SignerPublicKeyText(signer.Public), recipient);
    const TStatementRequest statement{idEmployee, year, &signer.Secret};
    auto envelope = TSealedEnvelope::ForPassword(password, recipient, LeastSealCost, CountingBytes(), &statement);
    std::string bytes;
    if (!envelope || !envelope->Close(document, bytes)) return {};
    return bytes;
}

// `document` sealed with `password` at the least cost, from the counting
// bytes; with the recipient's slot when asked.
inline std::string Seal(const std::string& document, const std::string& password, bool withRecipient)
{
    std::optional<TPublicKey> recipient;
    if (withRecipient) recipient = Recipient().Public;
    auto envelope = TSealedEnvelope::ForPassword(password, recipient, LeastSealCost, CountingBytes());
    std::string bytes;
    if (!envelope || !envelope->Close(document, bytes)) return {};
    return bytes;
}

}  // namespace SealedVectors
