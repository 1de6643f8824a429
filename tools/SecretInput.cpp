/*
 * Takes passwords, passphrases and private keys from a prompt, standard input or a file, and turns
 * them into the form their callers keep. NewPassword runs Read and then InPlanCodePage;
 * ReadPrivateKey loads the key text, fetches a passphrase only if that text needs one, and parses
 * the two together. Key files and passphrase files both go through the two-argument ReadKeyFile,
 * which also reports what kind of file it read so that permissions can be judged. The code page
 * conversions take their input by non-const reference because they wipe the caller's own string.
 */
#include "SecretInput.h"

#include <cerrno>
#include <cstring>
#include <istream>

#include "CodePage1250.h"
#include "ToolError.h"
#include "ToolFiles.h"
#include "Translate.h"
#include "uFileDescriptor.h"

// An empty line gives an empty string, while the end of input gives nothing, so callers can tell
// the two apart. A last line without a newline still counts.
std::optional<std::string> TSecretInput::StdinLine(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // getline removes only the '\n', so "abc\r\n" arrives as "abc\r". One CR is dropped, no more.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string TSecretInput::Read(TToolIO& io, bool fromStdin, const TSecretPrompts& prompts)
{
    std::string secret;
    if (fromStdin) {
        auto line = StdinLine(io.In);
        if (!line) throw TToolError::Failure(prompts.NoStdin);
        secret = std::move(*line);
    } else {
        // A missing AskSecret callback and a callback that returns nothing end alike, in the
        // NoTerminal usage error.
        auto first = io.AskSecret ? io.AskSecret(prompts.First) : std::nullopt;
        if (!first) throw TToolError::Usage(prompts.NoTerminal);
        if (!prompts.Again.empty()) {
            auto second = io.AskSecret(prompts.Again);
            // Compared before the second answer is wiped, since the wipe destroys it. A second
            // prompt that yields nothing counts as a different answer.
            const bool same = second && *second == *first;
            if (second) WipeString(*second);
            if (!same) {
                WipeString(*first);
                throw TToolError::Failure(prompts.Differ);
            }
        }
        secret = std::move(*first);
    }
    if (secret.empty() && !prompts.Empty.empty()) throw TToolError::Failure(prompts.Empty);
    return secret;
}

std::string TSecretInput::InPlanCodePage(std::string& utf8)
{
    try {
        std::string cp1250 = TCodePage1250::FromUtf8(utf8, _("the password"));
        WipeString(utf8);
        return cp1250;
    } catch (const TToolError&) {
        WipeString(utf8);
        // Without the character: nothing of a password is ever printed.
        throw TToolError::Failure(_("the password holds a character that code page 1250 cannot hold"));
    }
}

TSecretBytes TSecretInput::InPlanCodePageSecret(std::string& utf8)
{
    // This call has already wiped utf8, on success and on a TToolError. That leaves cp1250 to be
    // wiped here once the TSecretBytes has been made from it.
    std::string cp1250 = InPlanCodePage(utf8);
    TSecretBytes secret = TSecretBytes::Of(cp1250);
    WipeString(cp1250);
    return secret;
}

namespace {
// Declared early because PassphraseFileLine calls it before its definition. Unnamed namespace
// blocks in one source file are the same namespace, so this matches the definition further down.
std::string ReadKeyFile(const std::string& path, ToolFiles::TKind& kind);
}  // namespace

std::string TSecretInput::PassphraseFileLine(const std::string& path)
{
    ToolFiles::TKind kind;
    // kind describes the descriptor the text was read from, so the permission check concerns that
    // very file even if the path is replaced meanwhile. A pipe is not a regular file and passes
    // the check.
    std::string text = ReadKeyFile(path, kind);
    // A passphrase others may read guards nothing.
    if (kind.Regular && kind.OthersMayRead) {
        WipeString(text);
        throw TToolError::Failure(
            Format(_("the passphrase file {1} is accessible to other users; make it its owner's alone (chmod 600)"),
                   {path}));
    }
    // Cuts at the first CR or LF: "abc\r\ndef" gives end = 3 and "abc". With no line end, end is
    // npos and substr takes everything; a file that starts with a line break gives an empty
    // passphrase.
    const std::size_t end = text.find_first_of("\r\n");
    std::string line = text.substr(0, end);
    WipeString(text);
    return line;
}

TPrivateKey TSecretInput::ReadPrivateKey(const std::string& path, TToolIO* io, bool fromStdin,
                                         const std::string& noTerminal,
                                         const std::optional<std::string>& passphraseFile)
{
    std::string text = ReadPrivateKeyFile(path);
    TSecretBytes passphrase;
    if (PrivateKeyNeedsPassphrase(text)) {
        // The sources rank: passphrase file, then standard input, then the terminal. typed stays
        // unset when io is null and no file is given, when input is at its end, or when the prompt
        // yields nothing; each ends in the noTerminal usage error.
        std::optional<std::string> typed;
        if (passphraseFile) {
            try {
                typed = PassphraseFileLine(*passphraseFile);
            } catch (...) {
                WipeString(text);
                throw;
            }
        } else if (io != nullptr && fromStdin) typed = StdinLine(io->In);
        else if (io != nullptr && io->AskSecret) typed = io->AskSecret(Format(_("Passphrase for {1}: "), {path}));
        if (!typed) {
            WipeString(text);
            throw TToolError::Usage(noTerminal);
        }
        passphrase = TSecretBytes::Of(*typed);
        WipeString(*typed);
    }
    TPrivateKey key;
    const TKeyRead read = ReadPrivateKeyText(text, passphrase.View(), key.Box, &key.Signer);
    // Wiped before the result is looked at, so neither throw below leaves the key text behind.
    WipeString(text);
    if (read == TKeyRead::WrongPassphrase) throw TToolError::Failure(Format(_("wrong passphrase for {1}"), {path}));
    if (read != TKeyRead::Ok)
        throw TToolError::Failure(Format(_("{1} is not a private key of wakanto-plan keygen"), {path}));
    return key;
}

namespace {

// The text of a key file, with what the file it was read from is.
std::string ReadKeyFile(const std::string& path, ToolFiles::TKind& kind)
{
    const TFileDescriptor fd = ToolFiles::OpenToRead(path);
    if (!fd || !ToolFiles::Describe(fd.Get(), kind))
        throw TToolError::Failure(Format(_("cannot read {1}: {2}"), {path, std::strerror(errno)}));
    std::string text;
    // Far more than a key file holds is not read.
    if (!ToolFiles::ReadUpTo(fd.Get(), 4096, text)) {
        // Saved first, because a later call may change errno before the message is built. A failed
        // read may have left part of a secret in text, hence the wipe.
        const int error = errno;
        WipeString(text);
        throw TToolError::Failure(Format(_("cannot read {1}: {2}"), {path, std::strerror(error)}));
    }
    return text;
}

}  // namespace

std::string ReadKeyFile(const std::string& path)
{
    ToolFiles::TKind kind;
    return ReadKeyFile(path, kind);
}

std::string ReadPrivateKeyFile(const std::string& path)
{
    ToolFiles::TKind kind;
    std::string text = ReadKeyFile(path, kind);
    // As ssh: a key that others may read is no longer the owner's alone,
    // unless its passphrase still guards it. (What is no key at all is
    // named as such by the caller.)
    TSecretBytes plain;
    // A trial parse with an empty passphrase: Ok means that nothing guards the key. A guarded key,
    // or text that is no key, gives another result and is returned. The trial runs only when
    // others may read the file, and its parsed key is dropped.
    if (kind.OthersMayRead && ReadPrivateKeyText(text, {}, plain) == TKeyRead::Ok) {
        WipeString(text);
        throw TToolError::Failure(Format(_("the private key {1} has no passphrase and is accessible to other users"),
                                         {path}));
    }
    return text;
}

std::string NewPassword(TToolIO& io, bool fromStdin, const TNewPasswordPrompts& prompts)
{
    // The braces fill TSecretPrompts by position: First, Again, NoTerminal, Differ, NoStdin,
    // Empty. All are strings, so the compiler would not notice a swap. A non-empty Empty message
    // is what makes Read refuse an empty password.
    std::string password = TSecretInput::Read(io, fromStdin,
                                              {prompts.First, prompts.Again, prompts.NoTerminal,
                                               _("the two passwords differ"), _("no password on standard input"),
                                               _("the password is empty")});
    return TSecretInput::InPlanCodePage(password);
}
