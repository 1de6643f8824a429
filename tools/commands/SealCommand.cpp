/*
 * Turns classic plans into sealed ones and back, in place. Sealing goes in stages: arguments are
 * checked, all plans loaded, all passwords obtained and the password list written, and only then
 * are the plans saved one after another. A failure in an early stage thus leaves every plan as it
 * was, while one during the saves leaves the earlier plans sealed and names them. Unsealing works
 * on a plan that its base command has already loaded, and changes nothing but the envelope.
 */
#include "SealCommand.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <cstdint>
#include <utility>

#include "CodePage1250.h"
#include "PasswordList.h"
#include "PasswordMaker.h"
#include "PlanFile.h"
#include "PlanSecrets.h"
#include "SecretInput.h"
#include "ToolError.h"
#include "ToolFiles.h"
#include "Translate.h"

namespace {

// A plan loaded, checked and locked, waiting for its new envelope.
struct TToSeal {
    std::string Path;
    TWorkingWithSingleXML Plan;
    // Replaced by a newly built document when the plan gets a new password; with --keep-password
    // it is saved just as it was loaded.
    std::string Document;  // as loaded
};

// The same file named twice would be sealed twice, the second time under a
// lock the first one holds.
void RefuseTheSamePlanTwice(const std::vector<std::string>& paths)
{
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> seen;
    for (const std::string& path : paths) {
        std::uint64_t device = 0, inode = 0;
        if (!ToolFiles::Identity(path, device, inode)) continue;  // loading it names the cause
        // emplace leaves an existing entry alone, so on a clash `at` still holds the first path
        // and the message can name both.
        const auto [at, added] = seen.emplace(std::pair{device, inode}, path);
        if (!added) throw TToolError::Usage(Format(_("{1} and {2} are the same plan"), {at->second, path}));
    }
}

}  // namespace

std::string TSealCommand::Summary() const
{
    return _("seal classic plans, each with a new password: only it (or the recipient's key) reads them");
}

std::string TSealCommand::Synopsis() const
{
    return _("PLAN... [--password-stdin | --out-passwords FILE | --keep-password] [--recipient FILE.pub | --key FILE]");
}

std::string TSealCommand::Description() const
{
    return _("Turns classic plans into sealed ones, in place. Everyone who could read a\n"
             "classic plan could read its password too, so each plan gets a new one: asked\n"
             "twice on the terminal, without echo, for each plan; read as the first line of\n"
             "standard input with --password-stdin (one plan); or, with --out-passwords,\n"
             "made from the system's random source as new-batch makes them and listed in\n"
             "FILE, a new file readable by its owner alone, as new-batch's passwords.csv.\n"
             "The plan's document keeps everything else; its counter goes one up, as at a\n"
             "save. Nobody without the new password can read the plan, and no byte of it\n"
             "can be changed unnoticed. With --recipient, the holder of the matching\n"
             "private key (wakanto-plan keygen) can read it too; with --key, that key\n"
             "vouches for the plan, and opens it too.\n"
             "\n"
             "Every plan is loaded and checked before any is changed, and FILE is written\n"
             "before the first plan is: a plan that is sealed, cannot be read, or on which\n"
             "another program holds a lock of any kind stops the run with nothing written.\n");
}

std::vector<TOptionSpec> TSealCommand::Options() const
{
    // Execute lets at most one of the first three be given. It does not read recipient and key
    // itself: they reach TSealing with the whole of args.
    return {{"password-stdin", false, false, "", N_("read the plan's new password from standard input (one plan)")},
            {"out-passwords", true, false, N_("FILE"),
             N_("give each plan a new password from the system's random source, listed in the new FILE")},
            {"keep-password", false, false, "",
             N_("keep each plan's old password, which everyone who could read the classic file knows")},
            {"recipient", true, false, N_("FILE"), N_("let this public key (wakanto-plan keygen) open the plan too")},
            {"key", true, false, N_("FILE"),
             N_("vouch for the plan with this private key (wakanto-plan keygen), which opens it too")}};
}

