// The counter ledger's file on Windows: read only when it is the user's own
// and nobody else may write it, and updated under a lock.

#include <cerrno>

#include "uCounterLedger.h"
#include "uSafetyCopy.h"
#include "uWinFile.h"

using namespace WinFile;

TLedgerRead TCounterLedger::Read(int folderFd, const std::string& name, int& error)
{
    highest_.clear();
    error = 0;
    const TFileDescriptor fd(OpenFile(PathIn(folderFd, name), GENERIC_READ | READ_CONTROL, OPEN_EXISTING));
    if (!fd) {
        error = errno;
        return error == ENOENT ? TLedgerRead::Missing : TLedgerRead::Unreadable;
    }
    TFileInfo info;
    if (!Describe(fd.Get(), info)) return error = errno, TLedgerRead::Unreadable;
    // Whoever else may write it could lower what it remembers.
    if (IsLink(info) || IsFolder(info) || !info.IsDisk || !GuardedAsOwn(HandleOf(fd.Get())))
        return TLedgerRead::Unsafe;
    if (info.Size > MaxSize) return TLedgerRead::Damaged;
    std::string text;
    if (!ReadWhole(fd.Get(), info.Size, text)) return error = errno, TLedgerRead::Unreadable;
    return Parse(text) ? TLedgerRead::Read : TLedgerRead::Damaged;
}

TLedgerRead TCounterLedger::ReadFile(const std::string& path, int& error)
{
    const std::wstring full = LongPath(path);
    const std::size_t slash = full.rfind(L'\\');
    const TFileDescriptor folderFd(OpenFolder(full.substr(0, slash)));
    if (!folderFd) {
        error = errno;
        return TLedgerRead::Unreadable;
    }
    return Read(folderFd.Get(), Narrow(full.substr(slash + 1)), error);
}

TFileResult OwnCounters::Update(const std::function<bool(TCounterLedger&)>& change)
{
    TFileDescriptor folder;
    std::string path;
    if (TFileResult opened = SafetyCopy::OpenStateFolder(true, folder, path, ""); !opened) return opened;
    // Held until written: two runs at once must not undo each other's
    // counters. A folder cannot be locked on Windows; a file beside the record can.
    TOwnerOnly security;
    const HANDLE lockFile =
        ::CreateFileW(PathIn(folder.Get(), Name + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security.Attributes(), OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const TFileDescriptor lock(Adopt(lockFile));
    OVERLAPPED whole{};
    if (!lock || !::LockFileEx(HandleOf(lock.Get()), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole))
        return Fail(TFileStatus::CannotOpen, lock ? LastErrno() : errno, path);
    TCounterLedger ledger;
    int error = 0;
    const TLedgerRead read = ledger.Read(folder.Get(), Name, error);
    if (read == TLedgerRead::Unreadable) return Fail(TFileStatus::CannotOpen, error, path + "\\" + Name);
    const bool anew = read == TLedgerRead::Damaged || read == TLedgerRead::Unsafe;
    if (!change(ledger) && !anew) return {};
    return ledger.Write(folder.Get(), Name);
}
