// The plan road on Windows, the twin of uKWTools.cpp, uPlanOpen.cpp,
// uPlanReplace.cpp and uPlainFile.cpp: the same examine / choose / carry-out
// and the same results, on handles and UTF-16 paths. The plan's folder is
// held open while the plan is, and every later name in it is taken from that
// handle. Reparse points (symbolic links, junctions) are never followed.

#include <algorithm>
#include <cerrno>

#include "uPlainFile.h"
#include "uSafetyCopy.h"
#include "uSaveChoice.h"
#include "uTempName.h"
#include "uWinFile.h"

using namespace WinFile;

struct TKWTools::TNewPlanFile {
    TFileResult Result;
    bool Refused = false;
};

namespace {

// Block size for SaveTextToFile; plans and temporary files are written in blocks of PlanChunk.
constexpr std::size_t TextChunk = 1024;

// Compares by code unit without regard to case and independent of the user's language, so C:\Plans
// and c:\plans count as one folder.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Splits `path` into its folder, held open, and the last name. A reparse
// point anywhere on the way shows as a folder whose path, read back from its
// handle, is not the one asked for: that is refused (UnsafeLink).
TFileResult FindPlan(const std::string& path, int& folderFd, std::string& name)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\') return Fail(TFileStatus::NotRegular, EISDIR);
    const std::wstring full = LongPath(path);
    const std::size_t slash = full.rfind(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= full.size()) return Fail(TFileStatus::NotRegular, EISDIR);
    std::wstring folder = full.substr(0, slash);
    name = Narrow(full.substr(slash + 1));
    if (name == "." || name == "..") return Fail(TFileStatus::NotRegular, EISDIR);
    // Cut at its last backslash, \\?\C:\a.txt leaves \\?\C:, which is six characters and means the
    // volume, not its root folder. The backslash put back here makes it the root.
    if (folder.size() <= 6 || folder.back() == L':') folder += L'\\';  // a drive's root
    TFileDescriptor held(OpenFolder(folder));
    if (!held) {
        const int error = errno;
        return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    }
    TFileInfo info;
    if (!Describe(held.Get(), info)) return Fail(TFileStatus::CannotOpen, errno);
    std::wstring now = FolderPath(held.Get());
    // Both paths lose a closing backslash before they are compared, or a drive's root would differ
    // from itself.
    if (!now.empty() && now.back() == L'\\') now.pop_back();
    if (folder.back() == L'\\') folder.pop_back();
    // A UNC path comes back as \\?\UNC\...; a short 8.3 name as its long form.
    std::wstring asked(folder);
    // The first call returns the room needed with the closing zero, the second the length without
    // it: for a path of 20 characters, 21 and then 20. If the first call gives 0, the path is
    // compared as it was asked for.
    if (const DWORD n = ::GetLongPathNameW(folder.c_str(), nullptr, 0); n > 0) {
        asked.assign(n, L'\0');
        asked.resize(::GetLongPathNameW(folder.c_str(), asked.data(), n));
    }
    if (IsLink(info) || !IsFolder(info) || (!now.empty() && !SameName(now, asked)))
        return Fail(IsFolder(info) || IsLink(info) ? TFileStatus::UnsafeLink : TFileStatus::CannotOpen,
                    IsFolder(info) || IsLink(info) ? EPERM : ENOTDIR, Narrow(folder));
    // From here the caller owns the folder's descriptor. The failing returns above leave folderFd
    // as it was, and `held` closes the folder.
    folderFd = held.Release();
    return {};
}

// Notes which file the handle stands for and what state it was in. SameFile and SameStamp measure
// against these values, so they must be renewed after a save.
void Remember(TPlanFileHandle& handle, const TFileInfo& info)
{
    handle.Device = info.Volume;
    handle.Inode = info.Index;
    handle.Size = info.Size;
    handle.Modified = info.Modified;
    handle.Changed = info.Changed;
}

// An index is unique only within its volume, so both numbers must agree. The path plays no part: a
// renamed file is still the same file.
bool SameFile(const TPlanFileHandle& handle, const TFileInfo& info)
{
    return info.Volume == handle.Device && info.Index == handle.Inode;
}

