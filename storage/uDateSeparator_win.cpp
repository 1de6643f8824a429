#include <windows.h>

#include "uDayCodes.h"

char DateSeparator()
{
    // The user's short date separator, where it is one ASCII character.
    wchar_t separator[8] = {};
    if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDATE, separator, 8) > 0 && separator[0] > 32 &&
        separator[0] < 127)
        return static_cast<char>(separator[0]);
    return '.';
}
