/*
 * Turns off the calling process's dumpable flag through Linux's prctl.
 */
#include <sys/prctl.h>

#include "uSecret.h"

void KeepSecretsOutOfCoreDumps()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