// Returns 0 only once every plan is sealed; failures leave by a throw.
int TSealCommand::Execute(const TParsedArgs& args, TToolIO& io) const
{
    const std::vector<std::string>& paths = args.Positionals;
    if (paths.empty()) throw TToolError::Usage(_("missing FILE"));
    const bool keep = args.Has("keep-password");
    const bool fromStdin = args.Has("password-stdin");
    const auto listFile = args.Value("out-passwords");
    // Without this, an empty name would count as a chosen password list and fail only later.
    if (listFile && listFile->empty()) throw TToolError::Usage(Format(_("missing {1}"), {"--out-passwords"}));
    // Each choice counts as 1, so two of them give 2 and are refused. With none, the sum is 0 and
    // the passwords are asked for on the terminal.
    if (int(keep) + int(fromStdin) + int(listFile.has_value()) > 1)
        throw TToolError::Usage(Format(_("{1}, {2} and {3} exclude each other"),
                                       {"--password-stdin", "--out-passwords", "--keep-password"}));
    // Standard input supplies a single line, which cannot serve several plans.
    if (fromStdin && paths.size() > 1)
        throw TToolError::Usage(Format(_("{1} gives the password of one plan; give {2} for several"),
                                       {"--password-stdin", "--out-passwords"}));
    RefuseTheSamePlanTwice(paths);
    // Asked this early so that a name already taken stops the run before any plan is loaded. The
    // file itself is made much later, by WriteNew.
    if (listFile) TPasswordList::RefuseExisting(*listFile);
    const TSealing sealing(args, io, TSealWhen::Always);

    // All plans stay loaded and locked until the end, so the need for open files grows with their
    // number: five plans ask for room for 10.
    ToolFiles::RoomForOpenFiles(2 * paths.size());
    // Held through pointers, so that a loaded plan keeps its address while the vector grows.
    std::vector<std::unique_ptr<TToSeal>> plans;
    for (const std::string& path : paths) {
        auto plan = std::make_unique<TToSeal>();
        plan->Path = path;
        // The whole loop ends before anything is written, so a plan that cannot be loaded, even
        // the last one, stops the run with no file changed.
        plan->Document = TPlanFile::Load(path, plan->Plan, io.Err, TPlanUse::Rewrite).Document;
        // The old password is about to become the one that seals the plan, so it may not be empty.
        if (keep && plan->Plan.EmployeeData.Pwd.empty())
            throw TToolError::Failure(Format(_("{1} has no password to seal it with"), {path}));
        plans.push_back(std::move(plan));
    }

    // Every new password is had before any plan changes.
    TPasswordList list;
    for (const auto& plan : plans) {
        auto& e = plan->Plan.EmployeeData;
        if (keep) {
            io.Err << "wakanto-plan: "
                   << Format(_("warning: {1} keeps its old password, which everyone who could read the classic "
                               "file knows"),
                             {plan->Path})
                   << '\n';
            // Skips the rebuilding below, which keeps the document byte for byte and its counter
            // where it was.
            continue;
        }
        e.Pwd.clear();  // wiped
        if (listFile) {
            std::string password = TPasswordMaker::Make();
            e.Pwd = password;  // the alphabet is the same in code page 1250
            // The plan's texts are in code page 1250 and the list takes UTF-8. The list keeps the
            // password until WriteNew, which is why only the local copy is wiped here.
            list.Add(TCodePage1250::ToUtf8ForDisplay(e.IdEmployee), TCodePage1250::ToUtf8ForDisplay(e.Name),
                     TCodePage1250::ToUtf8ForDisplay(e.Surname), plan->Path, password);
            WipeString(password);
        } else {
            // The prompts name the plan because several may be asked about in turn. With
            // --password-stdin this runs once, as more than one plan was refused above.
            std::string password =
                NewPassword(io, fromStdin,
                            {Format(_("New password for {1}: "), {plan->Path}),
                             Format(_("Repeat the new password for {1}: "), {plan->Path}),
                             _("no terminal to ask for the new passwords on; give --password-stdin (one plan) "
                               "or --out-passwords FILE")});
            e.Pwd = password;
            WipeString(password);
        }
        // The counter goes one up, as at a save: the classic copy is older.
        WipeString(plan->Document);
        // Must come after Pwd is set, as the document is built from the plan's data.
        plan->Document = plan->Plan.BuildDocument();
    }
    // Has to come before the first save: if the list failed afterwards, plans would already be
    // sealed with passwords nobody had been given.
    if (listFile) list.WriteNew(*listFile);

    // Paths already saved, for the note below.
    std::vector<std::string> sealed;
    for (const auto& plan : plans) {
        auto& p = plan->Plan;
        try {
            // With --key the statement is made from the new password: the employee's key derives from it.
            p.SetEnvelope(sealing.For(p.EmployeeData.Pwd, p.EmployeeData.IdEmployee, p.PlanData.IdYear));
            // Writes the plan under the envelope set just before; in the other order the file
            // would keep its classic one.
            TPlanFile::Save(plan->Path, p, plan->Document);
        } catch (const TToolError&) {
            // Saved plans are not turned back. If the third of three fails, the note lists the
            // first two, so that the user knows which passwords now apply; if the first fails,
            // there is no note.
            std::string done;
            for (const std::string& path : sealed) done += (done.empty() ? "" : ", ") + path;
            if (!sealed.empty())
                io.Err << "wakanto-plan: "
                       << Format(_("note: sealed before the failure below, with their new passwords: {1}"), {done})
                       << '\n';
            // Passes on the same error, so the note comes in addition to the real cause.
            throw;
        }
        WipeString(plan->Document);
        sealed.push_back(plan->Path);
    }
    return 0;
}

std::string TUnsealCommand::Summary() const
{
    return _("turn a sealed plan back into a classic one");
}

std::string TUnsealCommand::Synopsis() const
{
    return _("PLAN [--password-stdin | --key FILE]");
}

std::string TUnsealCommand::Description() const
{
    return _("Turns a sealed plan back into a classic one, in place, its document unchanged,\n"
             "for an office whose other programs read classic plans only. A classic plan is\n"
             "read by anyone who has the file, password included.\n");
}

TPlanOpening TUnsealCommand::Opening() const
{
    // Whoever opens the plan may take its envelope off; nothing is vouched.
    return {.Use = TPlanUse::Rewrite, .JudgedByKey = false};
}

int TUnsealCommand::ExecuteOn(TLoadedPlan& loaded, const TParsedArgs&, TToolIO&) const
{
    // Refused rather than rewritten, since a classic plan has no seal to take off.
    if (!loaded.Load.Sealed) throw TToolError::Failure(Format(_("{1} is not sealed"), {loaded.Path}));
    loaded.Plan.SetEnvelope(MakeClassicEnvelope());
    // Saves the loaded document, not one from BuildDocument, so the counter does not move and only
    // the envelope differs.
    TPlanFile::Save(loaded.Path, loaded.Plan, loaded.Load.Document);
    return 0;
}
