#pragma once
// The tool's texts: English in the code, Polish from the catalogue (po/pl.po)
// where the user's locale asks for it, through GNU gettext.

#include <libintl.h>
// On Windows libintl's header takes over the printf family (for its
// positional arguments) by macros, which break std::snprintf; the tool's
// messages take their arguments through Format, never printf.
#undef printf
#undef vprintf
#undef fprintf
#undef vfprintf
#undef sprintf
#undef vsprintf
#undef snprintf
#undef vsnprintf
#undef asprintf
#undef vasprintf
#undef wprintf
#undef fwprintf
#undef swprintf
#undef vswprintf

#include <initializer_list>
#include <string>

// A text shown to the user, translated.
#define _(text) ::gettext(text)
// A text marked for the catalogue where it is written down, translated with
// gettext() where it is shown.
#define N_(text) text

// `pattern` (already translated) with {1}, {2}, ... replaced by the arguments
// in the order given, so that a translation may reorder them.
std::string Format(const char* pattern, std::initializer_list<std::string> args);

// Takes the locale from the environment and finds the catalogue: beside the
// program (../share/locale, which also serves the build tree) or where it is
// installed.
void StartTranslation();
