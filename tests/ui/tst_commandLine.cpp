// The real program's answers before any window: help, version, no display;
// and the plan path it is given, taken as the bytes the system gave.

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestPlan.h"

namespace {

// What one run of the program left behind. Status keeps its -1 when the program did not start, ran
// too long or crashed, so a comparison with an expected exit code such as 0, 1 or 2 fails then
// instead of passing by default.
struct TRun {
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs the program with no display of any kind, plus `extra` in its environment.
TRun RunWakanto(const QStringList& args, const QStringList& extra = {})
{
    // The child starts from the tester's own environment, so the three variables that could lead
    // it to a running desktop have to be taken out first. The `extra` settings are added after
    // that, which lets a row put one of the removed names back.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QLatin1String(name));
    // Each setting is split at its first equals sign: "DISPLAY=:87" gives the name "DISPLAY" and
    // the value ":87". The second section runs to the end of the string, so a value may hold
    // further equals signs.
    for (const QString& setting : extra)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(WAKANTO_BINARY), args);
    // This is also false when the program could not be started, and then there is nothing to kill.
    // After a timeout the second wait reaps the killed child before the QProcess is destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    TRun run;
    // exitCode() means something only after a normal exit, so a crash is reported as -1.
    run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Whether another program has the plan open, as wakanto has while it asks
// for the password (it takes the plan's lock only once that is accepted).
bool OpenElsewhere(const std::string& path)
{
    // Files are compared by device and inode, not by path, so it does not matter under which name
    // the other process opened the plan. A plan that cannot be found counts as not open.
    struct stat plan {};
    if (::stat(path.c_str(), &plan) != 0) return false;
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        // Only the folders of /proc named with digits alone are processes. The test's own process
        // is left out because the question is about another program.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(::getpid())) continue;
        // Given an error code, the iterator of a folder that cannot be opened is simply empty
        // instead of throwing, as happens with the descriptors of another user's process or of one
        // that has just ended.
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            struct stat st {};
            // stat follows the link in the fd folder, so it describes the open file itself and not
            // the link.
            if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == plan.st_dev && st.st_ino == plan.st_ino)
                return true;
        }
    }
    return false;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        const QStringList help{QStringLiteral("Sposób użycia:"), QStringLiteral("-h, --help"),
                               QStringLiteral("-v, --version"), QStringLiteral("PLAN.kwgu")};
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
        // The option has to be found behind a plan name too; the plan need not exist.
        QTest::newRow("-h after a plan") << QStringList{QStringLiteral("plan.kwgu"), QStringLiteral("-h")} << help;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                                   << QStringList{QStringLiteral("wakanto " WAKANTO_VERSION "\n")};
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")}
                            << QStringList{QStringLiteral("wakanto " WAKANTO_VERSION "\n")};
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const TRun run = RunWakanto(args);
        QCOMPARE(run.Status, 0);
        QCOMPARE(run.Err, QString());
        for (const QString& text : expected) QVERIFY2(run.Out.contains(text), qPrintable(run.Out));
    }

    void withoutADisplayOneLineAndStatusOne_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("lastLine");
        const QString unset = QStringLiteral("wakanto: brak ekranu: program potrzebuje pulpitu graficznego "
                                             "(nie ustawiono DISPLAY ani WAYLAND_DISPLAY)");
        QTest::newRow("nothing set") << QStringList{} << QStringList{} << unset;
        QTest::newRow("nothing set, a plan given") << QStringList{QStringLiteral("plan.kwgu")} << QStringList{}
                                                   << unset;
        // This row expects the missing display to be reported with status 1, so an option of Qt
        // must be neither refused as unknown, which gives status 2, nor answered with the help
        // text.
        QTest::newRow("Qt's own option is not help") << QStringList{QStringLiteral("-reverse")} << QStringList{}
                                                     << unset;
        QTest::newRow("a display nobody serves")
            << QStringList{} << QStringList{QStringLiteral("DISPLAY=:87"), QStringLiteral("QT_QPA_PLATFORM=xcb")}
            << QStringLiteral("wakanto: brak ekranu: nie można połączyć się z pulpitem graficznym");
    }

    void withoutADisplayOneLineAndStatusOne()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, environment);
        QFETCH(QString, lastLine);
        const TRun run = RunWakanto(args, environment);
        QCOMPARE(run.Status, 1);
        QCOMPARE(run.Out, QString());
        // With nothing set, the line must be the whole of the error output. In the row that names
        // a display only the end is compared, which leaves room for lines printed before it.
        if (environment.isEmpty()) QCOMPARE(run.Err, lastLine + QLatin1Char('\n'));
        else QVERIFY2(run.Err.endsWith(lastLine + QLatin1Char('\n')), qPrintable(run.Err));
    }

    void aPathThatIsNotUtf8OpensThatVeryFile()
    {
        // "plan-\xff.kwgu" read as UTF-8 would become "plan-\uFFFD.kwgu", another
        // file. The program is given the raw bytes (QProcess would pass UTF-8)
        // and, asking for the password, holds open the plan it opened.
        TempDir dir;
        // A hex escape in a string literal takes in every hex digit that follows it; the dot ends
        // it here. The three bytes in the next name are the UTF-8 form of U+FFFD.
        const std::string raw = dir.File("plan-\xff.kwgu");
        const std::string lookalike = dir.File("plan-\xef\xbf\xbd.kwgu");
        TTestPlan{}.WriteTo(raw);
        TTestPlan{}.WriteTo(lookalike);
        const std::string rawBytes = ReadBytes(raw), lookalikeBytes = ReadBytes(lookalike);
        const pid_t pid = ::fork();
        // The offscreen platform lets the child show its password dialog without a display. Should
        // exec fail, _exit ends the copy at once, without running the exit handlers it inherited
        // from the test.
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(WAKANTO_BINARY, "wakanto", raw.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        bool opened = false;
        // At most 2400 waits of 50 ms, two minutes in all. The loop also ends when the lookalike
        // is opened or the child has exited, so a failing run does not wait out the full time.
        for (int wait = 0; wait < 2400 && !opened; ++wait) {
            opened = OpenElsewhere(raw) || OpenElsewhere(lookalike) || ::waitpid(pid, nullptr, WNOHANG) == pid;
            if (!opened) QTest::qWait(50);
        }
        // Looked up while the child may still be running, since a killed process holds no file
        // open. The checks come only after the kill: a failing QVERIFY leaves the function at once
        // and would leave the child behind.
        const bool rawOpen = OpenElsewhere(raw), lookalikeOpen = OpenElsewhere(lookalike);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        QVERIFY2(rawOpen, "the program did not open the plan it was given");
        QVERIFY(!lookalikeOpen);
        QVERIFY(ReadBytes(raw) == rawBytes);
        QVERIFY(ReadBytes(lookalike) == lookalikeBytes);
    }

    // An option the program does not know is said in one line, with status
    // 2, and is never taken for a plan's name; Qt's own options still pass.
    void anUnknownOptionIsRefusedWithStatusTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("--bogus") << QStringList{QStringLiteral("--bogus")}
                                 << QStringLiteral("wakanto: nieznana opcja: --bogus (wakanto --help pokazuje "
                                                   "dostępne opcje)\n");
        QTest::newRow("after a plan") << QStringList{QStringLiteral("plan.kwgu"), QStringLiteral("-x")}
                                      << QStringLiteral("wakanto: nieznana opcja: -x (wakanto --help pokazuje "
                                                        "dostępne opcje)\n");
    }

    void anUnknownOptionIsRefusedWithStatusTwo()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        const TRun run = RunWakanto(args);
        // The run has no display either, so status 2 instead of 1 shows that the options are
        // judged before the display is looked for.
        QCOMPARE(run.Status, 2);
        QCOMPARE(run.Out, QString());
        QCOMPARE(run.Err, err);
    }

};

// The guiless main creates a QCoreApplication, so the test itself needs no display; QProcess and
// qWait work with that.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandLine.moc"
