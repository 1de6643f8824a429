#pragma once
// The envelope a plan document travels in on disk. The classic one is the
// plan cipher (uPlanCipher.h): no header and no secret, kept byte for byte as
// plans have always been. A sealed one (the seal library) opens only with the
// employee's password or the private key of the people who hand plans out,
// and refuses a file of which any byte was changed. TOpenedPlan remembers the
// envelope a plan came in and saves it in the same one.

#include <memory>
#include <span>
#include <string>
#include <string_view>

enum class TEnvelopeStatus {
    Ok,
    NeedsSecret,  // sealed: the password or the private key opens it
    WrongSecret,  // the password or key given does not open it
    Damaged,      // cut short or changed: refused as a whole
    Unsupported,  // sealed, but nothing in this program opens sealed plans
};

// What opens a sealed plan. Both point into memory that the caller keeps
// (locked, and wiped when done); an empty one is no secret at all.
struct TEnvelopeSecret {
    std::string_view Password;                  // the plan's password, as the plan holds it
    std::span<const unsigned char> PrivateKey;  // for the slot of the people who hand plans out
};

class TPlanEnvelope {
public:
    virtual ~TPlanEnvelope() = default;

    virtual bool IsSealed() const = 0;
    // Turns the file's `bytes` into the plain `document`. A sealed envelope
    // checks its header first: Damaged without a look at the secret, then
    // NeedsSecret when none is given. On Ok the envelope keeps what it needs
    // to close the plan again with the same slots.
    virtual TEnvelopeStatus Open(std::string_view bytes, const TEnvelopeSecret& secret, std::string& document) = 0;
    // The file's bytes for `document`; false when this envelope cannot close
    // a plan (a sealed one that was never opened).
    virtual bool Close(const std::string& document, std::string& bytes) = 0;
};

// The first bytes of every sealed plan file. A classic file begins with the
// enciphered "<RIZURAREDUDAZU>", never with these.
inline constexpr std::string_view SealedPlanMagic{"\x89WKSEAL\n", 8};

inline bool IsSealedPlan(std::string_view bytes)
{
    return bytes.substr(0, SealedPlanMagic.size()) == SealedPlanMagic;
}

std::unique_ptr<TPlanEnvelope> MakeClassicEnvelope();

// Sealed envelopes come from the seal library, which installs its maker
// (InstallSealedPlans); storage itself knows only the magic.
using TSealedEnvelopeMaker = std::unique_ptr<TPlanEnvelope> (*)();
void SetSealedEnvelopeMaker(TSealedEnvelopeMaker maker);

// The envelope that `bytes` come in: classic, or a new sealed one, or none
// when they are sealed and no maker is installed.
std::unique_ptr<TPlanEnvelope> MakeEnvelopeFor(std::string_view bytes);
