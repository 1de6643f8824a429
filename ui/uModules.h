#pragma once
// Loads the program's modules (uModuleEntries.h) at their first use, from the
// program's own module folder alone, found from where the running program
// lies: the installed one's library folder, or the build tree's modules/ for
// a program or test run from the build tree. Nothing from the environment or
// the working folder names it. Like the trusted-key folders, the folder and
// the module must belong to root or to the user and be writable by nobody
// else, or the module is refused. On Windows the folder is modules\ beside
// the program, and the Administrators or the system may own it as well
// (uModuleLoad_win.cpp).

#include <QString>

#include "uModuleEntries.h"

struct TModuleLoad {
    const void* Table = nullptr;
    QString Error;  // why not, as a Polish sentence ending in a full stop; empty when loaded
};

class TModules {
public:
    // The print module, or why it cannot be had.
    static const TPrintModule* Print(QString& error);
    // The iCalendar module, or why it cannot be had.
    static const TCalendarFileModule* CalendarFile(QString& error);

    // The folder the modules are loaded from.
    static QString Folder();
    // The module file of `name` ("print", "calendar-file"), in the modules'
    // folder or in `folder`.
    static QString File(const char* name);
    static QString File(const QString& folder, const char* name);

    // Loads `name` from `folder` and calls its `entry` (uncached).
    static TModuleLoad LoadFrom(const QString& folder, const char* name, const char* entry);

    // The table `get` gives, checked to be of this program's version;
    // `file` names the module in the refusal.
    static TModuleLoad FromEntry(TModuleEntry get, const QString& file);

    // Tests put the modules elsewhere; empty: where the program lies.
    static QString FolderForTests;
};
