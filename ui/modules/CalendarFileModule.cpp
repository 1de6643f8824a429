// The iCalendar module: calendar files of chosen days with libical, loaded
// only when a plan is exported.

#include "uCalendarFile.h"
#include "uModuleEntries.h"

namespace {

const TCalendarFileModule Table{ModuleInterfaceVersion, &TCalendarFile::Write};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TCalendarFileModule* WakantoCalendarFileModule()
{
    return &Table;
}
