#pragma once
// Sealed plans in the tool: how a command that reads plans opens a sealed
// one (the password, asked on the terminal or read with --password-stdin, or
// the private key given with --key), and how a command that makes plans
// seals them (--seal, --recipient).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OptionParser.h"
#include "SecretInput.h"
#include "ToolIO.h"
#include "UWorkingWithSimpleXml.h"
#include "uSealedPlan.h"
#include "uSealKeys.h"
#include "uSecret.h"

class TPlanSecrets {
public:
    // --password-stdin and --key FILE.
    static std::vector<TOptionSpec> Options();

    TPlanSecrets(const TParsedArgs& args, TToolIO& io);

    // Opens and parses the sealed plan that `path` was loaded from, up to
    // NeedsSecret, into `plan`, with the password or key; TPlanFile words
    // the outcome. Throws TToolError where the secret cannot be read.
    TPlanLoad Open(const std::string& path, TWorkingWithSingleXML& plan);

    // With --key the plans are expected sealed: a classic one among them is
    // named on standard error, since anyone who can write its folder may
    // have put it there in place of a sealed one.
    void NoteClassic(const std::string& path) const;
    bool ByKey() const { return keyFile_.has_value(); }
    const std::optional<std::string>& KeyFile() const { return keyFile_; }
    // Whether the key given with --key (once read) vouches for plans: keys
    // of the first kind only open them.
    bool KeyVouches() const { return !key_.Signer.Secret.Empty(); }
    // Reads the key given with --key now (its passphrase asked), before any
    // plan. Throws TToolError.
    void ReadKey() { Key(); }
    // The public half of the key that vouches, once read.
    const TSignKey& SignerKey() const { return key_.Signer.Public; }
    // Its secret half (Ed25519, 64 bytes), to sign what the key vouches for;
    // empty for a key of the first kind.
    const TSecretBytes& SignerSecret() const { return key_.Signer.Secret; }

    // With --key, after the plan was loaded: whether the key's owner vouched
    // for it (false for a plan made with --recipient alone), as CheckTrust
    // decides it with this key as the one trusted. Throws TToolError for a
    // plan it must not accept as its employee's: a classic one, one whose
    // statement another key signed, or whose statement names another
    // employee or year than the plan's fields. (A body that the employee's
    // key did not sign does not open at all.)
    bool Vouch(const std::string& path, const TWorkingWithSingleXML& plan) const;
    // Whether a plan that Vouch found not vouched for is refused: where the
    // key vouches for plans, anyone with its public half may have made it.
    bool Refuses(bool vouched) const { return !vouched && KeyVouches(); }
    // "PATH: employee ID, year YEAR, counter N, vouched for | not vouched for".
    static std::string VouchLine(const std::string& path, const TWorkingWithSingleXML& plan, bool vouched);

private:
    const TSecretBytes& Key();
    TSecretBytes Password(const std::string& path);

    TToolIO& io_;
    std::optional<std::string> keyFile_;
    bool fromStdin_;
    TPrivateKey key_;  // its signer empty for a key of the first kind
    TSecretBytes stdinLine_;  // --password-stdin: read once, for every plan
    bool stdinRead_ = false;
};

// Whether a command seals its plans only when asked with --seal (new,
// new-batch) or always (seal).
enum class TSealWhen { Asked, Always };

class TSealing {
public:
    // --seal, --recipient FILE.pub and --key FILE.
    static std::vector<TOptionSpec> Options();

    // Reads the recipient's public key, or the private key that vouches for
    // the plans (its passphrase asked on the terminal), now, before any work
    // is done or a password asked. Throws TToolError.
    TSealing(const TParsedArgs& args, TToolIO& io, TSealWhen when = TSealWhen::Asked);

    bool Sealed() const { return sealed_; }
    // The envelope for a plan with this password (code page 1250, as the
    // plan holds it); nothing for a classic plan. With --key its statement
    // names `idEmployee` and `year`. Throws TToolError.
    std::unique_ptr<TPlanEnvelope> For(std::string_view password, const std::string& idEmployee = {},
                                       std::int32_t year = 0) const;

    // What one plan of many is sealed with.
    struct TRequest {
        std::string Password;  // code page 1250, as the plan holds it
        std::string IdEmployee;
        std::int32_t Year = 0;
    };
    // For's envelopes of every plan, in the order asked, derived on as many
    // threads as the cores and memory allow (`threads` when not 0); the
    // progress on standard error where it is a terminal. All or nothing.
    // Throws TToolError.
    std::vector<std::unique_ptr<TPlanEnvelope>> ForAll(const std::vector<TRequest>& requests, TToolIO& io,
                                                       unsigned threads = 0) const;

private:
    bool sealed_;
    std::optional<TPublicKey> recipient_;
    std::optional<TSignerKeyPair> signer_;
};


