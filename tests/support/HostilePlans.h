#pragma once
// Plans that a buggy tool, a hand edit or a damaged disk could leave behind,
// each with what opening it must give, stated per case. Each is an ordinary
// plan (year 2027, password "sekret") with one kind of hostile content; the
// texts are raw bytes.

#include <optional>
#include <string>
#include <vector>

#include "TestPlan.h"

enum class THostileOutcome {
    Opens,         // the editing window shows it
    CannotLayOut,  // it loads, but the editing window reports it and leaves the file alone
    NotAPlan,      // it does not load
};

struct THostilePlan {
    std::string Tag;               // names the case in test output
    std::optional<TTestPlan> Plan;  // the plan's members, where it has them
    THostileOutcome Outcome;
    // Opens: the editing window's employee line; CannotLayOut: its message
    // under "Błąd". UTF-8.
    std::string Shown;
    // The comment as the opening window shows it (UTF-8, line breaks as "\n");
    // empty when the run goes straight on.
    std::string Comment;
    int CheckStatus;  // of `wakanto-plan check`
    // Of `wakanto-plan decode` and `show --json`, which refuse bytes they
    // cannot give in UTF-8.
    int Utf8Status;
    std::string Document{};  // the plain tag document
};

const std::vector<THostilePlan>& HostilePlans();
