/*
 * Picks an envelope by a file's first bytes: the classic one, keyed with PlanKey, or one from the
 * installed maker.
 */
#include "uPlanEnvelope.h"

#include "uPlanCipher.h"

namespace {

class TClassicEnvelope final : public TPlanEnvelope {
public:
    bool IsSealed() const override { return false; }
    TEnvelopeStatus Open(std::string_view bytes, const TEnvelopeSecret&, std::string& document) override
    {
        // Any bytes decipher to something, so Ok says nothing about whether they are a plan.
        document = DecryptText(std::string(bytes), PlanKey);
        return TEnvelopeStatus::Ok;
    }
    bool Close(const std::string& document, std::string& bytes) override
    {
        bytes = EncryptText(document, PlanKey);
        return true;
    }
};

TSealedEnvelopeMaker sealedMaker = nullptr;

}  // namespace

std::unique_ptr<TPlanEnvelope> MakeClassicEnvelope()
{
    return std::make_unique<TClassicEnvelope>();
}

void SetSealedEnvelopeMaker(TSealedEnvelopeMaker maker)
{
    sealedMaker = maker;
}

std::unique_ptr<TPlanEnvelope> MakeEnvelopeFor(std::string_view bytes)
{
    if (!IsSealedPlan(bytes)) return MakeClassicEnvelope();
    // Null without a maker, so the caller must check before use.
    return sealedMaker ? sealedMaker() : nullptr;
}
