#pragma once
// What the program's modules offer it. A module is a shared object in the
// program's own module folder that carries a library most runs never need
// (printing with QtPrintSupport and the page drawing, iCalendar files with
// libical); the program loads it at its first use (uModules.h). Each module
// exports one C function that returns its table, and the table begins with
// the version of this header, so that a module of another build is refused
// instead of called.

#include <ctime>
#include <string>
#include <vector>

#include "uPlanYear.h"

class QDialog;
class QString;
class QWidget;

inline constexpr int ModuleInterfaceVersion = 1;

struct TPrintModule {
    enum class TOutcome { Printed, Cancelled, Failed };
    int Version = ModuleInterfaceVersion;
    // The print dialog for `year` on A4, shown through `showModal`; printing
    // to a file proposes `outputFile`. Failed: the printer could not be started.
    TOutcome (*Print)(QWidget* parent, const TPlanYear& year, const QString& documentName,
                      const QString& outputFile, int (*showModal)(QDialog&)) = nullptr;
};

struct TCalendarFileModule {
    int Version = ModuleInterfaceVersion;
    // The iCalendar text of the years' chosen days (TCalendarFile::Write).
    std::string (*Write)(const std::vector<TPlanYear>& years, std::time_t stamp) = nullptr;
};

// Every module's entry function has this one type, whatever table it gives,
// so that the loader calls each through the type it has.
extern "C" {
using TModuleEntry = const void* (*)();
}

// How a module shows its entry and nothing else.
#ifdef _WIN32
#define WAKANTO_MODULE_ENTRY extern "C" __declspec(dllexport)
#else
#define WAKANTO_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#endif
