#pragma once
// Whole-file access for plan files: the one place that decides how a plan is
// found, read, locked and replaced, for the program and the tool alike.
// uPlanOpen.cpp finds and opens a plan, uPlanReplace.cpp replaces or creates
// one (the way chosen in uSaveChoice.h), uKWTools.cpp holds the plain
// whole-file pair and the steps they share; uPlainFile.h is the atomic write
// for files that are not plans.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// How an operation on a plan file ended. `Error` is the errno of the call
// that failed, taken at once (0 when the cause is not a system error).
enum class TFileStatus {
    Ok,
    NotFound,       // nothing at the path
    CannotOpen,     // the plan or its folder cannot be opened or read
    NotRegular,     // a folder, a named pipe, a device
    TooLarge,       // over MaxPlanSize
    UnsafeLink,     // a symbolic link on the way belongs to another user
    Locked,         // the plan is open in another program
    Held,           // another program holds a lock on the plan that is not its own (a read lock, flock)
    Exists,         // a new file was to be made, but something is there
    // The plan is no longer as it was loaded; nothing was written.
    Changed,        // another writer changed it
    Replaced,       // its name now holds another file
    Link,           // its name now holds a symbolic link
    Gone,           // its name now holds nothing
    // The save failed; the old plan is as it was.
    CannotReplace,  // the old plan could not be replaced
    CannotWrite,    // the new bytes could not be written
    CannotCopy,     // the safety copy could not be made (Detail: the folder)
};

// Who else held a lock on a plan opened for saving, when it was opened.
enum class TPlanHolder {
    Nobody,
    // A lock that is not the plan's own: a read lock (which a user who may
    // only read the plan can take, and which keeps the plan's own lock from
    // being taken) or a flock(2) lock of either kind.
    Reader,
    // The plan's own lock, a write lock: another program that saves the plan.
    Writer,
};

struct TFileResult {
    TFileStatus Status = TFileStatus::Ok;
    int Error = 0;
    std::string Detail;  // the link refused, the leftover kept

    explicit operator bool() const { return Status == TFileStatus::Ok; }
    // Someone else has been at the plan since it was loaded.
    bool IsConflict() const
    {
        return Status == TFileStatus::Changed || Status == TFileStatus::Replaced || Status == TFileStatus::Link ||
               Status == TFileStatus::Gone;
    }
};

// What writing a new file does where something is at its name already.
enum class TExisting {
    Refuse,   // nothing there is touched
    Replace,  // put the new file over it
};

// What a save does when the plan is no longer as loaded.
enum class TSaveMode {
    IfUnchanged,  // stop with the conflict
    Overwrite,    // put the new plan at the name all the same
};

// Plans are small; a larger file is not read (and cannot fill the memory).
inline constexpr std::int64_t MaxPlanSize = 64 * 1024 * 1024;

// A plan holds its password: a new one is never readable outside its group.
// The umask is taken off, or a default ACL of the folder rules instead.
inline constexpr unsigned NewPlanMode = 0660;

// A plan as it was opened: its folder held open, its name in that folder, the
// file itself (locked when asked) and what it looked like then. A save goes
// through these, never through the path again.
class TPlanFileHandle {
public:
    TPlanFileHandle() = default;
    ~TPlanFileHandle() { Close(); }
    TPlanFileHandle(const TPlanFileHandle&) = delete;
    TPlanFileHandle& operator=(const TPlanFileHandle&) = delete;
    TPlanFileHandle(TPlanFileHandle&& other) noexcept { *this = std::move(other); }
    TPlanFileHandle& operator=(TPlanFileHandle&& other) noexcept;

    // Open while its folder is held: the file itself is let go once it has
    // left the plan's name, and the file saved there next takes its place.
    bool IsOpen() const { return FolderFd >= 0; }
    void Close();

