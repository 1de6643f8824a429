#include "PlanSecrets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "CodePage1250.h"
#include "ToolError.h"
#include "Translate.h"
#include "uFileDescriptor.h"
#include "uSealKeys.h"
#include "uTrustedKeys.h"

namespace {

// A password as the plan holds it: code page 1250; nothing of it is printed.
TSecretBytes InPlanCodePage(std::string& utf8)
{
    std::string cp1250;
    try {
        cp1250 = TCodePage1250::FromUtf8(utf8, _("the password"));
    } catch (const TToolError&) {
        WipeString(utf8);
        throw TToolError::Failure(_("the password holds a character that code page 1250 cannot hold"));
    }
    WipeString(utf8);
    TSecretBytes secret = TSecretBytes::Of(cp1250);
    WipeString(cp1250);
    return secret;
}

}  // namespace

std::string NewPassword(TToolIO& io, bool fromStdin, const TNewPasswordPrompts& prompts)
{
    std::string password;
    if (fromStdin) {
        if (!std::getline(io.In, password)) throw TToolError::Failure(_("no password on standard input"));
        if (!password.empty() && password.back() == '\r') password.pop_back();
    } else {
        auto first = io.AskSecret ? io.AskSecret(prompts.First) : std::nullopt;
        if (!first) throw TToolError::Usage(prompts.NoTerminal);
        auto second = io.AskSecret(prompts.Again);
        const bool same = second && *second == *first;
        if (second) WipeString(*second);
        if (!same) {
            WipeString(*first);
            throw TToolError::Failure(_("the two passwords differ"));
        }
        password = std::move(*first);
    }
    if (password.empty()) throw TToolError::Failure(_("the password is empty"));
    try {
        std::string cp1250 = TCodePage1250::FromUtf8(password, _("the password"));
        WipeString(password);
        return cp1250;
    } catch (const TToolError&) {
        WipeString(password);
        // Without the character: nothing of a password is ever printed.
        throw TToolError::Failure(_("the password holds a character that code page 1250 cannot hold"));
    }
}

namespace {

// The text of a key file, with the mode of the file it was read from.
std::string ReadKeyFile(const std::string& path, mode_t& mode)
{
    const TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!fd || ::fstat(fd.Get(), &status) != 0)
        throw TToolError::Failure(Format(_("cannot read {1}: {2}"), {path, std::strerror(errno)}));
    mode = status.st_mode;
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            WipeString(text);
            throw TToolError::Failure(Format(_("cannot read {1}: {2}"), {path, std::strerror(error)}));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > 4096) break;  // far more than a key file holds
    }
    std::memset(buffer, 0, sizeof buffer);
    return text;
}

}  // namespace

std::string ReadKeyFile(const std::string& path)
{
    mode_t mode = 0;
    return ReadKeyFile(path, mode);
}

std::string ReadPrivateKeyFile(const std::string& path)
{
    mode_t mode = 0;
    std::string text = ReadKeyFile(path, mode);
    // As ssh: a key that others may read is no longer the owner's alone,
    // unless its passphrase still guards it. (What is no key at all is
    // named as such by the caller.)
    TSecretBytes plain;
    if ((mode & (S_IRWXG | S_IRWXO)) != 0 && ReadPrivateKeyText(text, {}, plain) == TKeyRead::Ok) {
        WipeString(text);
        throw TToolError::Failure(Format(_("the private key {1} has no passphrase and is accessible to other users"),
                                         {path}));
    }
    return text;
}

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
    if (keyFile_ && keyFile_->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--key"}));
}

TSecretBytes TPlanSecrets::Password(const std::string& path)
{
    if (fromStdin_) {
        if (!stdinRead_) {
            std::string line;
            if (!std::getline(io_.In, line)) throw TToolError::Failure(_("no password on standard input"));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            stdinLine_ = InPlanCodePage(line);
            stdinRead_ = true;
        }
        return TSecretBytes::Of(stdinLine_.View());
    }
    auto typed = io_.AskSecret ? io_.AskSecret(Format(_("Password for {1}: "), {path})) : std::nullopt;
    if (!typed)
        throw TToolError::Usage(Format(_("{1} is sealed and there is no terminal to ask for its password on; "
                                         "give --password-stdin or --key"),
                                       {path}));
    return InPlanCodePage(*typed);
}

const TSecretBytes& TPlanSecrets::Key()
{
    if (!key_.Empty()) return key_;
    std::string text = ReadPrivateKeyFile(*keyFile_);
    TSecretBytes passphrase;
    if (PrivateKeyNeedsPassphrase(text)) {
        std::optional<std::string> typed;
        if (fromStdin_) {
            std::string line;
            if (std::getline(io_.In, line)) typed = std::move(line);
            if (typed && !typed->empty() && typed->back() == '\r') typed->pop_back();
        } else if (io_.AskSecret) {
            typed = io_.AskSecret(Format(_("Passphrase for {1}: "), {*keyFile_}));
        }
        if (!typed)
            throw TToolError::Usage(
                Format(_("{1} is protected by a passphrase; give it on the terminal or with --password-stdin"),
                       {*keyFile_}));
        passphrase = TSecretBytes::Of(*typed);
        WipeString(*typed);
    }
    const TKeyRead read = ReadPrivateKeyText(text, passphrase.View(), key_, &signer_);
    WipeString(text);
    if (read == TKeyRead::WrongPassphrase)
        throw TToolError::Failure(Format(_("wrong passphrase for {1}"), {*keyFile_}));
    if (read != TKeyRead::Ok)
        throw TToolError::Failure(Format(_("{1} is not a private key of wakanto-plan keygen"), {*keyFile_}));
    return key_;
}

