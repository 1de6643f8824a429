#pragma once
// The labour-code findings of a plan's year as the editing window words them:
// Polish sentences, one per finding, each naming its article. They inform and
// never stop a save.

#include <QStringList>

#include "uLabourCode.h"

QStringList LabourCodeHints(const TLeaveYear& year, const TLabourCodeFindings& findings);