    int FolderFd = -1;  // O_PATH (Windows: the folder's handle)
    int Fd = -1;
    bool Writable = false;
    bool Locked = false;  // holds the lock (LockPlan)
    // Who else held a lock on it when it was opened for writing (never
    // looked at for a plan opened to be read only).
    TPlanHolder HeldBy = TPlanHolder::Nobody;
    std::string Name;
    // Identity and stamp at opening (or at our last save): device and inode,
    // or on Windows the volume serial and the 64-bit file index.
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t Modified = 0;  // nanoseconds
    std::int64_t Changed = 0;   // status change, nanoseconds
    // Its bytes then: where time stamps are coarse (sshfs keeps whole
    // seconds), a change of the same size shows only in them.
    std::string Bytes;
};

struct TOpenOptions {
    bool ForWriting = true;  // the plan will be saved: open it for writing too
    bool Lock = true;        // hold a lock so that no other program replaces it
    // Without Lock: refuse a plan whose lock another program holds (Locked),
    // without taking the lock now.
    bool RefuseLocked = false;
    // Refuse a plan on which another program holds a lock of any kind
    // (Locked for the plan's own lock, Held for any other), and with Lock
    // take the lock only where nobody holds one: a plan is replaced whole
    // only while nobody has it open.
    bool RefuseHeld = false;
};

// A plan read to be looked at: no write access and no lock, so that a
// read-only copy opens, and a plan the program has open.
inline constexpr TOpenOptions InspectPlan{.ForWriting = false, .Lock = false};
// A plan about to be replaced whole: opened for writing and locked, and
// refused where anyone holds a lock of any kind on it.
inline constexpr TOpenOptions ReplaceWholePlan{.ForWriting = true, .Lock = true, .RefuseHeld = true};

struct TPlainWrite;  // uPlainFile.h
class TFileDescriptor;  // uFileDescriptor.h

class TKWTools {
public:
    virtual ~TKWTools() = default;

    // The plain whole-file pair of the design, beside the plan road:
    // LoadTextFromFile reads a whole file (a plan's safety copy, say);
    // SaveTextToFile writes one in place, and nothing uses it to replace a
    // plan. Plans go through OpenPlan, ReplacePlan and CreatePlan; files that
    // are not plans through the plain atomic write, WriteFileAtomically.

    // Writes `text` as the whole content of `fileName`, in place, creating or
    // truncating it. True on success.
    bool SaveTextToFile(const std::string& text, const std::string& fileName);

    // Reads the whole regular file `fileName` into `text`. The file is opened
    // for reading and writing, so a file that cannot be written cannot be read
    // either. `text` is left untouched when the file cannot be opened.
    bool LoadTextFromFile(std::string& text, const std::string& fileName);

    // Opens the plan at `path` and reads it. Symbolic links are resolved here,
    // once, and only links that belong to the caller or to root are followed,
    // along the whole path. Only a regular file is read, never blocking on a
    // pipe or device, and at most the size it had when opened.
    TFileResult OpenPlan(const std::string& path, const TOpenOptions& options, TPlanFileHandle& handle,
                         std::string& bytes);

    // Whether `path` names the very file the handle has open.
    static bool IsFileOf(const TPlanFileHandle& handle, const std::string& path);

    // Takes the lock of a plan opened for writing (Locked when another
    // program holds it). The lock needs a writable descriptor, so a user who
    // may only read a plan can never keep its owner out.
    TFileResult LockPlan(TPlanFileHandle& handle);

    // Replaces the opened plan with `bytes`, in its folder and under its name.
    // Owner, group, mode, ACLs, extended attributes and hard links are kept:
    // through a new file renamed over the plan where that keeps them all, else
    // by writing into the plan itself after a complete copy of the old plan has
    // been put in the backup folder. On failure the old plan is as it was.
    TFileResult ReplacePlan(TPlanFileHandle& handle, const std::string& bytes, TSaveMode mode);

    // Writes a new plan file at `path` that appears complete or not at all,
    // never over anything already there (Exists). It gets `mode` less the
    // umask and is never more open than that, not even while it is written.
    TFileResult CreatePlan(const std::string& path, const std::string& bytes, unsigned mode = NewPlanMode);

