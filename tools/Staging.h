#pragma once
// new-batch's folder transaction: the batch is made in a hidden folder beside
// DIR, `.DIR.new-batch-XXXXXX` (six random letters and digits), and renamed
// to DIR in one step, so that the plans and passwords.csv appear together or
// not at all, even when the tool is killed. Everything in it is written and
// removed through the folder's descriptor. DIR comes out as `mkdir` would
// make it, or as the empty folder was: mode, group, setgid and ACLs (on
// Windows: the security a new folder takes from its parent, or the empty
// folder's own).
//
//   TStaging staging(dir, io.Err);
//   staging.Start();
//   plan.WriteAt(staging.Fd(), name, staging.Shown(name));
//   staging.Finish();

#include <sys/types.h>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "OwnFolder.h"
#include "uFileDescriptor.h"

class TStaging {
public:
    // `err` hears of what is found where a staging folder should be and left alone.
    TStaging(std::string dir, std::ostream& err);
    TStaging(const TStaging&) = delete;
    TStaging& operator=(const TStaging&) = delete;
    // Removes the staging folder of a batch that did not finish.
    ~TStaging();

    // Refuses a DIR that is there and not an empty folder; removes the
    // leftovers of this user's killed runs; makes the staging folder, open
    // to its owner alone while the passwords are in it, with DIR's group and
    // default ACL, so that each file made in it gets what it would in DIR.
    // Throws TToolError.
    void Start();

    // The staging folder, for writing into it.
    int Fd() const { return staging_->Fd(); }
    // A file of the batch as the user knows it: DIR/name.
    std::string Shown(const std::string& name) const { return TOwnFolder::Join(dir_, name); }

    // Writes a file that its owner alone may read (no ACL entry lets anyone
    // else in). Throws TToolError.
    void WritePrivate(const std::string& name, const std::string& bytes) const;

    // DIR gets its mode and ACL, and the batch takes its name, while that
    // name still is the folder made. Throws TToolError.
    void Finish();

    // Whether a staging folder may hold `name`: a plan, passwords.csv, or
    // a temporary file of their write.
    static bool LooksLikeBatchFile(const std::string& name);

private:
    // The settings DIR is to have.
#ifdef _WIN32
    // An empty DIR that was there: which folder it was, and its own entries
    // of its security descriptor (a self-relative ACL), protected or taking
    // its parent's. A new DIR takes its parent's alone.
    struct TSettings {
        bool Existing = false;
        std::uint64_t Volume = 0, Index = 0;
        std::string Acl;
        bool Protected = false;
    };
#else
    struct TSettings {
        bool Existing = false;
        mode_t Mode = 0;
        gid_t Group = 0;
        std::optional<std::string> AccessAcl, DefaultAcl;
    };
#endif

    void RemoveLeftovers() const;
    void Abandon();
    [[noreturn]] void Fail(int error) const;

    std::string dir_, parent_, base_, prefix_;
    std::ostream& err_;
    TFileDescriptor parentFd_;
    TSettings wanted_;
    std::optional<TOwnFolder> staging_;
};
