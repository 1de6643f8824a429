#pragma once
// What the start needs to know of the desktop and the system it runs on;
// each system's answers are in uDesktop*.cpp.

#include <QByteArrayList>

// Whether a display is named for the windows (Windows always has its desktop).
bool DisplayNamed();
// Started from the desktop, with no terminal to read the error stream: a
// message then says what the error stream says.
bool OnlyADesktop();
// Gives the output and error streams the console of the program's starter
// where they have nowhere to go (a Windows program started from a console).
void ReachConsole();
// The arguments after the program's name (QApplication's own options taken
// out), as the file layer takes paths: the bytes the system gave on POSIX,
// UTF-8 of the command line's UTF-16 on Windows (not the ANSI code page).
QByteArrayList ProgramArguments(int argc, char** argv);
