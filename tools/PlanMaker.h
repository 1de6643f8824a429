#pragma once
// The one way the tool makes a plan file, for new, new-batch and encode: the
// plan is checked as "wakanto-plan check" checks one, and only then written,
// through the plan road. Made first and written after, so that a batch writes
// nothing until every plan of it has passed.
//
//   TPlanMaker::FromValues(plan).Write(path, TExisting::Refuse);

#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"

class TPlanMaker {
public:
    // A new plan from the values in `plan` (texts in code page 1250, the
    // password included); its file holds the counter 0. Throws TToolError
    // (failure) naming the first problem.
    static TPlanMaker FromValues(TWorkingWithSingleXML& plan);

    // A tag document given whole on standard input, kept byte for byte. It must
    // parse as a plan and have no problem, unless Unchecked. Throws
    // TToolError (failure) naming the first problem.
    enum class TCheck { Checked, Unchecked };
    static TPlanMaker FromDocument(std::string document, TCheck check);

    // Enciphers the document into `path`, atomically. An existing file is
    // never touched unless Replace; even then a plan open in the program is
    // not replaced. Throws TToolError.
    // In `envelope` when given (a sealed plan), else classic.
    void Write(const std::string& path, TExisting existing, TPlanEnvelope* envelope = nullptr) const;
    // The same, new, at `name` in the folder held open by `folderFd`; `shown`
    // names it in a message.
    void WriteAt(int folderFd, const std::string& name, const std::string& shown,
                 TPlanEnvelope* envelope = nullptr) const;

private:
    explicit TPlanMaker(std::string document) : document_(std::move(document)) {}

    std::string document_;
};