    // WriteFileAtomically (uPlainFile.h), through these primitives.
    TFileResult WriteFile(const std::string& path, const std::string& bytes, const TPlainWrite& how);
    // The same at `name` in an open folder.
    TFileResult WriteFileIn(int folderFd, const std::string& name, const std::string& bytes, const TPlainWrite& how);

    // CreatePlan and WriteFile at `name` in the folder held open by
    // `folderFd`: for a folder of the caller's own work, whose name a
    // colleague could swap for a link while it is written.
    TFileResult CreatePlanAt(int folderFd, const std::string& name, const std::string& bytes,
                             unsigned mode = NewPlanMode);
    TFileResult WriteFileAt(int folderFd, const std::string& name, const std::string& bytes, const TPlainWrite& how);

    // The copy of the old plan that a save writing in place keeps until it
    // is done; a crash leaves it there to be found again. It lies beside the
    // plan where the plan's folder can hold it, else in the user's state
    // folder, BackupFolder().
    static std::string BackupFolder();

    // The plan as it was before a save that was cut short, from that save's
    // safety copy, and the plan that save was writing (`after`): found only
    // when `bytes`, the plan as it is now, is what that very save left.
    // `copyTime` is when the copy was made (seconds).
    bool FindSafetyCopy(const TPlanFileHandle& handle, const std::string& bytes, std::string& before,
                        std::string& after, std::int64_t& copyTime);

protected:
    // The primitives below are what saving goes through; tests override them
    // to inject faults. They follow the POSIX conventions (-1 and errno).
    // An unnamed file in the folder (Linux O_TMPFILE).
    virtual int OpenUnnamedTempFile(int folderFd);
    // A new file named `name` in the folder, made exclusively.
    virtual int CreateTempFile(int folderFd, const std::string& name);
    virtual long WriteBlock(int fd, const char* data, unsigned long size);
    virtual int SyncFile(int fd);
    virtual int CloseFile(int fd);
    // Gives the unnamed file `fd` the name `name` in the folder.
    virtual int LinkTempFile(int fd, int folderFd, const std::string& name);
    virtual int RenameFile(int folderFd, const std::string& from, const std::string& to);

private:
    // The mode a temporary file is made with (less the umask, or as the
    // folder's default ACL says).
    unsigned TempFileMode = 0600;

    struct TTempFile;
    // The one write loop: all of `bytes` through WriteBlock, `chunk` at most at a time.
    TFileResult WriteBlocks(int fd, std::string_view bytes, std::size_t chunk);
    TFileResult MakeTempFile(int folderFd, const std::string& name, TTempFile& temp);
    TFileResult WriteTempFile(TTempFile& temp, const std::string& bytes);
    TFileResult NameTempFile(TTempFile& temp, int folderFd);
    // A new file holding `bytes`, flushed, `mode` less the umask from the
    // start, put at `name` in the folder: linked, never over anything there
    // (Exists), or with `replace` renamed over what is there.
    TFileResult PutNewFile(int folderFd, const std::string& name, const std::string& bytes, unsigned mode,
                           bool replace);

    // Carrying out a save of a plan (uPlanReplace.cpp).
    struct TNewPlanFile;
    TNewPlanFile MakeNewPlanFile(const TPlanFileHandle& handle, int likeFd, TTempFile& temp);
    TFileResult ReplaceByRename(TPlanFileHandle& handle, TTempFile& temp, const std::string& bytes,
                                bool letGoOfLoaded);
    TFileResult ReplaceInPlace(const TPlanFileHandle& handle, int targetFd, const std::string& bytes);
    // Puts the safety copy `content` of the plan open as `planFd` in place;
    // `folder` and `name` then say where it lies.
    TFileResult PutSafetyCopy(const TPlanFileHandle& handle, int planFd, const std::string& content,
                              TFileDescriptor& folder, std::string& name);
    TFileResult PutCopyBeside(const TPlanFileHandle& handle, int planFd, const std::string& name,
                              const std::string& content);
    TFileResult WriteAt(int fd, const std::string& bytes);
};
