#include <windows.h>

#include "uSecret.h"

void KeepSecretsOutOfCoreDumps()
{
    // No crash dialog and no report with the process's memory in it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}