// A quick test that reads no content. One differing value is enough for the file to count as
// touched since it was loaded.
bool SameStamp(const TPlanFileHandle& handle, const TFileInfo& info)
{
    return info.Size == handle.Size && info.Modified == handle.Modified && info.Changed == handle.Changed;
}

// What the plan's name holds now, against what was loaded (as on POSIX).
TSaveFacts ExamineName(const TPlanFileHandle& handle, TSaveMode mode, TFileDescriptor& atName)
{
    TSaveFacts facts;
    facts.Mode = mode;
    facts.Open = handle.IsOpen();
    facts.Writable = handle.Writable;
    // A handle that cannot be saved through is reported at once, without looking at the disk.
    if (!facts.Open || !facts.Writable) return facts;

    const std::wstring path = PathIn(handle.FolderFd, handle.Name);
    // Up to three attempts, each asking for less: read and write, then read, then attributes
    // alone. The lesser ones follow only a refusal of access, so that a protected file can still
    // be identified. WritableNow keeps the answer of the first.
    atName.Reset(OpenFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
    facts.WritableNow = static_cast<bool>(atName);
    if (!atName && errno == EACCES) atName.Reset(OpenFile(path, GENERIC_READ, OPEN_EXISTING));
    if (!atName && errno == EACCES) atName.Reset(OpenFile(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    TFileInfo now;
    // The error is 0 only when the name was opened and described; otherwise it comes from
    // whichever of the two steps failed. `now` is filled only in the first case, which is why the
    // tests below look at the error before the folder flag.
    const int error = !atName ? errno : Describe(atName.Get(), now) ? 0 : errno;
    if (error == ENOENT) facts.AtName = TAtName::Nothing;
    else if (error == 0 && IsLink(now)) facts.AtName = TAtName::Link;
    else if (error != 0) facts.AtName = TAtName::Unreadable, facts.Error = error;
    else if (IsFolder(now) || !now.IsDisk) facts.AtName = TAtName::NotRegular;
    // The descriptor is dropped for anything but a regular file, so the caller cannot go on to
    // write through it.
    if (facts.AtName != TAtName::Regular) {
        atName.Reset();
        return facts;
    }
    facts.SameFile = SameFile(handle, now);
    facts.SameStamp = SameStamp(handle, now);
    // The content is compared only when the save depends on it and the name still leads to the
    // loaded file.
    if (mode == TSaveMode::IfUnchanged && facts.SameFile) {
        std::string bytesNow;
        // Unequal sizes settle the question without reading. With 100 bytes loaded and 120 there
        // now, SameBytes is false at once.
        if (static_cast<std::size_t>(now.Size) != handle.Bytes.size()) facts.SameBytes = false;
        else if (!ReadWhole(atName.Get(), now.Size, bytesNow)) facts.ReadError = errno;
        else facts.SameBytes = bytesNow == handle.Bytes;
    }
    // A rename gives the new content to this one name; further hard links would keep the old file.
    // Two links therefore make OneName false.
    facts.OneName = now.Links <= 1;
    // ReplaceFileW keeps the plan's security descriptor, attributes and streams.
    facts.ShowsAttributes = true;
    facts.MayOwn = true;
    return facts;
}

// Looks in three places, because PutNewFile builds a temporary name from the name it is given: for
// the plan itself, for the safety copy beside it, and for the copy in the state folder.
void RemoveSaveLeftovers(const TPlanFileHandle& handle)
{
    SafetyCopy::RemoveLeftovers(handle.FolderFd, handle.Name);
    SafetyCopy::RemoveLeftovers(handle.FolderFd, SafetyCopy::BesideName(handle.Name));
    TFileDescriptor state;
    std::string path;
    if (SafetyCopy::OpenStateFolder(false, state, path))
        SafetyCopy::RemoveLeftovers(state.Get(), SafetyCopy::StateName(handle));
}

void TakeUpSavedPlan(TPlanFileHandle& handle, const std::string& bytes)
{
    ::DeleteFileW(PathIn(handle.FolderFd, SafetyCopy::BesideName(handle.Name)).c_str());
    // The name in the state folder is worked out from the handle, so it is asked for before
    // Remember below gives the handle new values.
    TFileDescriptor state;
    std::string path;
    if (SafetyCopy::OpenStateFolder(false, state, path))
        ::DeleteFileW(PathIn(state.Get(), SafetyCopy::StateName(handle)).c_str());

    TFileInfo now;
    const DWORD access = GENERIC_READ | GENERIC_WRITE;
    TFileDescriptor atName(OpenFile(PathIn(handle.FolderFd, handle.Name), access, OPEN_EXISTING));
    // After a write in place the name still leads to the same file and the descriptor is kept.
    // After a rename it leads to the new file, and the handle has to move over to it.
    if (atName && Describe(atName.Get(), now) && !SameFile(handle, now)) {
        // The plan is now another file: ours, and locked like the old one.
        if (handle.Locked) LockFile(atName.Get());
        // The new descriptor is put in and the one it displaces is closed by the temporary object.
        TFileDescriptor(std::exchange(handle.Fd, atName.Release())).Reset();
    }
    // Without this the next save would compare the file with its state before this save and take
    // the program's own write for a foreign change.
    if (handle.Fd >= 0 && Describe(handle.Fd, now)) Remember(handle, now);
    handle.Bytes = bytes;
}

}  // namespace

// --- the plain pair and the primitives ---------------------------------

bool TKWTools::SaveTextToFile(const std::string& text, const std::string& fileName)
{
    // Writes straight into the named file, which CREATE_ALWAYS empties first. When the result is
    // false, the file may hold only part of the text.
    TFileDescriptor fd(OpenFile(LongPath(fileName), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS));
    if (!fd) return false;
    const bool written = static_cast<bool>(WriteBlocks(fd.Get(), text, TextChunk));
    // Closed even after a failed write, and its result counts, since an error may show only now.
    const bool closed = fd.Close();
    return written && closed;
}

int TKWTools::OpenUnnamedTempFile(int)
{
    errno = EOPNOTSUPP;  // Windows has no unnamed files
    return -1;
}

// CREATE_NEW fails when the name is taken, which MakeTempFile answers with another name; an
// existing file is not opened or emptied. The file stays hidden until NameTempFile.
int TKWTools::CreateTempFile(int folderFd, const std::string& name)
{
    // WRITE_DAC: a file for its owner alone gets its own descriptor through this handle.
    return OpenFile(PathIn(folderFd, name), GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
}

// Keeps to the POSIX manner: the number of bytes taken, which may be fewer than asked, or -1 with
// errno set. The size must fit a long, which has 32 bits on Windows; WriteBlocks sees to that
// through its chunk.
long TKWTools::WriteBlock(int fd, const char* data, unsigned long size)
{
    DWORD written = 0;
    if (!::WriteFile(HandleOf(fd), data, static_cast<DWORD>(size), &written, nullptr)) {
        errno = LastErrno();
        return -1;
    }
    return static_cast<long>(written);
}

int TKWTools::SyncFile(int fd)
{
    if (::FlushFileBuffers(HandleOf(fd))) return 0;
    errno = LastErrno();
    return -1;
}

int TKWTools::CloseFile(int fd)
{
    return TFileDescriptor(fd).Close() ? 0 : -1;
}

int TKWTools::LinkTempFile(int, int, const std::string&)
{
    errno = ENOSYS;  // never reached: every temporary file is named
    return -1;
}

// Replaces a file already at `to`. Write-through makes the call wait until the move has reached
// the disk.
int TKWTools::RenameFile(int folderFd, const std::string& from, const std::string& to)
{
    if (::MoveFileExW(PathIn(folderFd, from).c_str(), PathIn(folderFd, to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = LastErrno();
    return -1;
}

// With a chunk of 1024, 2500 bytes go out as 1024, 1024 and 452. After a short write the loop goes
// on from the first byte not taken.
TFileResult TKWTools::WriteBlocks(int fd, std::string_view bytes, std::size_t chunk)
{
    while (!bytes.empty()) {
        const long w = WriteBlock(fd, bytes.data(), std::min(chunk, bytes.size()));
        // A write that takes nothing and reports no error is turned into EIO, or the loop would
        // not end.
        if (w <= 0) return Fail(TFileStatus::CannotWrite, w < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return {};
}

TFileResult TKWTools::MakeTempFile(int folderFd, const std::string& name, TTempFile& temp)
{
    temp.FolderFd = folderFd;
    int fd = -1, error = 0;
    // Only a name already taken is worth another try; success or a different error ends the loop.
    // Ten taken names in a row are reported as CannotReplace with EEXIST.
    for (int attempt = 0; attempt < 10; ++attempt) {
        temp.Name = TempName::Prefix(name) + TempName::RandomSuffix();
        fd = CreateTempFile(folderFd, temp.Name);
        error = fd < 0 ? errno : 0;
        if (error != EEXIST) break;
    }
    if (fd < 0) return Fail(TFileStatus::CannotReplace, error);
    temp.Fd.Reset(fd);
    // Says that a file stands under temp.Name. Whoever moves it to its final name sets this back
    // to false, because the temporary name is then gone.
    temp.Named = true;
    return {};
}

TFileResult TKWTools::WriteTempFile(TTempFile& temp, const std::string& bytes)
{
    if (TFileResult written = WriteBlocks(temp.Fd.Get(), bytes, PlanChunk); !written) return written;
    // The content is forced to disk before the caller renames the file, so that the final name
    // does not lead to data still waiting in a cache.
    if (SyncFile(temp.Fd.Get()) != 0) return Fail(TFileStatus::CannotWrite, errno);
    return {};
}

TFileResult TKWTools::NameTempFile(TTempFile& temp, int)
{
    // The file has had its name since it was created, so only closing and unhiding are left.
    // Closing comes before the rename, and an error here stops the save while the old file is
    // still in place.
    if (CloseFile(temp.Fd.Release()) != 0) return Fail(TFileStatus::CannotWrite, errno);
    // Hidden only while it is written.
    ::SetFileAttributesW(PathIn(temp.FolderFd, temp.Name).c_str(), FILE_ATTRIBUTE_NORMAL);
    return {};
}

TFileResult TKWTools::PutNewFile(int folderFd, const std::string& name, const std::string& bytes, unsigned mode,
                                 bool replace)
{
    // The new file takes the security the folder passes on, as any file made
    // there; one its owner alone is to read (a private key, a list of
    // passwords: no bits for group or others) gets a protected descriptor of
    // its own before it holds a byte.
    TTempFile temp;
    if (TFileResult made = MakeTempFile(folderFd, name, temp); !made) return made;
    // The mask covers the bits for group and others: 0600 & 077 is 0 and the file is kept to its
    // owner, while 0644 & 077 is 044 and the folder's security stands.
    if ((mode & 077) == 0)
        if (const DWORD kept = KeepToOwner(HandleOf(temp.Fd.Get())); kept != ERROR_SUCCESS)
            return Fail(TFileStatus::CannotWrite, ErrnoOf(kept));
    if (TFileResult written = WriteTempFile(temp, bytes); !written) return written;
    if (TFileResult named = NameTempFile(temp, folderFd); !named) return named;
    if (replace) {
        if (RenameFile(folderFd, temp.Name, name) != 0) {
            const int error = errno;
            // Windows also answers "access denied" when the target is a folder. The attributes
            // tell that case from a real refusal, and errno was saved first because these calls
            // may change the last error.
            return Fail(error == EACCES && ::GetFileAttributesW(PathIn(folderFd, name).c_str()) !=
                                               INVALID_FILE_ATTRIBUTES &&
                                (::GetFileAttributesW(PathIn(folderFd, name).c_str()) & FILE_ATTRIBUTE_DIRECTORY)
                            ? TFileStatus::NotRegular
                            : TFileStatus::CannotReplace,
                        error);
        }
    } else if (!::MoveFileExW(PathIn(folderFd, temp.Name).c_str(), PathIn(folderFd, name).c_str(),
                              MOVEFILE_WRITE_THROUGH)) {
        // Without MOVEFILE_REPLACE_EXISTING the check and the creation are one step.
        const int error = LastErrno();
        return Fail(error == EEXIST || error == EACCES ? TFileStatus::Exists : TFileStatus::CannotReplace, error);
    }
    // The temporary name no longer exists, so there is nothing left under it to clear away.
    temp.Named = false;
    return {};
}

// --- opening and locking -----------------------------------------------

TFileResult TKWTools::OpenPlan(const std::string& path, const TOpenOptions& options, TPlanFileHandle& handle,
                               std::string& bytes)
{
    // Everything is gathered in a local handle and moved out at the end. A failure on the way
    // leaves the caller's handle and bytes untouched.
    TPlanFileHandle opened;
    if (TFileResult found = FindPlan(path, opened.FolderFd, opened.Name); !found) return found;
    const DWORD access = options.ForWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    opened.Fd = OpenFile(PathIn(opened.FolderFd, opened.Name), access, OPEN_EXISTING);
    if (opened.Fd < 0) {
        const int error = errno;
        return Fail(error == ENOENT ? TFileStatus::NotFound : TFileStatus::CannotOpen, error);
    }
    opened.Writable = options.ForWriting;
    // The checks look at the opened file and not at its path, so they hold for the very file that
    // is read below.
    TFileInfo info;
    if (!Describe(opened.Fd, info)) return Fail(TFileStatus::CannotOpen, errno);
    if (IsLink(info)) return Fail(TFileStatus::UnsafeLink, EPERM, path);
    if (IsFolder(info) || !info.IsDisk) return Fail(TFileStatus::NotRegular);
    // Checked before reading, so that an oversized file is not brought into memory.
    if (info.Size > MaxPlanSize) return Fail(TFileStatus::TooLarge, EFBIG);
    if (options.ForWriting && LockedByAnother(opened.Fd)) opened.HeldBy = TPlanHolder::Writer;
    if (options.RefuseHeld && opened.HeldBy != TPlanHolder::Nobody) return Fail(TFileStatus::Locked, EAGAIN);
    // LockPlan reports a plan locked elsewhere by itself, so RefuseLocked matters only to callers
    // who take no lock.
    if (options.Lock) {
        if (TFileResult locked = LockPlan(opened); !locked) return locked;
    } else if (options.RefuseLocked && opened.HeldBy == TPlanHolder::Writer) {
        return Fail(TFileStatus::Locked, EAGAIN);
    }
    std::string read;
    // Read after locking, so a plan another writer holds is turned away before its content is
    // loaded.
    if (!ReadWhole(opened.Fd, info.Size, read)) return Fail(TFileStatus::CannotOpen, errno);
    // `info` dates from before the read. A change made while reading therefore shows as a
    // different stamp at the next save.
    Remember(opened, info);
    // The handle keeps its own copy, against which ExamineName later compares the file.
    opened.Bytes = read;
    handle = std::move(opened);
    bytes = std::move(read);
    return {};
}

// May be called again on a locked handle, which changes nothing. It needs a descriptor opened for
// writing. When the lock is refused the handle stays open and unlocked, and EAGAIN becomes Locked.
TFileResult TKWTools::LockPlan(TPlanFileHandle& handle)
{
    if (handle.Locked) return {};
    if (handle.Fd < 0 || !handle.Writable) return Fail(TFileStatus::CannotOpen, EBADF);
    if (LockFile(handle.Fd) != 0) {
        const int error = errno;
        return Fail(error == EAGAIN ? TFileStatus::Locked : TFileStatus::CannotOpen, error);
    }
    handle.Locked = true;
    return {};
}

bool TKWTools::IsFileOf(const TPlanFileHandle& handle, const std::string& path)
{
    if (!handle.IsOpen()) return false;
    // Reading attributes is all that is needed to learn the file's identity. Another spelling of
    // the path or a hard link is thus recognised as the same plan; a path that cannot be opened
    // gives false.
    TFileDescriptor fd(OpenFile(LongPath(path), FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    TFileInfo info;
    return fd && Describe(fd.Get(), info) && SameFile(handle, info);
}

// --- replacing and creating --------------------------------------------

TFileResult TKWTools::ReplacePlan(TPlanFileHandle& handle, const std::string& bytes, TSaveMode mode)
{
    TFileDescriptor atName;
    TSaveFacts facts = ExamineName(handle, mode, atName);
    TSaveChoice choice = ChooseSaveWay(facts);
    // A refusal at this point comes before anything in the folder has been changed.
    if (choice.Way == TSaveWay::Refuse) return choice.Reason;

    RemoveSaveLeftovers(handle);
    TFileResult result;
    if (choice.Way == TSaveWay::ReplaceByRename) {
        TTempFile temp;
        // Making the temporary file also tests whether the folder allows new files. If it does
        // not, the failure joins the facts and the choice is made a second time, which may lead to
        // writing in place.
        if (TFileResult made = MakeTempFile(handle.FolderFd, handle.Name, temp); !made) {
            facts.RenameRefused = made;
            choice = ChooseSaveWay(facts);
        } else {
            // This handle on the old file is closed so that it does not stand in the way of the
            // replacement.
            atName.Reset();
            result = ReplaceByRename(handle, temp, bytes, choice.LetGoOfLoaded);
        }
    }
    // Reached from the first choice or the second. In both cases atName is still open, as the
    // rename branch alone closes it.
    if (choice.Way == TSaveWay::CopyThenWriteInPlace) result = ReplaceInPlace(handle, atName.Get(), bytes);
    else if (choice.Way == TSaveWay::Refuse) result = choice.Reason;
    atName.Reset();
    if (!result) return result;
    TakeUpSavedPlan(handle, bytes);
    return {};
}

TFileResult TKWTools::ReplaceByRename(TPlanFileHandle& handle, TTempFile& temp, const std::string& bytes,
                                      bool letGoOfLoaded)
{
    if (TFileResult written = WriteTempFile(temp, bytes); !written) return written;
    if (TFileResult named = NameTempFile(temp, handle.FolderFd); !named) return named;
    // Let go only once the new file is complete, so a failed write leaves the handle as it was.
    // TakeUpSavedPlan opens the plan again afterwards.
    if (letGoOfLoaded) TFileDescriptor(std::exchange(handle.Fd, -1)).Reset();
    // ReplaceFileW keeps the plan's security descriptor, attributes and
    // streams; where it cannot (nothing at the name, another file system),
    // the new file is moved over the name.
    const std::wstring target = PathIn(handle.FolderFd, handle.Name);
    const std::wstring from = PathIn(handle.FolderFd, temp.Name);
    // No backup name is given. The two flags let the replacement go ahead even when attributes or
    // access lists cannot be merged.
    const bool replaced = ::ReplaceFileW(target.c_str(), from.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                                         nullptr);
    if (!replaced && RenameFile(handle.FolderFd, temp.Name, handle.Name) != 0)
        return Fail(TFileStatus::CannotReplace, errno);
    temp.Named = false;
    return {};
}

TFileResult TKWTools::WriteAt(int fd, const std::string& bytes)
{
    const HANDLE handle = HandleOf(fd);
    LARGE_INTEGER start{};
    // Reading the old content has moved the file position, so writing must first return to the
    // start.
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return Fail(TFileStatus::CannotWrite, LastErrno());
    if (TFileResult written = WriteBlocks(fd, bytes, PlanChunk); !written) return written;
    // The file is cut after the new content is written: when 3000 bytes replace 5000, the last
    // 2000 go here. Cutting first would leave the plan empty for a while.
    if (!::SetEndOfFile(handle) || SyncFile(fd) != 0) return Fail(TFileStatus::CannotWrite, LastErrno());
    return {};
}

TFileResult TKWTools::ReplaceInPlace(const TPlanFileHandle& handle, int targetFd, const std::string& bytes)
{
    TFileInfo info;
    std::string old;
    // The old content is needed twice, for the safety copy and for putting the plan back if
    // writing fails.
    if (!Describe(targetFd, info) || !ReadWhole(targetFd, info.Size, old)) return Fail(TFileStatus::CannotReplace, errno);
    TFileDescriptor copyFolder;
    std::string copyName;
    // The copy is complete on disk before the plan is touched. It carries old and new content,
    // which the next load needs to recognise a save cut short. Without a copy nothing is
    // overwritten.
    if (TFileResult copied = PutSafetyCopy(handle, targetFd, SafetyCopy::Compose(old, bytes), copyFolder, copyName);
        !copied)
        return copied;
    TFileResult written = WriteAt(targetFd, bytes);
    // The old content is written back only if the new could not be. The copy goes when either
    // attempt succeeded; if both failed it stays, as the one whole record of the plan. The caller
    // still gets the first failure.
    if (written || WriteAt(targetFd, old)) ::DeleteFileW(PathIn(copyFolder.Get(), copyName).c_str());
    return written;
}

TFileResult TKWTools::PutSafetyCopy(const TPlanFileHandle& handle, int, const std::string& content,
                                    TFileDescriptor& folder, std::string& name)
{
    // Beside the plan, taking the folder's security as the plan did.
    name = SafetyCopy::BesideName(handle.Name);
    if (PutNewFile(handle.FolderFd, name, content, 0, true)) {
        // The caller gets a folder descriptor of its own, since handle.FolderFd belongs to the
        // plan. If it cannot be opened, the caller could not remove the copy later, so the copy is
        // deleted and the state folder is tried.
        folder.Reset(OpenFolder(FolderPath(handle.FolderFd)));
        if (folder) return {};
        ::DeleteFileW(PathIn(handle.FolderFd, name).c_str());
    }
    std::string path;
    if (TFileResult opened = SafetyCopy::OpenStateFolder(true, folder, path); !opened)
        return Fail(TFileStatus::CannotCopy, opened.Error, path);
    // The same handle gives the same name in TakeUpSavedPlan, which removes the copy after a good
    // save.
    name = SafetyCopy::StateName(handle);
    if (TFileResult put = PutNewFile(folder.Get(), name, content, 0600, true); !put)
        return Fail(TFileStatus::CannotCopy, put.Error, path);
    return {};
}

TFileResult TKWTools::CreatePlan(const std::string& path, const std::string& bytes, unsigned mode)
{
    // Serves only to hold the folder open until the file is made; no plan is opened in it.
    TPlanFileHandle handle;
    if (TFileResult found = FindPlan(path, handle.FolderFd, handle.Name); !found) return found;
    // Replacing is off, so a file already at the name is kept and the result is Exists.
    return PutNewFile(handle.FolderFd, handle.Name, bytes, mode, false);
}

TFileResult TKWTools::CreatePlanAt(int folderFd, const std::string& name, const std::string& bytes, unsigned mode)
{
    // The name is checked before it is joined to the folder. The folder's descriptor stays the
    // caller's.
    if (!IsPlainName(name)) return Fail(TFileStatus::NotRegular, EINVAL);
    return PutNewFile(folderFd, name, bytes, mode, false);
}

// --- files that are not plans ------------------------------------------

TFileResult TKWTools::WriteFile(const std::string& path, const std::string& bytes, const TPlainWrite& how)
{
    TFileDescriptor folder;
    std::string name;
    int folderFd = -1;
    if (TFileResult found = FindPlan(path, folderFd, name); !found) return found;
    // FindPlan hands over a bare number; from here the folder is closed on return, whatever the
    // write gives.
    folder.Reset(folderFd);
    return WriteFileIn(folder.Get(), name, bytes, how);
}

TFileResult TKWTools::WriteFileAt(int folderFd, const std::string& name, const std::string& bytes,
                                  const TPlainWrite& how)
{
    // The same check as in CreatePlanAt, but here the caller decides whether an existing file may
    // be replaced.
    if (!IsPlainName(name)) return Fail(TFileStatus::NotRegular, EINVAL);
    return PutNewFile(folderFd, name, bytes, how.Mode, how.Replace);
}
