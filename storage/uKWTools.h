#pragma once
// Whole-file access for plan files.

#include <string>

struct stat;

// How an atomic replacement of a file ended.
enum class TReplaceResult {
    Replaced,       // the file now holds exactly the new bytes
    CannotReplace,  // the old file could not be replaced; it is untouched
    CannotWrite,    // the new bytes could not be written; the old file is untouched
};

class TKWTools {
public:
    virtual ~TKWTools() = default;

    // Writes `text` as the whole content of `fileName`, in place, creating or
    // truncating it. True on success.
    bool SaveTextToFile(const std::string& text, const std::string& fileName);

    // Reads the whole regular file `fileName` into `text`. The file is opened
    // for reading and writing, so a file that cannot be written cannot be read
    // either. `text` is left untouched when the file cannot be opened.
    bool LoadTextFromFile(std::string& text, const std::string& fileName);

    // Replaces the content of `fileName` atomically: the bytes go to a new
    // file in the same folder, are flushed to disk and then renamed over the
    // target, which keeps its permissions. On any failure the old file stays
    // as it was and no temporary file is left behind. A symbolic link is
    // followed, so the link itself stays a link. A missing target is created.
    TReplaceResult ReplaceFileContent(const std::string& text, const std::string& fileName);

    // Writes `text` as a new file `fileName` that appears complete or not at
    // all, and never over anything that already exists there (then the result
    // is CannotReplace with errno EEXIST). The new file gets `mode` less the
    // umask; it is never more open than that, not even while it is written.
    TReplaceResult CreateFileContent(const std::string& text, const std::string& fileName, unsigned mode = 0666);

protected:
    // The primitives below are what saving goes through; tests override them
    // to inject faults. They follow the POSIX conventions (-1 and errno).
    virtual int CreateTempFile(std::string& pathTemplate);
    virtual long WriteBlock(int fd, const char* data, unsigned long size);
    virtual int SyncFile(int fd);
    virtual int CloseFile(int fd);
    virtual int RenameFile(const std::string& from, const std::string& to);

private:
    // Creates a temporary file in `folder` holding `text`, flushed to disk,
    // with the permissions (and, for root, the owner) of `like` or `mode`
    // less the umask; nothing is left behind on failure.
    TReplaceResult WriteTempFile(const std::string& text, const std::string& folder, const struct stat* like,
                                 std::string& tempPath, unsigned mode = 0666);
};
