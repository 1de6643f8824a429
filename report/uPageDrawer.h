#pragma once
// Draws the team's year as a file; the tool is given one where pages can be
// drawn (the drawing needs Qt's painter, the rest of the tool does not). The
// drawer itself is TOffscreenPageDrawer, beside the page files.

#include <string>

#include "uPlanYear.h"

class TPageDrawer {
public:
    virtual ~TPageDrawer() = default;
    // `format` is "pdf", "svg" or "png"; throws std::runtime_error.
    virtual std::string Team(const TTeamYear& team, const std::string& format) const = 0;
};
