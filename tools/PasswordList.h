#pragma once
// A list of plans and their passwords for HR to hand out (new-batch's
// passwords.csv, seal --out-passwords): CSV with a byte order mark, so that Excel reads it right,
// the headers in the user's language, every cell guarded so that no
// spreadsheet takes it for a formula. It is written as a new file, never over
// one, readable by its owner alone from the start.

#include <string>

#include "uSecret.h"

class TPasswordList {
public:
    // The headers in English, in Polish, or in the user's language.
    enum class THeaders { English, Polish, UserLanguage };
    explicit TPasswordList(THeaders headers = THeaders::UserLanguage, char separator = ';');
    ~TPasswordList() { WipeString(text_); }
    TPasswordList(const TPasswordList&) = delete;
    TPasswordList& operator=(const TPasswordList&) = delete;

    // One plan; texts in UTF-8.
    void Add(const std::string& id, const std::string& name, const std::string& surname, const std::string& file,
             const std::string& password);

    // Fails early, before any work is done, when something is at `path`.
    // Throws TToolError.
    static void RefuseExisting(const std::string& path);
    // Writes the list to `path` as a new file with mode 0600. Throws TToolError.
    void WriteNew(const std::string& path) const;

    const std::string& Text() const { return text_; }

private:
    char separator_;
    std::string text_;
};
