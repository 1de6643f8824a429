// Where the plan's password lies while the plan is open: nowhere in the
// program's ordinary memory (heap and anonymous mappings that are not locked),
// neither as the plan's code-page bytes nor as the typed UTF-16 text.
//
// The test itself must not leave the password behind: each password lives
// only in this file's read-only data, the plan is made in a child process,
// and the password is typed one character at a time.

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Sanitizer.h"
#include "TestPlan.h"
#include "UiTestKit.h"
#include "uSealedPlan.h"
#include "uStartUp.h"
#include "uTrustedKeys.h"
#include "uWakantoMain.h"

namespace {

// One password per test, so that one run's leftovers cannot hide another's.
const char SealedPassword[] = "Wq8#vZe3Kp";
const char ClassicPassword[] = "Hm4$tRy7Nd";

// The plan file, made by a child so that no copy of the password is made here.
void MakePlanInChild(const std::string& path, const char* password, bool sealed)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        TTestPlan plan;
        plan.Pwd = password;
        plan.SelectedDays = {"20270705"};
        bool made = true;
        if (sealed) {
            auto envelope = TSealedEnvelope::ForPassword(plan.Pwd, {}, LeastSealCost);
            std::string bytes;
            made = envelope && envelope->Close(plan.Document(), bytes) && WriteBytes(path, bytes);
        } else {
            plan.WriteTo(path);
        }
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

bool Utf16At(const unsigned char* at, const char* text)
{
    for (std::size_t i = 0; text[i] != '\0'; ++i)
        if (at[2 * i] != static_cast<unsigned char>(text[i]) || at[2 * i + 1] != 0) return false;
    return true;
}

// Every place in this process's writable, unlocked, unnamed memory (the heap
// and anonymous mappings) where `password` stands in one byte a character or
// in UTF-16, as "start-end+offset".
QStringList PlacesOf(const char* password)
{
    const std::size_t length = std::strlen(password);
    QStringList places;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::uintptr_t start = 0, end = 0;
    bool candidate = false;
    const auto scan = [&] {
        if (!candidate) return;
        const auto* from = reinterpret_cast<const unsigned char*>(start);
        const std::size_t size = end - start;
        for (std::size_t i = 0; i + length <= size; ++i) {
            const bool bytes = i + length <= size && std::memcmp(from + i, password, length) == 0;
            const bool wide = i + 2 * length <= size && Utf16At(from + i, password);
            if (bytes || wide)
                places << QStringLiteral("%1-%2+%3%4")
                              .arg(start, 0, 16)
                              .arg(end, 0, 16)
                              .arg(i)
                              .arg(wide ? QStringLiteral(" (UTF-16)") : QString());
        }
    };
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        fields >> range >> perms >> offset >> device >> inode;
        const auto dash = range.find('-');
        if (dash != std::string::npos && perms.size() == 4 && range.find_first_not_of("0123456789abcdef-") == std::string::npos) {
            scan();
            std::getline(fields >> std::ws, name);
            start = std::stoull(range.substr(0, dash), nullptr, 16);
            end = std::stoull(range.substr(dash + 1), nullptr, 16);
            candidate = perms.rfind("rw", 0) == 0 && (name.empty() || name == "[heap]");
        } else if (line.rfind("Locked:", 0) == 0 && std::stoull(line.substr(7)) != 0) {
            candidate = false;  // guarded memory: the one place a secret may be
        }
    }
    scan();
    return places;
}

}  // namespace

class PasswordMemoryTest : public QObject {
    Q_OBJECT

    TDialogScript Script;
    TempDir Folder;

    // Opens the plan with `password`, typed key by key; while the editing
    // window is open, returns where the password can be found in memory.
    QStringList PlacesWhileOpen(bool sealed, const char* password)
    {
        const std::string path = Folder.File(sealed ? "sealed.kwgu" : "classic.kwgu");
        MakePlanInChild(path, password, sealed);
        QStringList places{QStringLiteral("the editing window was never shown")};
        Script.Then([password](QDialog&) {
            for (const char* c = password; *c != '\0'; ++c) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
                QApplication::sendEvent(promptForm->wynik, &press);
            }
            QTest::keyClick(promptForm->wynik, Qt::Key_Return);
        });
        Script.Editor([&places, password](TfEditSingleCalendar& editor) {
            places = PlacesOf(password);
            editor.SBAnuluj->click();
        });
        Script.NoMore();
        fWakantoMain->Arguments = {QByteArray::fromStdString(path)};
        fWakantoMain->Start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline); }();
        return places;
    }

private slots:
    void initTestCase()
    {
        if (WAKANTO_ADDRESS_SANITIZER)
            QSKIP("the address sanitizer owns the heap and maps terabytes of shadow: no scan of it means anything");
        TTrustedKeys::SystemFolder = Folder.File("etc");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Folder.File("config")));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(Folder.File("state")));
    }

    void init()
    {
        Script = {};
        CreateForms();
    }

    void cleanup()
    {
        Application.ModalAnswers.clear();
        FreeForms();
    }

    // The scan finds a password that does lie in the heap.
    void scanFindsAPasswordInTheHeap()
    {
        const char probe[] = "Pr0b3-Xq";
        auto* copy = new char[sizeof probe];
        std::memcpy(copy, probe, sizeof probe);
        const QStringList places = PlacesOf(probe);
        ::explicit_bzero(copy, sizeof probe);
        delete[] copy;
        QVERIFY2(!places.isEmpty(), "the scan does not see the heap");
    }

    void sealedPlanPasswordIsNotInOrdinaryMemory()
    {
        const QStringList places = PlacesWhileOpen(true, SealedPassword);
        QVERIFY2(places.isEmpty(), qPrintable(places.join(QStringLiteral(", "))));
    }

    void classicPlanPasswordIsNotInOrdinaryMemory()
    {
        const QStringList places = PlacesWhileOpen(false, ClassicPassword);
        QVERIFY2(places.isEmpty(), qPrintable(places.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(PasswordMemoryTest)
#include "tst_passwordMemory.moc"
