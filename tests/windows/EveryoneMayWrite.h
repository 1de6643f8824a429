#pragma once
// Windows tests: a file or folder opened to every user's writes, as a
// colleague's careless share would leave it.

#include <windows.h>

#include <aclapi.h>

#include <filesystem>

// Grants Everyone write access to `path` (with `inheritance`, to what is made
// inside it); false where the system keeps no ACLs.
inline bool LetEveryoneWrite(const std::filesystem::path& path, DWORD inheritance = NO_INHERITANCE)
{
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    EXPLICIT_ACCESSW everyone{};
    everyone.grfAccessPermissions = FILE_GENERIC_WRITE;
    everyone.grfAccessMode = GRANT_ACCESS;
    everyone.grfInheritance = inheritance;
    everyone.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    everyone.Trustee.ptstrName = const_cast<wchar_t*>(L"Everyone");
    PACL widened = nullptr;
    const bool set = ::SetEntriesInAclW(1, &everyone, old, &widened) == ERROR_SUCCESS &&
                     ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, widened,
                                             nullptr) == ERROR_SUCCESS;
    ::LocalFree(widened);
    ::LocalFree(descriptor);
    return set;
}
