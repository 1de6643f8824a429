/*
 * Supplies the secrets for sealed plans in both directions: TPlanSecrets opens existing plans, and
 * TSealing makes the envelopes for plans to be written. TPlanSecrets reads its key file or its
 * line of standard input at first need and keeps it for later plans, while a password typed on the
 * terminal is asked for again with the next plan. Vouch relies on the key already read by Open or
 * ReadKey. TSealing checks its options and reads its keys in the constructor, so that ForAll can
 * afterwards call For from several threads on members that no longer change.
 */
#include "PlanSecrets.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "CodePage1250.h"
#include "SecretInput.h"
#include "ToolError.h"
#include "Translate.h"
#include "uFileDescriptor.h"
#include "uParallelSeal.h"
#include "uSealKeys.h"
#include "uTrustedKeys.h"

std::vector<TOptionSpec> TPlanSecrets::Options()
{
    return {
        {"password-stdin", false, false, "",
         N_("read a sealed plan's password (with --key, the key's passphrase) from standard input")},
        {"key", true, false, N_("FILE"), N_("open sealed plans with this private key instead of their passwords")},
    };
}

TPlanSecrets::TPlanSecrets(const TParsedArgs& args, TToolIO& io)
    : io_(io), keyFile_(args.Value("key")), fromStdin_(args.Has("password-stdin"))
{
    // An empty value still counts as given, so it is refused here; later code takes a set
    // `keyFile_` as a usable name.
    if (keyFile_ && keyFile_->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--key"}));
}

TSecretBytes TPlanSecrets::Password(const std::string& path)
{
    if (fromStdin_) {
        // Standard input yields its line once, so the converted bytes are kept for the plans that
        // follow. A separate flag marks the read because an empty line is a possible result and
        // must not cause a second one.
        if (!stdinRead_) {
            TSecretPrompts prompts;
            prompts.NoStdin = _("no password on standard input");
            std::string line = TSecretInput::Read(io_, true, prompts);
            stdinLine_ = TSecretInput::InPlanCodePageSecret(line);
            stdinRead_ = true;
        }
        return TSecretBytes::Of(stdinLine_.View());
    }
    TSecretPrompts prompts;
    prompts.First = Format(_("Password for {1}: "), {path});
    prompts.NoTerminal = Format(_("{1} is sealed and there is no terminal to ask for its password on; "
                                  "give --password-stdin or --key"),
                                {path});
    // Not kept, unlike the line from standard input: the next plan may have another password.
    std::string typed = TSecretInput::Read(io_, false, prompts);
    return TSecretInput::InPlanCodePageSecret(typed);
}

// An empty Box means the key was not read yet, so the file is read and its passphrase asked once.
// Needs `keyFile_` to be set.
const TSecretBytes& TPlanSecrets::Key()
{
    if (!key_.Box.Empty()) return key_.Box;
    key_ = TSecretInput::ReadPrivateKey(
        *keyFile_, &io_, fromStdin_,
        Format(_("{1} is protected by a passphrase; give it on the terminal or with --password-stdin"), {*keyFile_}));
    return key_.Box;
}

TPlanLoad TPlanSecrets::Open(const std::string& path, TWorkingWithSingleXML& plan)
{
    // Declared outside the branch because `secret.Password` is a view into it and must stay valid
    // until UnsealFile returns.
    TSecretBytes password;
    TEnvelopeSecret secret;
    if (keyFile_) {
        const TSecretBytes& key = Key();
        secret.PrivateKey = {key.Data(), key.Size()};
    } else {
        password = Password(path);
        secret.Password = password.View();
    }
    return plan.UnsealFile(secret);
}

void TPlanSecrets::NoteClassic(const std::string& path) const
{
    // Silent without --key. This merely warns and lets the load go on; Vouch refuses the same
    // plan.
    if (keyFile_)
        io_.Err << "wakanto-plan: "
                << Format(_("warning: {1} is not sealed; anyone who can write its folder may have written it"),
                          {path})
                << '\n';
}

bool TPlanSecrets::Vouch(const std::string& path, const TWorkingWithSingleXML& plan) const
{
    // The key given is the one key trusted: a key of the first kind vouches
    // for nothing, so no plan is vouched for by it.
    std::vector<TSignKey> keys;
    if (KeyVouches()) keys.push_back(SignerKey());
    switch (CheckTrust(plan, keys)) {
    case TTrust::Vouched:
        return true;
    case TTrust::Untrusted:
        throw TToolError::Failure(
            Format(_("{1} is vouched for by another key than {2}: it may have been replaced"), {path, *keyFile_}));
    // The message quotes the employee and year of the statement, whereas VouchLine quotes the
    // plan's own fields.
    case TTrust::OtherEmployee: {
        const TPlanStatement& statement = *StatementOf(plan);
        throw TToolError::Failure(Format(_("{1} was made for the employee {2} and the year {3}, not for its own "
                                           "fields: it may have been replaced"),
                                         {path, TCodePage1250::ToUtf8ForDisplay(statement.IdEmployee),
                                          std::to_string(statement.Year)}));
    }
    // What remains is either an unsealed plan, which is refused, or a sealed one that nobody
    // vouched for. The latter is returned as false, and the caller decides with Refuses.
    default:
        if (!plan.IsSealed())
            throw TToolError::Failure(Format(_("{1} is not sealed: it may have been replaced"), {path}));
        return false;
    }
}

std::string TPlanSecrets::VouchLine(const std::string& path, const TWorkingWithSingleXML& plan, bool vouched)
{
    return Format(vouched ? _("{1}: employee {2}, year {3}, counter {4}, vouched for")
                          : _("{1}: employee {2}, year {3}, counter {4}, not vouched for: made without the key"),
                  {path, TCodePage1250::ToUtf8ForDisplay(plan.EmployeeData.IdEmployee),
                   std::to_string(plan.PlanData.IdYear), std::to_string(plan.EmployeeData.Checksum)});
}

std::vector<TOptionSpec> TSealing::Options()
{
    return {
        {"seal", false, false, "", N_("make a sealed plan: readable and changeable only with its password")},
        {"recipient", true, false, N_("FILE"),
         N_("with --seal, let this public key (wakanto-plan keygen) open the plan too")},
        {"key", true, false, N_("FILE"),
         N_("with --seal, vouch for the plan with this private key (wakanto-plan keygen), which opens it too")},
        {"passphrase-file", true, false, N_("FILE"),
         N_("with --key, read the key's passphrase from the first line of FILE (/dev/fd/N: a descriptor)")},
    };
}

TSealing::TSealing(const TParsedArgs& args, TToolIO& io, TSealWhen when)
    : sealed_(when == TSealWhen::Always || args.Has("seal"))
{
    const auto file = args.Value("recipient");
    const auto keyFile = args.Value("key");
    // Both options would fill `recipient_`: with --key it comes from the key's own public half.
    // Such clashes are rejected before a file is read or a passphrase asked.
    if (file && keyFile) throw TToolError::Usage(Format(_("{1} and {2} exclude each other"), {"--recipient", "--key"}));
    const auto passphraseFile = args.Value("passphrase-file");
    if (passphraseFile && !keyFile) throw TToolError::Usage(Format(_("{1} needs {2}"), {"--passphrase-file", "--key"}));
    if (passphraseFile && passphraseFile->empty())
        throw TToolError::Usage(Format(_("missing {1}"), {"--passphrase-file"}));
    if (keyFile) {
        if (keyFile->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--key"}));
        if (!sealed_) throw TToolError::Usage(Format(_("{1} needs {2}"), {"--key", "--seal"}));
        TPrivateKey key = TSecretInput::ReadPrivateKey(
            *keyFile, &io, false,
            Format(_("{1} is protected by a passphrase; give it on the terminal or with --passphrase-file"),
                   {*keyFile}),
            passphraseFile);
        TSignerKeyPair& signer = key.Signer;
        if (signer.Secret.Empty())
            throw TToolError::Failure(
                Format(_("{1} is a key of an older wakanto-plan that cannot vouch for plans; make a new one with "
                         "keygen"),
                       {*keyFile}));
        TPublicKey recipient{};
        // Writes the signer's public half as text and reads it back, which gives the same
        // TPublicKey form that a --recipient file yields.
        if (!ReadPublicKeyText(SignerPublicKeyText(signer.Public), recipient))
            throw TToolError::Failure(Format(_("{1} is not a private key of wakanto-plan keygen"), {*keyFile}));
        recipient_ = recipient;
        // Moved last, since `signer` refers into `key` and its public half was still needed above.
        signer_ = std::move(signer);
        return;
    }
    if (!file) return;
    if (!sealed_) throw TToolError::Usage(Format(_("{1} needs {2}"), {"--recipient", "--seal"}));
    TPublicKey key{};
    if (!ReadPublicKeyText(ReadKeyFile(*file), key))
        throw TToolError::Failure(Format(_("{1} is not a public key of wakanto-plan keygen"), {*file}));
    recipient_ = key;
}

std::unique_ptr<TPlanEnvelope> TSealing::For(std::string_view password, const std::string& idEmployee,
                                             std::int32_t year) const
{
    if (!sealed_) return nullptr;
    TStatementRequest request{idEmployee, year, signer_ ? &signer_->Secret : nullptr};
    // Counts bytes: 255 pass, 256 fail. Without a signer no statement is requested, so the length
    // does not matter then.
    if (signer_ && idEmployee.size() > 255)
        throw TToolError::Failure(_("cannot vouch for the plan: its employee id is longer than 255 bytes"));
    auto envelope =
        TSealedEnvelope::ForPassword(password, recipient_, DefaultSealCost, {}, signer_ ? &request : nullptr);
    if (!envelope) throw TToolError::Failure(_("cannot seal the plan: not enough memory for its key"));
    return envelope;
}

std::vector<std::unique_ptr<TPlanEnvelope>> TSealing::ForAll(const std::vector<TRequest>& requests, TToolIO& io,
                                                             unsigned threads) const
{
    // Sized up front so that result i belongs to request i and threads fill separate slots without
    // a lock. For classic plans the slots stay null, as For would return.
    std::vector<std::unique_ptr<TPlanEnvelope>> envelopes(requests.size());
    if (!sealed_) return envelopes;
    // Widened before multiplying: 4194304 KiB times 1024 is 4294967296 bytes, one more than 32
    // bits hold.
    if (threads == 0) threads = ParallelSealThreads(requests.size(), std::uint64_t(DefaultSealCost.MemLimitKiB) * 1024);
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    const auto progress = [&](std::size_t done) {
        if (!io.ErrIsTerminal) return;
        std::string line = Format(_("sealing: {1} of {2}"), {std::to_string(done), std::to_string(requests.size())});
        // No estimate at 0, where there is no rate to divide by, nor at the end, where nothing is
        // left.
        if (done > 0 && done < requests.size()) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Average time per finished plan times the plans left, rounded to whole seconds: 3 of
            // 8 done after 4 s gives 4 / 3 * 5 + 0.5 = 7.17, shown as 7.
            const auto left = static_cast<long long>(elapsed / double(done) * double(requests.size() - done) + 0.5);
            line += Format(_(", about {1} s left"), {std::to_string(left)});
        }
        // Returns to the line's start and erases what a longer earlier line left behind. The
        // newline comes with the last plan, or at once when there are no requests.
        io.Err << '\r' << line << "\x1b[K" << (done == requests.size() ? "\n" : "") << std::flush;
        shown = true;
    };
    try {
        progress(0);
        RunInParallel(
            requests.size(), threads,
            [&](std::size_t i) { envelopes[i] = For(requests[i].Password, requests[i].IdEmployee, requests[i].Year); },
            progress);
    } catch (...) {
        // Ends the progress line so that the error message starts on a line of its own; envelopes
        // already made are dropped with the rethrow.
        if (shown) io.Err << '\n';
        throw;
    }
    return envelopes;
}
