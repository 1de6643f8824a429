#pragma once
// Plan files as the tool reads and writes them: through the storage library,
// with the tool's own one-line messages.

#include <iosfwd>
#include <string>

#include "UWorkingWithSimpleXml.h"

class TPlanSecrets;

// What a command opens a plan for.
enum class TPlanUse {
    Read,             // to inspect it
    ReadAnyDocument,  // the same, and a document that is not a plan is handed over too
    Rewrite,          // to write it back
};

class TPlanFile {
public:
    // Loads the plan as the program loads it, through the plan road (a
    // plan whose save was cut short is read from its safety copy, and `err`
    // says so). To read it (`Read`, `ReadAnyDocument`) it is opened without
    // write access or a lock: inspecting a plan must work on a read-only copy
    // and while the program has it open. To write it back (`Rewrite`) it is
    // opened for writing and locked, as the program opens it, and refused
    // where another program holds a lock of any kind on it, a reader's too.
    // Throws when the file cannot be read and, unless `ReadAnyDocument`, when
    // it is not a plan. A sealed plan is opened with `secrets`; without them
    // it is refused.
    static TPlanLoad Load(const std::string& path, TWorkingWithSingleXML& plan, std::ostream& err, TPlanUse use,
                          TPlanSecrets* secrets = nullptr);
    // Writes `document` over the plan that Load loaded to rewrite, in the
    // envelope that `plan` holds now; stops where the plan has changed
    // since. Throws TToolError.
    static void Save(const std::string& path, TWorkingWithSingleXML& plan, const std::string& document);

    // Enciphers `document` (in `envelope`, classic when none) and writes it
    // as the plan file `path`, atomically. An existing file is never touched
    // unless Replace; even then a plan on which another program holds a lock
    // of any kind is not replaced.
    static void Write(const std::string& path, const std::string& document, TExisting existing,
                      TPlanEnvelope* envelope = nullptr);

    // Writes a file that is not a plan (a report, the password list),
    // atomically; a new file gets `mode` less the umask and is never more
    // open than that while it is written.
    static void WriteOther(const std::string& path, const std::string& bytes, TExisting existing,
                           unsigned mode = 0666);

    // Write and WriteOther of a new file at `name` in the folder held open by
    // `folderFd` (a folder of the tool's own work); `shown` names the file in
    // a message.
    static void WriteAt(int folderFd, const std::string& name, const std::string& shown, const std::string& document,
                        TPlanEnvelope* envelope = nullptr);
    static void WriteOtherAt(int folderFd, const std::string& name, const std::string& shown, const std::string& bytes,
                             unsigned mode = 0666);

    // Unless Replace, fails early when something exists at `path`, before
    // any work is done or a password asked; Write checks again atomically.
    static void RefuseExisting(const std::string& path, TExisting existing);

    // A file that does not decipher to a plan, in words HR can act on.
    static std::string NotAPlanMessage(const std::string& path);
};
