#pragma once
// A plan file as the program and the tool open it: found and read through
// the plan road, deciphered and parsed into a plan document, and written back
// through the same road. It says what happened and shows nothing: the plan
// document words the outcome for the windows, the tool for its own users.

#include <cstdint>
#include <functional>
#include <string>

#include "uKWTools.h"

class TWorkingWithSingleXML;

// How loading a plan went.
struct TPlanLoad {
    TFileResult File;  // opening and reading the file
    // The plain document parsed as a plan: the plan's own, or its safety copy's.
    bool IsPlan = false;
    // The plan did not parse, but the safety copy that an unfinished save
    // left behind did: the plan is as it was before that save.
    bool FromSafetyCopy = false;
    // The plain document that was parsed; the plan's own where nothing parsed.
    std::string Document;

    explicit operator bool() const { return File && IsPlan; }
};

// Asked before a plan is put back from its safety copy, with the copy parsed
// into `copy` and the time it was made (seconds); true puts it back.
using TRestoreQuestion = std::function<bool(const TWorkingWithSingleXML& copy, std::int64_t copyTime)>;

class TOpenedPlan {
public:
    // Lets go of any plan opened before (and its lock), then opens the plan
    // at `path`, deciphers it and parses it into `plan`. Where the plan does
    // not parse, the safety copy of the save that left it so is tried, once
    // `restore` (when given) says yes. The plan stays open (and locked, when
    // asked) only when it loaded.
    TPlanLoad Load(TKWTools& tools, const std::string& path, const TOpenOptions& options,
                   TWorkingWithSingleXML& plan, const TRestoreQuestion& restore = {});

    // Takes the plan's lock, for a plan loaded without it; see TKWTools::LockPlan.
    TFileResult Lock(TKWTools& tools) { return tools.LockPlan(Handle); }

    // Writes `plan` into the plan file as loaded; see TKWTools::ReplacePlan.
    TFileResult Save(TKWTools& tools, const TWorkingWithSingleXML& plan, TSaveMode mode);

    // Writes `plan` to `path`: over the plan loaded when `path` names it,
    // else as Write does with `replace`. The saved file is then the opened plan.
    TFileResult SaveAs(TKWTools& tools, const TWorkingWithSingleXML& plan, const std::string& path);

    // Writes the plain `document`, enciphered, as a new plan file at `path`
    // that gets `mode` less the umask; with `replace` over the plan there
    // instead, unless it is open in another program. The tool makes its
    // plans this way.
    static TFileResult Write(TKWTools& tools, const std::string& path, const std::string& document, bool replace,
                             unsigned mode = NewPlanMode);

    bool IsOpen() const { return Handle.IsOpen(); }
    // Lets the plan go, and its lock with it.
    void Close() { Handle.Close(); }

    TPlanFileHandle Handle;
};
