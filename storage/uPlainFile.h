#pragma once
// The one way files that are not plans are written (calendar, PDF, SVG, PNG
// and CSV exports, the plan tool's password list): atomically, but with none
// of a plan's rules, no lock, no size limit and no safety copy.

#include <string>

#include "uKWTools.h"

struct TPlainWrite {
    bool Replace = false;  // put the file over whatever is at the name
    unsigned Mode = 0666;  // less the umask
};

// Writes `bytes` as a whole new file at `path`, which appears complete or not
// at all. The bytes go to a temporary file in the destination folder, which
// has `how.Mode` less the umask from the start, and are flushed; then the file
// is linked at the name, never over anything there (Exists), or with
// `how.Replace` renamed over it: a symbolic link there is itself replaced,
// never written through, and a folder there is refused (NotRegular). On
// failure nothing is left behind, and the result has the errno of the call
// that failed.
TFileResult WriteFileAtomically(const std::string& path, const std::string& bytes, const TPlainWrite& how);
