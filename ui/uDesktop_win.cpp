/*
 * Tells on Windows whether standard streams lead anywhere, ties dead ones to the parent's console,
 * and returns the arguments as UTF-8.
 */
#include "uDesktop.h"

#include <windows.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

namespace {

bool Reaches(DWORD stream)
{
    const HANDLE handle = ::GetStdHandle(stream);
    // GetFileType also gives FILE_TYPE_UNKNOWN for a handle that is no longer valid, so a non-null
    // handle alone proves nothing.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

bool DisplayNamed()
{
    return true;
}

bool OnlyADesktop()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return !Reaches(STD_ERROR_HANDLE) && platform != "offscreen" && platform != "minimal";
}

void ReachConsole()
{
    // A program of the desktop gets no console; streams redirected to files
    // or pipes are kept as they are.
    if (Reaches(STD_OUTPUT_HANDLE) && Reaches(STD_ERROR_HANDLE)) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    ::SetConsoleOutputCP(CP_UTF8);
    if (!Reaches(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    if (!Reaches(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
}

QByteArrayList ProgramArguments(int, char**)
{
    QByteArrayList arguments;
    // Qt's list is Unicode, while argv on Windows is limited to the ANSI code page. It needs an
    // existing QCoreApplication; entry 0 is the program itself.
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) arguments << given[i].toUtf8();
    return arguments;
}
