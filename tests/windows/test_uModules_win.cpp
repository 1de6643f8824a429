// The program's modules on Windows: a DLL loaded from a folder that only the
// user (or the Administrators, the system) may change, refused with its
// reason otherwise. Runs the real modules, copied into a folder per case.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>

#include "EveryoneMayWrite.h"
#include "TempDir.h"
#include "uModules.h"

namespace fs = std::filesystem;

namespace {

const fs::path Built = WAKANTO_MODULES;

struct TCase {
    const char* Name;
    // Lays out `folder` (not yet made); false where the system cannot.
    std::function<bool(const fs::path& folder)> Plant;
    const char* Refusal;  // part of the reason, or nullptr where the module loads
};

// Everyone may write the subfolders made in `folder` hereafter, not the
// folder itself (an inherit-only entry, as Program Files has for its
// installer service).
bool LetEveryoneWriteSubfolders(const fs::path& folder)
{
    return LetEveryone(folder, FILE_GENERIC_WRITE, CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE);
}

bool Copied(const fs::path& folder, const char* from)
{
    fs::create_directory(folder);
    return fs::copy_file(Built / from, folder / "calendar-file.dll");
}

}  // namespace

TEST(Modules, AreLoadedOnlyFromAFolderNobodyElseMayChange)
{
    const TCase cases[] = {
        {"the program's own module", [](const fs::path& f) { return Copied(f, "calendar-file.dll"); }, nullptr},
        {"no modules folder", [](const fs::path&) { return true; }, "brak folderu modułów"},
        {"no module in the folder", [](const fs::path& f) { return fs::create_directory(f); }, "brak pliku"},
        {"a folder in the module's place",
         [](const fs::path& f) { return fs::create_directories(f / "calendar-file.dll"); }, "nie jest zwykłym plikiem"},
        {"a module others may write",
         [](const fs::path& f) { return Copied(f, "calendar-file.dll") && LetEveryoneWrite(f / "calendar-file.dll"); },
         "mogą zmieniać inni"},
        {"a folder others may write",
         [](const fs::path& f) { return Copied(f, "calendar-file.dll") && LetEveryoneWrite(f); },
         "mogą zmieniać inni"},
        // As under Program Files: an entry passed on to subfolders only grants nothing here.
        {"a folder whose subfolders others may write",
         [](const fs::path& f) {
             return Copied(f, "calendar-file.dll") && LetEveryoneWriteSubfolders(f);
         },
         nullptr},
        {"another module under the name", [](const fs::path& f) { return Copied(f, "print.dll"); },
         "pochodzi z innej wersji"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir temp;
        const fs::path folder = temp.Path() / "modules";
        ASSERT_TRUE(c.Plant(folder));
        const TModuleLoad load =
            TModules::LoadFrom(QString::fromStdWString(folder.wstring()), "calendar-file", "WakantoCalendarFileModule");
        if (c.Refusal == nullptr) {
            ASSERT_NE(load.Table, nullptr) << load.Error.toStdString();
            const auto* table = static_cast<const TCalendarFileModule*>(load.Table);
            EXPECT_EQ(table->Version, ModuleInterfaceVersion);
            EXPECT_NE(table->Write, nullptr);
        } else {
            EXPECT_EQ(load.Table, nullptr);
            EXPECT_TRUE(load.Error.contains(QString::fromUtf8(c.Refusal))) << load.Error.toStdString();
        }
    }
}
