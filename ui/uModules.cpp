#include "uModules.h"

#include <map>
#include <string>
#include <utility>

QString TModules::FolderForTests;

TModuleLoad TModules::FromEntry(TModuleEntry get, const QString& file)
{
    const auto* table = static_cast<const int*>(get ? get() : nullptr);
    // Every table begins with the interface version.
    if (!table || *table != ModuleInterfaceVersion)
        return {nullptr, QStringLiteral("%1 pochodzi z innej wersji programu.").arg(file)};
    return {table, {}};
}

namespace {

// Each module is loaded once from a folder; a refusal is kept too, so that it is told the same each time.
const TModuleLoad& Loaded(const char* name, const char* entry)
{
    static std::map<std::pair<QString, std::string>, TModuleLoad> loaded;
    const QString folder = TModules::Folder();
    const auto key = std::make_pair(folder, std::string(name));
    auto found = loaded.find(key);
    if (found == loaded.end()) found = loaded.emplace(key, TModules::LoadFrom(folder, name, entry)).first;
    return found->second;
}

template <class T>
const T* Table(const char* name, const char* entry, QString& error)
{
    const TModuleLoad& load = Loaded(name, entry);
    error = load.Error;
    return static_cast<const T*>(load.Table);
}

}  // namespace

const TPrintModule* TModules::Print(QString& error)
{
    return Table<TPrintModule>("print", "WakantoPrintModule", error);
}

const TCalendarFileModule* TModules::CalendarFile(QString& error)
{
    return Table<TCalendarFileModule>("calendar-file", "WakantoCalendarFileModule", error);
}
