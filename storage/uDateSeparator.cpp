#include <langinfo.h>

#include "uDayCodes.h"

char DateSeparator()
{
    // The first character of the locale's date format that is not part of a
    // conversion: "%d.%m.%Y" gives '.', the C locale's "%m/%d/%y" gives '/'.
    const char* format = ::nl_langinfo(D_FMT);
    for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
        if (*p == '%') {
            if (p[1] == '\0') break;
            ++p;
            if (*p == 'E' || *p == 'O') ++p;  // modifiers
            if (*p == '\0') break;
            continue;
        }
        return *p;
    }
    return '.';
}
