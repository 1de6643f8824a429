// The counter ledger's file on POSIX: read only when it is the user's own
// regular file that nobody else may write, and updated under a lock.

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "uCounterLedger.h"
#include "uFileSteps.h"
#include "uSafetyCopy.h"

using namespace FileSteps;

TLedgerRead TCounterLedger::Read(int folderFd, const std::string& name, int& error)
{
    highest_.clear();
    error = 0;
    const TFileDescriptor fd(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        error = errno;
        if (error == ENOENT) return TLedgerRead::Missing;
        return error == ELOOP ? TLedgerRead::Unsafe : TLedgerRead::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return error = errno, TLedgerRead::Unreadable;
    // Whoever else may write it could lower what it remembers.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) return TLedgerRead::Unsafe;
    if (st.st_size > MaxSize) return TLedgerRead::Damaged;
    std::string text;
    if (!ReadWhole(fd.Get(), st.st_size, text)) return error = errno, TLedgerRead::Unreadable;
    return Parse(text) ? TLedgerRead::Read : TLedgerRead::Damaged;
}

TLedgerRead TCounterLedger::ReadFile(const std::string& path, int& error)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const TFileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        error = errno;
        return TLedgerRead::Unreadable;
    }
    return Read(folderFd.Get(), slash == std::string::npos ? path : path.substr(slash + 1), error);
}

TFileResult OwnCounters::Update(const std::function<bool(TCounterLedger&)>& change)
{
    TFileDescriptor folder;
    std::string path;
    if (TFileResult opened = SafetyCopy::OpenStateFolder(true, folder, path, ""); !opened) return opened;
    // Held until written: two runs at once must not undo each other's counters.
    const TFileDescriptor lock(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock || ::flock(lock.Get(), LOCK_EX) != 0) return Fail(TFileStatus::CannotOpen, errno, path);
    TCounterLedger ledger;
    int error = 0;
    const TLedgerRead read = ledger.Read(folder.Get(), OwnCounters::Name, error);
    // What is not a record of the user's own is not taken; the new one is
    // renamed over it, never written through it.
    if (read == TLedgerRead::Unreadable) return Fail(TFileStatus::CannotOpen, error, path + "/" + OwnCounters::Name);
    const bool anew = read == TLedgerRead::Damaged || read == TLedgerRead::Unsafe;
    if (!change(ledger) && !anew) return {};
    return ledger.Write(folder.Get(), OwnCounters::Name);
}
