/*
 * Makes a key pair and writes it as two files, the private key under the name given with --out and
 * the public one beside it with ".pub" added. Execute settles the arguments and both file names
 * first, then takes the passphrase, makes the pair, and writes the private file before the public
 * one. The texts that held secrets are wiped as soon as the next step has what it needs from them.
 */
#include "KeygenCommand.h"

#include <istream>

#include "PlanFile.h"
#include "SecretInput.h"
#include "ToolError.h"
#include "Translate.h"
#include "uSealKeys.h"

std::string TKeygenCommand::Summary() const
{
    return _("make the key pair that opens every sealed plan made for it");
}

std::string TKeygenCommand::Synopsis() const
{
    return _("--out FILE [--passphrase-stdin | --no-passphrase] [--force]");
}

std::string TKeygenCommand::Description() const
{
    return _("Makes a key pair: the private key in FILE, readable by its owner alone, and\n"
             "the public key in FILE.pub. Plans made or sealed with --recipient FILE.pub are\n"
             "read with --key FILE, without their passwords. The private key is itself\n"
             "enciphered with a passphrase, asked twice on the terminal or read with\n"
             "--passphrase-stdin; --no-passphrase leaves it plain, guarded by its mode alone.\n"
             "It says which file to hand out and which to keep: a lost private key cannot\n"
             "be recovered.\n") +
           std::string("\n") +
           _("Plans made or sealed with --key FILE are vouched for by it: report and check\n"
             "with --key FILE name any such plan that was swapped or sealed again by someone\n"
             "without its password.\n");
}

std::vector<TOptionSpec> TKeygenCommand::Options() const
{
    return {
        {"out", true, false, N_("FILE"), N_("the private key to write; the public key goes to FILE.pub (required)")},
        {"passphrase-stdin", false, false, "", N_("read the private key's passphrase from standard input")},
        {"no-passphrase", false, false, "", N_("write the private key without a passphrase")},
        {"force", false, false, "", N_("replace the files if they exist")},
    };
}

int TKeygenCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    if (!args.Positionals.empty()) throw TToolError::Usage(_("keygen takes no FILE; give --out"));
    const auto out = args.Value("out");
    // An --out given with an empty name counts as missing; otherwise the public key would land in
    // a file called just ".pub".
    if (!out || out->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--out"}));
    const std::string publicFile = *out + ".pub";
    const TExisting existing = Existing(args);
    // Both names are tested before a passphrase is asked for or a key made, so an existing
    // FILE.pub stops the command while FILE is still untouched.
    TPlanFile::RefuseExisting(*out, existing);
    TPlanFile::RefuseExisting(publicFile, existing);

    if (args.Has("passphrase-stdin") && args.Has("no-passphrase"))
        throw TToolError::Usage(Format(_("{1} and {2} exclude each other"), {"--passphrase-stdin", "--no-passphrase"}));
    std::string passphrase;
    // With --no-passphrase the string stays empty, and that empty passphrase is what
    // SignerPrivateKeyText receives below.
    if (!args.Has("no-passphrase"))
        passphrase = TSecretInput::Read(
            io, args.Has("passphrase-stdin"),
            {_("Passphrase: "), _("Repeat the passphrase: "),
             _("no terminal to ask for the passphrase on; give --passphrase-stdin or --no-passphrase"),
             _("the two passphrases differ"), _("no passphrase on standard input"), _("the passphrase is empty")});
    // The passphrase has to be taken over before the wipe on the next line; from then on
    // secretPassphrase is the one to use.
    const TSecretBytes secretPassphrase = TSecretBytes::Of(passphrase);
    WipeString(passphrase);

    TSignerKeyPair pair;
    if (!MakeSignerKeyPair(pair)) throw TToolError::Failure(_("cannot make a key pair"));
    std::string text = SignerPrivateKeyText(pair, secretPassphrase.View());
    // An empty text is the failure sign here, and it must be caught before the write, or an empty
    // file would stand where the private key belongs.
    if (text.empty()) throw TToolError::Failure(_("cannot protect the key: not enough memory"));
    // The private key text is wiped whether the write succeeds or throws; the error itself goes on
    // to the caller unchanged.
    try {
        // Mode 0600 lets the owner read and write the file and gives group and others nothing. The
        // public file below is written without a mode of its own.
        TPlanFile::WriteOther(*out, text, existing, 0600);
    } catch (...) {
        WipeString(text);
        throw;
    }
    WipeString(text);
    // Written second, so a new public key is not put in place when saving its private key has
    // failed.
    TPlanFile::WriteOther(publicFile, SignerPublicKeyText(pair.Public), existing);
    // Which file is which is not plain from the names alone, and the private
    // key is the one thing here that nothing can make again.
    io.Out << Format(_("wrote the public key to {1}: hand this one out; plans are sealed for it with --recipient {1}"),
                     {publicFile})
           << '\n'
           << Format(_("wrote the private key to {1}: keep it to yourself, with a backup in a safe place; a lost "
                       "private key cannot be recovered, and the plans sealed for it then open only with their own "
                       "passwords"),
                     {*out})
           << '\n';
    if (args.Has("no-passphrase"))
        io.Out << _("the private key has no passphrase: whoever can read its file can open the plans sealed for it")
               << '\n';
    return 0;
}
