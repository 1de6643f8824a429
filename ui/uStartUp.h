#pragma once
// The program's start-up: the five windows in their designed order, the
// message loop, and the end.

// Creates fWakantoMain, fEditSingleCalendar, questionForm, promptForm and infoForm.
void CreateForms();
// Frees the five windows, the last created first.
void FreeForms();

// What the desktop knows the program by: its name (the window class), its
// desktop entry and its icon, from the icon theme or the bundled one.
void SetUpApplication();

// The whole program: start-up, the message loop until the main window closes, the end.
int RunWakanto(int argc, char** argv);
