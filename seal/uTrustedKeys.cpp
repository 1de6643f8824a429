/*
 * Turns key files into a list of trusted keys and judges opened plans by it. Read walks the
 * folders, whose files come back through ReadKeyText, and the CheckTrust overloads lead to the one
 * that takes an envelope and keys. A fault in a folder empties the list and is kept beside it, so
 * Fault must be looked at before Keys.
 */
#include "uTrustedKeys.h"

#include <algorithm>

#include "uSealKeys.h"
#include "uTrustedFolders.h"


std::optional<TTrustedKeyProblem> TTrustedKeys::ReadKeyText(std::string_view text, TSignKey& key)
{
    // The folder readers stop soon after passing the limit, so a longer file arrives cut: 4096
    // bytes pass here, 4097 do not.
    if (text.size() > MostKeyFileBytes) return TTrustedKeyProblem::TooLarge;
    if (KeyTextIsBlank(text)) return TTrustedKeyProblem::Empty;
    if (ReadSignerPublicKeyText(text, key)) return std::nullopt;
    // Tried only to name the refusal; the older key is dropped.
    TPublicKey older{};
    if (ReadPublicKeyText(text, older)) return TTrustedKeyProblem::OlderKind;
    return TTrustedKeyProblem::NotAKey;
}

TTrustedKeysRead TTrustedKeys::Read()
{
    TTrustedKeysRead read;
    const std::vector<std::string> folders = Folders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const bool system = i == 0;
        if ((read.Fault = ReadTrustedFolder(folders[i], system, read.Keys))) {
            read.Fault->System = system;
            // Keys from an earlier folder go too, so a fault never leaves half a list.
            read.Keys.clear();
            break;
        }
    }
    return read;
}

TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const std::vector<TSignKey>& keys)
{
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(envelope);
    if (sealed == nullptr || !sealed->Statement()) return TTrust::NotVouched;
    const TPlanStatement& statement = *sealed->Statement();
    // Signature first: the id and year below count only once a given key has signed them.
    if (std::none_of(keys.begin(), keys.end(),
                     [&](const TSignKey& key) { return StatementSignedBy(statement, key); }))
        return TTrust::Untrusted;
    if (statement.IdEmployee != idEmployee || statement.Year != year) return TTrust::OtherEmployee;
    return TTrust::Vouched;
}

TTrust CheckTrust(const TPlanEnvelope* envelope, const std::string& idEmployee, std::int32_t year,
                  const TTrustedKeysRead& trusted)
{
    // Must precede the empty test: Read clears Keys on a fault, which would then pass for having
    // none.
    if (trusted.Fault) return TTrust::FaultyKeys;
    if (trusted.Keys.empty()) return TTrust::NoTrustedKeys;
    return CheckTrust(envelope, idEmployee, year, trusted.Keys);
}

TTrust CheckTrust(const TWorkingWithSingleXML& plan, const std::vector<TSignKey>& keys)
{
    return CheckTrust(plan.Envelope(), plan.EmployeeData.IdEmployee, plan.PlanData.IdYear, keys);
}

TTrust CheckTrust(const TWorkingWithSingleXML& plan, const TTrustedKeysRead& trusted)
{
    return CheckTrust(plan.Envelope(), plan.EmployeeData.IdEmployee, plan.PlanData.IdYear, trusted);
}

const TPlanStatement* StatementOf(const TWorkingWithSingleXML& plan)
{
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(plan.Envelope());
    return sealed != nullptr && sealed->Statement() ? &*sealed->Statement() : nullptr;
}

bool HasRecipientSlot(const TWorkingWithSingleXML& plan)
{
    const auto* sealed = dynamic_cast<const TSealedEnvelope*>(plan.Envelope());
    return sealed != nullptr && sealed->HasRecipient();
}
