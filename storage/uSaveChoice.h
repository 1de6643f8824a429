#pragma once
// How a plan is saved, chosen once from what was found at its name: a pure
// function, so every way there is can be tried without a file system.

#include <optional>

#include "uKWTools.h"

// What the plan's name holds now.
enum class TAtName {
    Regular,     // a file, opened afresh
    Nothing,     // no file: the plan was moved away or removed
    Link,        // a symbolic link
    NotRegular,  // a folder, a named pipe, a device
    Unreadable,  // the name could not be looked at (Error says why)
};

// What a save found, against the plan as it was loaded.
struct TSaveFacts {
    bool Open = true;      // the handle still holds the plan's folder
    bool Writable = true;  // the plan was opened to be saved
    TSaveMode Mode = TSaveMode::IfUnchanged;
    TAtName AtName = TAtName::Regular;
    int Error = 0;  // why the name could not be looked at

    // A regular file at the name, against the loaded plan. Its bytes are read
    // only where a change stops the save (IfUnchanged) and it is the same
    // file: they alone decide whether another program changed it.
    bool SameFile = true;   // the same device and inode
    bool SameStamp = true;  // the same size and times (sshfs: perhaps another file)
    int ReadError = 0;      // reading it failed
    bool SameBytes = true;  // the same size and content

    // What a new file could be given of that file.
    bool OneName = true;          // no second hard link
    bool ShowsAttributes = true;  // not a file system that hides links, ACLs and attributes (sshfs)
    bool MayOwn = true;           // the saver is root, or its owner and in its group
    bool WritableNow = true;      // it could be opened for writing now

    // Learned while carrying out a rename, before anything was touched: the
    // new file could not be made in the folder or given what the plan has.
    std::optional<TFileResult> RenameRefused;
};

enum class TSaveWay {
    ReplaceByRename,
    CopyThenWriteInPlace,
    Refuse,
};

struct TSaveChoice {
    TSaveWay Way = TSaveWay::Refuse;
    TFileResult Reason;  // why the save is refused
    // The loaded plan has left its name; it is let go before the rename.
    bool LetGoOfLoaded = false;
};

TSaveChoice ChooseSaveWay(const TSaveFacts& facts);
