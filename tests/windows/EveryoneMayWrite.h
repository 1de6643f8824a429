#pragma once
// Windows tests: a file or folder opened to every user, as a colleague's
// careless share would leave it.

#include <windows.h>

#include <aclapi.h>

#include <filesystem>

// Grants Everyone `access` to `path`, passed on to what is made in a folder
// as `inheritance` says (SUB_CONTAINERS_AND_OBJECTS_INHERIT, an inherit-only
// entry...); false where the system keeps no ACLs.
inline bool LetEveryone(const std::filesystem::path& path, DWORD access, DWORD inheritance = NO_INHERITANCE)
{
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    EXPLICIT_ACCESSW everyone{};
    everyone.grfAccessPermissions = access;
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

inline bool LetEveryoneWrite(const std::filesystem::path& path)
{
    return LetEveryone(path, FILE_GENERIC_WRITE);
}
