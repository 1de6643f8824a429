#pragma once
// Qt's own texts (standard dialogs, the text fields' context menus) in Polish,
// whatever the user's locale: the program speaks Polish throughout.

class QCoreApplication;

// Makes Polish the default locale and installs Qt's Polish catalogue from
// Qt's translations folder. False when the catalogue cannot be loaded (the
// program then runs with Qt's English texts).
bool InstallQtTranslations(QCoreApplication& app);
