/*
 * Builds a password list in memory as one CSV text and writes it out in a single step. The
 * constructor starts text_ with the UTF-8 byte order mark and the header row, later rows are
 * appended behind them, and the finished text goes to TPlanFile with overwriting refused. Header
 * and rows share the separator given at construction, so the columns line up.
 */
#include "PasswordList.h"

#include <vector>

#include "Csv.h"
#include "PlanFile.h"
#include "ToolError.h"
#include "ToolFiles.h"
#include "Translate.h"

namespace {

std::vector<std::string> Headers(TPasswordList::THeaders language)
{
    if (language == TPasswordList::THeaders::English) return {"employee-id", "name", "surname", "file", "password"};
    if (language == TPasswordList::THeaders::Polish) return {"Identyfikator", "Imię", "Nazwisko", "Plik", "Hasło"};
    // TRANSLATORS: the five headers of a password list, separated by semicolons.
    const std::string names = _("employee-id;name;surname;file;password");
    std::vector<std::string> headers;
    for (std::size_t at = 0;;) {
        const std::size_t semicolon = names.find(';', at);
        // At the last header semicolon is npos, and the huge count makes substr take the rest of
        // the text.
        headers.push_back(names.substr(at, semicolon - at));
        if (semicolon == std::string::npos) break;
        at = semicolon + 1;
    }
    return headers;
}

}  // namespace

TPasswordList::TPasswordList(THeaders headers, char separator)
    : separator_(separator), text_("\xEF\xBB\xBF" + TCsv::Row(Headers(headers), separator))
{
}

void TPasswordList::Add(const std::string& id, const std::string& name, const std::string& surname,
                        const std::string& file, const std::string& password)
{
    std::string row = TCsv::Row({TCsv::TextCell(id), name, surname, file, password}, separator_);
    text_ += row;
    // The row holds the password in plain text, so this copy is wiped once text_ has it.
    WipeString(row);
}

void TPasswordList::RefuseExisting(const std::string& path)
{
    if (ToolFiles::NameTaken(path))
        throw TToolError::Failure(
            Format(_("{1} already exists; the new passwords go to a new file, never over another"), {path}));
}

void TPasswordList::WriteNew(const std::string& path) const
{
    try {
        TPlanFile::WriteOther(path, text_, TExisting::Refuse, 0600);
    } catch (const TToolError&) {
        // Throws its own message if the path is taken by now; otherwise it returns and the first
        // error is passed on.
        RefuseExisting(path);  // made there since it was first looked for
        throw;
    }
}
