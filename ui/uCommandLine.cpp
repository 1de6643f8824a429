#include "uCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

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
        std::_Exit(1);
    }
    if (qtHandler) qtHandler(type, context, message);
}

bool DisplayNamed()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    bool answered = false;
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
        }
    }
    if (answered) return std::fflush(stdout) == 0 ? 0 : 1;
    if (!DisplayNamed()) {
        std::fputs(NoDisplay, stderr);
        return 1;
    }
    qtHandler = qInstallMessageHandler(EndPlainlyWithoutDisplay);
    return std::nullopt;
}
