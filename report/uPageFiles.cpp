/*
 * Turns a team's year into the bytes of a PDF, SVG or PNG file, built in memory. TPageFiles::Team
 * picks the maker by format, and TYearPage draws the pages, stacked by DrawStackedPages when they
 * go into one picture. TOffscreenPageDrawer first makes sure that an application object exists,
 * which Qt needs for fonts, and then takes the same path.
 */
#include "uPageFiles.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <memory>

#include "uSvgPages.h"

namespace {

QByteArray Pdf(const TTeamYear& team)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(PagesTitle(team));
    writer.setCreator(QStringLiteral("wakanto-plan"));
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    const int pages = TYearPage::TeamPageCount(team);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with its first page open, so a new one is asked for only between
        // pages.
        if (i > 0) writer.newPage();
        TYearPage::DrawTeamPage(painter, QRectF(0, 0, writer.width(), writer.height()), team, i);
    }
    // Ending the painter completes the PDF; it must happen before the bytes are returned.
    painter.end();
    return bytes;
}

QByteArray Png(const TTeamYear& team)
{
    const double dpi = TPageFiles::PngDpi;
    const QSizeF page(TYearPage::TeamWidthMm / 25.4 * dpi, TYearPage::TeamHeightMm / 25.4 * dpi);
    const double height = page.height() * TYearPage::TeamPageCount(team);
    // QImage's own limit is 32767 pixels a side.
    if (height > 32000) throw std::runtime_error("too many plans for one picture; make a .pdf");
    QImage image(QSize(int(page.width()), int(height)), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    DrawStackedPages(image, team, page);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

QByteArray TPageFiles::Team(const TTeamYear& team, TPageFormat format)
{
    switch (format) {
    case TPageFormat::Pdf:
        return Pdf(team);
    case TPageFormat::Svg:
        return SvgPages(team);
    case TPageFormat::Png:
        return Png(team);
    }
    return {};
}

// Defined here, where QGuiApplication is a complete type, as unique_ptr needs that to delete it.
TOffscreenPageDrawer::TOffscreenPageDrawer() = default;
TOffscreenPageDrawer::~TOffscreenPageDrawer() = default;

std::string TOffscreenPageDrawer::Team(const TTeamYear& team, const std::string& format) const
{
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 3;
    static char name[] = "wakanto-plan", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        // The tool's error stream carries its own messages only, not Qt's
        // remarks about the desktop session it does not use.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", qPrintable(message));
        });
        // Made once and kept by the drawer, so a later call finds the instance and skips this
        // block.
        application_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    const TPageFormat kind = format == "pdf" ? TPageFormat::Pdf : format == "svg" ? TPageFormat::Svg : TPageFormat::Png;
    return TPageFiles::Team(team, kind).toStdString();
}
