#pragma once
// What the command line needs to know of the desktop it runs on; each
// system's answers are in uDesktop*.cpp.

// Whether a display is named for the windows (Windows always has its desktop).
bool DisplayNamed();
// Started from the desktop, with no terminal to read the error stream: a
// message then says what the error stream says.
bool OnlyADesktop();
// Gives the output and error streams the console of the program's starter
// where they have nowhere to go (a Windows program started from a console).
void ReachConsole();
