// Build step: renders the windows' SVG pictures at the sizes the windows show
// them, so that the program reads finished pixels and starts without an SVG
// renderer. Usage: render_pictures OUTPUT_FOLDER SVG_FOLDER NAME:WIDTHxHEIGHT...

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_pictures OUTPUT_FOLDER SVG_FOLDER NAME:WIDTHxHEIGHT...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const QString entry = QString::fromLocal8Bit(argv[i]);
        const QString name = entry.section(u':', 0, 0);
        const QString size = entry.section(u':', 1, 1);
        const int width = size.section(u'x', 0, 0).toInt();
        const int height = size.section(u'x', 1, 1).toInt();
        QSvgRenderer renderer(source + u'/' + name + QStringLiteral(".svg"));
        if (!renderer.isValid() || width <= 0 || height <= 0) {
            std::fprintf(stderr, "render_pictures: cannot render %s\n", qPrintable(entry));
            return 1;
        }
        // As a transparent pixmap painted by the raster engine would be.
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString file = QStringLiteral("%1/%2-%3.png").arg(output, name, size);
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "render_pictures: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
