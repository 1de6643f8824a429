#include "uCommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include "uApplication.h"
#include "uDesktop.h"

#ifndef WAKANTO_VERSION
#define WAKANTO_VERSION "unknown"
#endif

namespace {

const char NoDisplay[] =
    "wakanto: brak ekranu: program potrzebuje pulpitu graficznego (nie ustawiono DISPLAY ani WAYLAND_DISPLAY)\n";

QtMessageHandler qtHandler = nullptr;

// Qt ends a program whose platform plugin cannot reach the display with an
// abort; say it in one line and end with a failure instead.
void EndPlainlyWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fputs("wakanto: brak ekranu: nie można połączyć się z pulpitem graficznym\n", stderr);
        std::_Exit(ExitNotEdited);
    }
    if (qtHandler) qtHandler(type, context, message);
}

// The options QApplication takes for itself (with a value where it needs
// one); any other option is unknown.
void AddQtOptions(QCommandLineParser& parser)
{
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "title", "name",
                             "style", "stylesheet", "qmljsdebugger", "visual", "ncols"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "nograb", "dograb", "sync", "cmap", "widgetcount", "testability"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

int RefuseUnknownOption(int argc, char** argv, const QString& name)
{
    const QString line = QStringLiteral("wakanto: nieznana opcja: %1%2 (wakanto --help pokazuje dostępne opcje)")
                             .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    std::fputs(qPrintable(line + u'\n'), stderr);
    if (OnlyADesktop()) {
        QApplication app(argc, argv);
        QMessageBox::warning(nullptr, QStringLiteral("Wakanto"), line.section(QStringLiteral(": "), 1));
    }
    return ExitUsage;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    ReachConsole();
    bool answered = false;
    QString unknown;
    {
        // No display is needed to answer; the windows get their own application object.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("wakanto"));
        QCoreApplication::setApplicationVersion(QStringLiteral(WAKANTO_VERSION));
        QTranslator qtTexts;
        if (qtTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTexts);

        QCommandLineParser parser;
        parser.setApplicationDescription(
            QStringLiteral("Wakanto: plan urlopowy pracownika. Otwiera zaszyfrowany plik planu (.kwgu), pyta o "
                           "hasło, pokazuje komentarz i pozwala zaznaczyć dni urlopu w kalendarzu roku."));
        parser.addPositionalArgument(QStringLiteral("PLAN.kwgu"),
                                     QStringLiteral("plik planu; bez niego program pyta o plik w oknie wyboru"),
                                     QStringLiteral("[PLAN.kwgu]"));
        // Own help and version options, so that their descriptions are in Polish too.
        const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                      QStringLiteral("Pokazuje tę pomoc."));
        const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Pokazuje numer wersji."));
        parser.addOptions({help, version});
        AddQtOptions(parser);
        // Other options (Qt's own, such as -platform or -reverse) are left to the
        // windows: one dash and a word is one option, not a row of letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            answered = true;
        } else if (parser.isSet(version)) {
            std::printf("wakanto %s\n", WAKANTO_VERSION);
            answered = true;
        } else if (!parser.unknownOptionNames().isEmpty())
            unknown = parser.unknownOptionNames().first();
    }
    if (answered) return std::fflush(stdout) == 0 ? ExitSaved : ExitNotEdited;
    if (!unknown.isEmpty()) return RefuseUnknownOption(argc, argv, unknown);
    if (!DisplayNamed()) {
        std::fputs(NoDisplay, stderr);
        return ExitNotEdited;
    }
    qtHandler = qInstallMessageHandler(EndPlainlyWithoutDisplay);
    return std::nullopt;
}