TPlanLoad TPlanSecrets::Open(const std::string& path, TWorkingWithSingleXML& plan)
{
    TSecretBytes password;
    TEnvelopeSecret secret;
    if (keyFile_) {
        const TSecretBytes& key = Key();
        secret.PrivateKey = {key.Data(), key.Size()};
    } else {
        password = Password(path);
        secret.Password = password.View();
    }
    const TPlanLoad load = plan.UnsealFile(secret);
    switch (load.Envelope) {
    case TEnvelopeStatus::Ok:
        return load;
    case TEnvelopeStatus::WrongSecret:
    case TEnvelopeStatus::NeedsSecret:  // an empty password
        throw TToolError::Failure(keyFile_ ? Format(_("{1} is not sealed for the key {2}"), {path, *keyFile_})
                                           : Format(_("wrong password for {1}"), {path}));
    default:
        throw TToolError::Failure(
            Format(_("{1} is damaged or was changed by someone without its password or key; nothing was read"),
                   {path}));
    }
}

void TPlanSecrets::NoteClassic(const std::string& path) const
{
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
    if (!signer_.Secret.Empty()) keys.push_back(signer_.Public);
    switch (CheckTrust(plan, keys)) {
    case TTrust::Vouched:
        return true;
    case TTrust::Untrusted:
        throw TToolError::Failure(
            Format(_("{1} is vouched for by another key than {2}: it may have been replaced"), {path, *keyFile_}));
    case TTrust::OtherEmployee: {
        const TPlanStatement& statement = *StatementOf(plan);
        throw TToolError::Failure(Format(_("{1} was made for the employee {2} and the year {3}, not for its own "
                                           "fields: it may have been replaced"),
                                         {path, TCodePage1250::ToUtf8ForDisplay(statement.IdEmployee),
                                          std::to_string(statement.Year)}));
    }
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
    };
}

TSealing::TSealing(const TParsedArgs& args, bool always, TToolIO* io) : sealed_(always || args.Has("seal"))
{
    const auto file = args.Value("recipient");
    const auto keyFile = args.Value("key");
    if (file && keyFile) throw TToolError::Usage(Format(_("{1} and {2} exclude each other"), {"--recipient", "--key"}));
    if (keyFile) {
        if (keyFile->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--key"}));
        if (!sealed_) throw TToolError::Usage(Format(_("{1} needs {2}"), {"--key", "--seal"}));
        std::string text = ReadPrivateKeyFile(*keyFile);
        TSecretBytes passphrase;
        if (PrivateKeyNeedsPassphrase(text)) {
            auto typed = io && io->AskSecret ? io->AskSecret(Format(_("Passphrase for {1}: "), {*keyFile}))
                                             : std::nullopt;
            if (!typed)
                throw TToolError::Usage(
                    Format(_("{1} is protected by a passphrase; give it on the terminal"), {*keyFile}));
            passphrase = TSecretBytes::Of(*typed);
            WipeString(*typed);
        }
        TSecretBytes box;
        TSignerKeyPair signer;
        const TKeyRead read = ReadPrivateKeyText(text, passphrase.View(), box, &signer);
        WipeString(text);
        if (read == TKeyRead::WrongPassphrase)
            throw TToolError::Failure(Format(_("wrong passphrase for {1}"), {*keyFile}));
        if (read != TKeyRead::Ok)
            throw TToolError::Failure(Format(_("{1} is not a private key of wakanto-plan keygen"), {*keyFile}));
        if (signer.Secret.Empty())
            throw TToolError::Failure(
                Format(_("{1} is a key of an older wakanto-plan that cannot vouch for plans; make a new one with "
                         "keygen"),
                       {*keyFile}));
        TPublicKey recipient{};
        if (!ReadPublicKeyText(SignerPublicKeyText(signer.Public), recipient))
            throw TToolError::Failure(Format(_("{1} is not a private key of wakanto-plan keygen"), {*keyFile}));
        recipient_ = recipient;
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
    if (signer_ && idEmployee.size() > 255)
        throw TToolError::Failure(_("cannot vouch for the plan: its employee id is longer than 255 bytes"));
    auto envelope =
        TSealedEnvelope::ForPassword(password, recipient_, DefaultSealCost, {}, signer_ ? &request : nullptr);
    if (!envelope) throw TToolError::Failure(_("cannot seal the plan: not enough memory for its key"));
    return envelope;
}
