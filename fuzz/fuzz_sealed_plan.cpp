// Arbitrary bytes as a sealed plan: the header and its slots read by their
// structure alone, then opened with the office's key (and, where the header
// asks for a cheap key derivation, with a password). Nothing may crash, a
// header read must lie within the file, and whatever opens must close and
// open again to the same document. Input without the magic gets it, so that
// the fuzzer spends its time past it; the seeds are sealed with the key pair
// of the known-answer data (seed a0..bf) and the password "hasło<1"; the
// vouched seed's slot is for the signing key of that data, so it opens here by
// the password. A vouched plan (version 2) must also carry a statement and the
// employee's signature; one opened by the key alone is never closed again.

#include <cstddef>
#include <cstdint>
#include <sodium.h>
#include <string>

#include "uFuzzPlan.h"
#include "uSealedPlan.h"

namespace {

struct TOffice {
    TOffice()
    {
        InstallSealedPlans();
        unsigned char seed[crypto_box_SEEDBYTES];
        for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(0xA0 + i);
        crypto_box_seed_keypair(Public, Private, seed);
    }
    unsigned char Public[crypto_box_PUBLICKEYBYTES];
    unsigned char Private[crypto_box_SECRETKEYBYTES];
};

void OpenAndReseal(const std::string& bytes, const TEnvelopeSecret& secret)
{
    TSealedEnvelope envelope;
    std::string document;
    const TEnvelopeStatus status = envelope.Open(bytes, secret, document);
    if (status != TEnvelopeStatus::Ok) return;
    std::string again;
    // A vouched plan is signed by the employee's key, which only the
    // password gives: opened with the office's key alone it never closes.
    if (envelope.Statement() && secret.Password.empty()) {
        Require(!envelope.Close(document, again), "a vouched plan opened by the key alone is not closed");
        return;
    }
    Require(envelope.Close(document, again), "an opened sealed plan closes again");
    TSealedEnvelope reopened;
    std::string reread;
    Require(reopened.Open(again, secret, reread) == TEnvelopeStatus::Ok && reread == document,
            "a resealed plan opens to the same document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TOffice office;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!IsSealedPlan(bytes)) bytes.insert(0, SealedPlanMagic);

    TSealedHeader header;
    if (!ReadSealedHeader(bytes, header)) return 0;
    Require(header.Length + crypto_aead_xchacha20poly1305_ietf_ABYTES <= bytes.size() &&
                header.Body.size() + header.EmployeeSignature.size() == bytes.size() - header.Length &&
                header.EmployeeSignature.size() == (header.Statement ? crypto_sign_BYTES : 0u),
            "the header lies within the file");
    Require(MakeEnvelopeFor(bytes) && MakeEnvelopeFor(bytes)->IsSealed(), "a sealed header makes a sealed envelope");

    OpenAndReseal(bytes, {{}, {office.Private, sizeof office.Private}});
    // A derivation the fuzzer cannot make slow.
    if (header.Cost.OpsLimit <= 2 && header.Cost.MemLimitKiB <= 64) OpenAndReseal(bytes, {"has\xB3o<1", {}});
    return 0;
}
