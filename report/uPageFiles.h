#pragma once
// The team's year as a file: PDF (A4 landscape pages), or one SVG or PNG
// picture with the pages one under another. Needs a QGuiApplication.

#include <QByteArray>

#include <memory>
#include <stdexcept>

#include "uPageDrawer.h"
#include "uYearPage.h"

class QGuiApplication;

enum class TPageFormat { Pdf, Svg, Png };

class TPageFiles {
public:
    static constexpr int PngDpi = 150;

    // Throws std::runtime_error when the picture would be too large to make.
    static QByteArray Team(const TTeamYear& team, TPageFormat format);
};

// The drawer the tool is given: starts a QGuiApplication on the offscreen
// platform when there is none, so that drawing needs no display.
class TOffscreenPageDrawer : public TPageDrawer {
public:
    TOffscreenPageDrawer();
    ~TOffscreenPageDrawer() override;
    std::string Team(const TTeamYear& team, const std::string& format) const override;

private:
    mutable std::unique_ptr<QGuiApplication> application_;
};
