// TStaging on Windows: the same transaction, on handles and security
// descriptors. The staging folder lets in its user (and the system) alone
// while the batch is made; at the end it takes the security DIR is to have,
// and its inheritable entries pass on to the plans in it; passwords.csv keeps
// a protected descriptor of its own.

#include "Staging.h"

#include <windows.h>

#include <aclapi.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "PlanFile.h"
#include "ToolError.h"
#include "Translate.h"
#include "uWinFile.h"

using namespace WinFile;

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The entries of `dacl` that are its own, not passed on from its parent; an
// empty `acl` stands for no DACL at all (everyone let in).
void OwnEntries(const ACL* dacl, std::string& acl)
{
    acl.clear();
    if (dacl == nullptr) return;
    acl.assign(reinterpret_cast<const char*>(dacl), dacl->AclSize);
    auto* copy = reinterpret_cast<PACL>(acl.data());
    for (DWORD i = copy->AceCount; i-- > 0;) {
        void* entry = nullptr;
        if (::GetAce(copy, i, &entry) && (static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) != 0)
            ::DeleteAce(copy, i);
    }
}

}  // namespace

TStaging::TStaging(std::string dir, std::ostream& err) : dir_(std::move(dir)), err_(err)
{
    // Either separator; a root (C:\, \) keeps its own.
    while (dir_.size() > 1 && IsSeparator(dir_.back()) && dir_[dir_.size() - 2] != ':') dir_.pop_back();
    const auto cut = dir_.find_last_of("/\\:");
    if (cut == std::string::npos) {
        parent_.assign(1, '.');  // not = ".": GCC 12 warns falsely (-Wrestrict)
        base_ = dir_;
    } else {
        const bool root = cut == 0 || dir_[cut] == ':' || dir_[cut - 1] == ':';
        parent_ = dir_.substr(0, root ? cut + 1 : cut);
        base_ = dir_.substr(cut + 1);
    }
    // Appended piece by piece: GCC 12 at -O2 warns falsely (-Wrestrict) on "." + std::string&&.
    prefix_.assign(1, '.');
    prefix_.append(base_).append(".new-batch-");
}

void TStaging::Start()
{
    if (base_.empty() || base_ == "." || base_ == "..") Fail(EINVAL);
    parentFd_.Reset(TOwnFolder::OpenPath(parent_));
    if (!parentFd_) Fail(errno);

    const TFileDescriptor there(
        TOwnFolder::OpenEntry(parentFd_.Get(), base_, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL));
    if (there) {
        TFileInfo info;
        if (!Describe(there.Get(), info)) Fail(errno);
        // A reparse point is not a folder to fill: it is refused as a file would be.
        if (IsLink(info) || !IsFolder(info)) Fail(EEXIST);
        std::vector<std::string> names;
        if (!TOwnFolder::Names(there.Get(), names) || !names.empty())
            throw TToolError::Failure(Format(_("{1} is not empty; give a new or an empty folder"), {dir_}));
        wanted_.Existing = true;
        wanted_.Volume = info.Volume;
        wanted_.Index = info.Index;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const DWORD read = ::GetSecurityInfo(HandleOf(there.Get()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, &dacl, nullptr, &descriptor);
        if (read != ERROR_SUCCESS) Fail(ErrnoOf(read));
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ::GetSecurityDescriptorControl(descriptor, &control, &revision);
        wanted_.Protected = (control & SE_DACL_PROTECTED) != 0;
        OwnEntries(dacl, wanted_.Acl);
        ::LocalFree(descriptor);
    } else if (errno != ENOENT) {
        Fail(errno);
    }

    RemoveLeftovers();
    staging_ = TOwnFolder::Make(parentFd_.Get(), parent_, prefix_, 0700);
    // Held while the batch is made: a later run takes a folder whose lock it
    // can take for a killed run's leftover.
    staging_->Lock();
}

void TStaging::WritePrivate(const std::string& name, const std::string& bytes) const
{
    // Written with no rights for others, the file gets a protected owner-only
    // descriptor of its own before it holds a byte (the file layer's rule), so
    // neither the staging folder nor DIR passes anything on to it.
    TPlanFile::WriteOtherAt(Fd(), name, Shown(name), bytes, 0600);
}

void TStaging::Finish()
{
    const int fd = staging_->Fd();
    // A new DIR has no entries of its own and takes its parent's, as any
    // folder made there; an empty DIR that was there keeps its own.
    ACL none;
    ::InitializeAcl(&none, sizeof none, ACL_REVISION);
    PACL acl = &none;
    if (wanted_.Existing) acl = wanted_.Acl.empty() ? nullptr : reinterpret_cast<PACL>(wanted_.Acl.data());
    const SECURITY_INFORMATION which =
        DACL_SECURITY_INFORMATION |
        (wanted_.Protected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    // Set in the same parent as DIR's, so that what it passes on is the same;
    // the plans in it take the folder's inheritable entries now.
    if (const DWORD set = ::SetSecurityInfo(HandleOf(fd), SE_FILE_OBJECT, which, nullptr, nullptr, acl, nullptr);
        set != ERROR_SUCCESS)
        Fail(ErrnoOf(set));

    const auto replaced = [&] {
        return TToolError::Failure(Format(_("{1} was replaced while the batch was made; nothing was put at {2}"),
                                          {staging_->Shown(), dir_}));
    };
    if (!staging_->StillNamed()) throw replaced();
    if (wanted_.Existing) {
        // Windows renames nothing over a folder: the empty DIR goes first,
        // while it still is the folder looked at and still empty.
        const TFileDescriptor there(TOwnFolder::OpenEntry(
            parentFd_.Get(), base_, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, false));
        TFileInfo info;
        if (!there && errno != ENOENT) Fail(errno);
        if (there) {
            if (!Describe(there.Get(), info)) Fail(errno);
            if (IsLink(info) || !IsFolder(info) || info.Volume != wanted_.Volume || info.Index != wanted_.Index)
                Fail(EEXIST);
            if (!TOwnFolder::Delete(there.Get()))
                throw TToolError::Failure(Format(_("{1} is not empty; give a new or an empty folder"), {dir_}));
        }
    }
    if (!staging_->Rename(base_)) Fail(errno);
    // The name now held: the batch, or something swapped in between.
    if (!staging_->StillNamed()) throw replaced();
    staging_.reset();
}
