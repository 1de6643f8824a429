#pragma once
// What a screen reader finds at the top of the program: its shown windows
// only. Qt's own application entry also lists every hidden window, so that
// the password and comment dialogs would stay in the tree after they close.

// Installs the program's application entry; call before any accessible
// interface of the application is asked for.
void InstallAccessibleApplication();
