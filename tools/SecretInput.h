#pragma once
// Every secret the tool reads from the one who runs it: a sealed plan's
// password, a new plan's password, a private key's passphrase, typed on the
// terminal without echo or given as the first line of standard input, and
// the private key itself. One wiping rule: a secret is wiped as soon as it
// has been turned into what is kept, on every road out, failures too; what
// is kept is a TSecretBytes, or the code page 1250 text of a password that
// its holder wipes (the plan's password field).

#include <iosfwd>
#include <optional>
#include <string>

#include "ToolIO.h"
#include "uSealKeys.h"
#include "uSecret.h"

// What a secret is asked with, and what is said where it is not given.
struct TSecretPrompts {
    std::string First;       // asked on the terminal
    std::string Again;       // asked a second time; empty: asked once
    std::string NoTerminal;  // the usage error where there is no terminal to ask on
    std::string Differ;      // where the two answers differ
    std::string NoStdin;     // where standard input holds no line
    std::string Empty;       // where the secret is empty; empty: an empty one is taken
};

// A private key of keygen: the key that opens sealed plans, and the signing
// pair that vouches for them (empty for a key of the first kind).
struct TPrivateKey {
    TSecretBytes Box;
    TSignerKeyPair Signer;
};

class TSecretInput {
public:
    // The next line of `in` without its CR; nothing at its end.
    static std::optional<std::string> StdinLine(std::istream& in);
    // The secret: the first line of standard input (without its CR) with
    // `fromStdin`, else asked on the terminal. Throws TToolError.
    static std::string Read(TToolIO& io, bool fromStdin, const TSecretPrompts& prompts);

    // `utf8` as a plan holds a password, in code page 1250; `utf8` is wiped.
    // Where a character does not fit, throws without naming it: nothing of a
    // password is ever printed.
    static std::string InPlanCodePage(std::string& utf8);
    // The same, kept in locked memory.
    static TSecretBytes InPlanCodePageSecret(std::string& utf8);

    // The private key in the file at `path`, its passphrase (where it has one)
    // read as Read does with `passphrase`. Refused where group or others may
    // read a key that no passphrase guards. Throws TToolError.
    // With `passphraseFile`, the passphrase is that file's first line.
    static TPrivateKey ReadPrivateKey(const std::string& path, TToolIO* io, bool fromStdin,
                                      const std::string& noTerminal,
                                      const std::optional<std::string>& passphraseFile = std::nullopt);
    // The first line of the file at `path` (without its line end), refused
    // where it is a regular file that group or others may read. /dev/fd/N
    // reads a descriptor the caller opened. Throws TToolError.
    static std::string PassphraseFileLine(const std::string& path);
};

// What a new password is asked with on the terminal, and what is said where
// there is none.
struct TNewPasswordPrompts {
    std::string First;
    std::string Again;
    std::string NoTerminal;
};

// A new plan's password, as the plan holds it (code page 1250): the first line
// of standard input with `fromStdin`, else asked twice on the terminal without
// echo. Never empty. Throws TToolError.
std::string NewPassword(TToolIO& io, bool fromStdin, const TNewPasswordPrompts& prompts);

// The whole small file at `path` (a key file). Throws TToolError.
std::string ReadKeyFile(const std::string& path);
// The same for a private key, which is refused where group or others may
// read it and no passphrase guards it.
std::string ReadPrivateKeyFile(const std::string& path);
