/*
 * Answers the start-up questions about display, terminal and arguments from environment variables
 * and descriptors, without needing a Qt application object.
 */
#include "uDesktop.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

bool DisplayNamed()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool OnlyADesktop()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The offscreen and minimal platforms put no window before a user, so a message box there
    // would wait unanswered.
    return !::isatty(STDERR_FILENO) && platform != "offscreen" && platform != "minimal" &&
           (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

void ReachConsole() {}

QByteArrayList ProgramArguments(int argc, char** argv)
{
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
    return arguments;
}
