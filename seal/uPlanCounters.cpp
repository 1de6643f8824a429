/*
 * Ties an opened sealed plan to the ledger of counters seen. Both the check and the update look
 * the plan up by the identity made here; the check compares its counter with the highest
 * remembered, the update raises or sets it.
 */
#include "uPlanCounters.h"

#include "uSealedPlan.h"

std::optional<TPlanIdentity> CounterIdentity(const TWorkingWithSingleXML& plan)
{
    const auto* envelope = dynamic_cast<const TSealedEnvelope*>(plan.Envelope());
    if (envelope == nullptr) return std::nullopt;
    TPlanIdentity identity{std::string(TSignKey{}.size(), '\0'), plan.EmployeeData.IdEmployee, plan.PlanData.IdYear};
    // The signer is part of the identity: the same employee and year under another signer is
    // remembered apart.
    if (const auto& statement = envelope->Statement())
        identity.Signer.assign(reinterpret_cast<const char*>(statement->Signer.data()), statement->Signer.size());
    return identity;
}

TCounterCheck CheckOwnCounter(const TWorkingWithSingleXML& plan)
{
    TCounterCheck check;
    const auto identity = CounterIdentity(plan);
    if (!identity) return check;
    // Checksum is the field that carries the plan's counter here.
    check.Found = plan.EmployeeData.Checksum;
    TCounterLedger ledger;
    const TLedgerRead read = OwnCounters::Read(ledger, check.Path);
    // The whole lines of a damaged record still count.
    if (const auto remembered = ledger.Highest(*identity); remembered && *remembered > check.Found) {
        // Tested before the state of the record, so Lower outranks Damaged.
        check.Verdict = TCounterCheck::TVerdict::Lower;
        check.Remembered = *remembered;
    } else if (read != TLedgerRead::Read && read != TLedgerRead::Missing) {
        check.Verdict = TCounterCheck::TVerdict::Damaged;
    }
    return check;
}

TFileResult RememberOwnCounter(const TWorkingWithSingleXML& plan, std::int32_t counter, bool anyway)
{
    const auto identity = CounterIdentity(plan);
    if (!identity) return {};
    return OwnCounters::Update([&](TCounterLedger& ledger) {
        if (!anyway) return ledger.Raise(*identity, counter);
        ledger.Set(*identity, counter);
        return true;
    });
}
