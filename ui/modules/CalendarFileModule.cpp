// The iCalendar module: calendar files of chosen days with libical, loaded
// only when a plan is exported.

#include "uCalendarFile.h"
#include "uModuleEntries.h"

namespace {

// The employee's own plan: never marked as not handed in, as the report marks plans.
std::string Write(const std::vector<TPlanYear>& years, std::time_t stamp)
{
    return TCalendarFile::Write(years, stamp);
}

const TCalendarFileModule Table{ModuleInterfaceVersion, &Write};

}  // namespace

WAKANTO_MODULE_ENTRY const void* WakantoCalendarFileModule()
{
    return &Table;
}
