// The road of one run on temporary plan files: path, load, password, comment,
// hand-over to the editing window, and the plan file written at the end.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <optional>
#include <sstream>

#include "FailingTools.h"
#include "LockHolder.h"
#include "TestPlan.h"
#include "UiTestKit.h"
#include "uChoiceForm.h"
#include "uQuestionForm.h"
#include "uQtTranslations.h"
#include "uSafetyCopy.h"
#include "uSealKeys.h"
#include "uStartUp.h"
#include "uTeamLoad.h"
#include "uTeamLoadPanel.h"
#include "uTrustedKeys.h"
#include <QAccessible>
#include <sys/stat.h>
#include "uWakantoMain.h"

namespace {

// Saving fails as when the plan's name cannot be replaced.
class TToolsRefusingRename : public TKWTools {
protected:
    // The comma expression sets errno first and then yields -1, the way rename(2) reports a
    // failure. Nothing is renamed, so a test that swaps these tools in can expect the plan file to
    // keep the bytes it had.
    int RenameFile(int, const std::string&, const std::string&) override { return errno = EBUSY, -1; }
};

// Entries of Script.Log have the form "window title|text", so these constants must match the
// forms' wording letter for letter. The editing window is logged by its title alone, which is why
// EditorTitle has no bar.
const QString PasswordPrompt = QStringLiteral("Hasło|Podaj hasło dostępu do planu.");
const QString WrongPassword = QStringLiteral("Błąd|Niepoprawne hasło dostępu do planu.");
const QString EditorTitle = QStringLiteral("Edycja grafiku urlopowego");

// QtTest stores a row's value under the exact type named in addColumn, and a braced list cannot be
// streamed with <<. This gives the rows and the expected plans a real std::vector<std::string>.
std::vector<std::string> Codes(std::initializer_list<const char*> codes)
{
    return {codes.begin(), codes.end()};
}

} // namespace

// How QCOMPARE shows a plan that differs.
char* toString(const TTestPlan& plan)
{
    // QtTest releases the returned text with delete[], so it has to come from qstrdup and not
    // point into the stream. The function stands outside the unnamed namespace so that QCOMPARE's
    // templates can find it by the argument's type.
    std::ostringstream text;
    text << plan;
    return qstrdup(text.str().c_str());
}

namespace {

// The bytes are decoded as UTF-8, and a byte that is not valid UTF-8 becomes U+FFFD. That suits
// messages and the file dialog; the path a run opens is handed over as raw bytes in Run instead.
QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// The plan of these tests: four days chosen in July 2009, one of them unchangeable.
TTestPlan Plan2009()
{
    // Many tests lean on these numbers: the counter is 41, so one save makes it 42, and 10 July, a
    // Friday right after the chosen days, is free to be ticked. The chosen days are sorted and
    // without repeats, so a save that rebuilds the list leaves them as they are. A change here
    // changes the expected values all through the class.
    TTestPlan p;
    p.IdYear = 2009;
    p.IdEmployee = "17";
    p.Name = "Jan";
    p.Surname = "Kowalski";
    p.Pwd = "Tajne";
    p.ThisYearDays = 20;
    p.LastYearDays = 6;
    p.Checksum = 41;
    p.FreeDays = {"20090101", "20090413"};
    p.SelectedDays = {"20090706", "20090707", "20090708", "20090709"};
    p.UnchangeableDays = {"20090706"};
    return p;
}

// `fields` sealed with their password (at the least cost: the tests open
// many), written over the file's classic bytes.
void Seal(TTestPlanFile& plan, const TTestPlan& fields, const std::optional<TPublicKey>& recipient = {})
{
    // A failure aborts the whole program, because a QVERIFY in a helper returns only from the
    // helper and the test would go on with a classic file. plan.Original is moved along with the
    // file, so later comparisons start from the sealed bytes and not from the classic ones.
    auto envelope = TSealedEnvelope::ForPassword(fields.Pwd, recipient, LeastSealCost);
    std::string bytes;
    if (!envelope || !envelope->Close(fields.Document(), bytes) || !WriteBytes(plan.Path, bytes)) std::abort();
    plan.Original = bytes;
}

// `fields` sealed and vouched for by `signer` as the plan of `idEmployee`,
// its recipient slot for the signer's key.
void SealVouched(TTestPlanFile& plan, const TTestPlan& fields, const TSignerKeyPair& signer,
                 const std::string& idEmployee)
{
    // The signer's public key is turned into a recipient key by writing it as text and reading it
    // back. The employee's number is a parameter of its own and is not taken from `fields`, so
    // that a test can seal the plan of employee 17 with a statement that names 18.
    TPublicKey recipient{};
    if (!ReadPublicKeyText(SignerPublicKeyText(signer.Public), recipient)) std::abort();
    // The statement only points at the signer's secret key, so `signer` has to stay alive until
    // ForPassword has used it.
    const TStatementRequest statement{idEmployee, fields.IdYear, &signer.Secret};
    auto envelope = TSealedEnvelope::ForPassword(fields.Pwd, recipient, LeastSealCost, {}, &statement);
    std::string bytes;
    if (!envelope || !envelope->Close(fields.Document(), bytes) || !WriteBytes(plan.Path, bytes)) std::abort();
    plan.Original = bytes;
}

// Tests take this before and after a refused run and compare seconds and nanoseconds. Equal times
// show that the file was not written at all, while a comparison of contents would miss a rewrite
// with the same bytes.
std::timespec ModifiedAt(const std::string& path)
{
    // Zeroed first, so that a failed stat gives a time of zero and not leftover memory.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

// The rows "no" and "yes" of a column that answers a question.
void AnswerRows(const char* column)
{
    // QFETCH looks a column up by the name of its variable, so `column` must be spelled exactly as
    // the bool in the test that uses these rows, such as "restore" or "open".
    QTest::addColumn<bool>(column);
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// %1 stands for the plan's path. Each test fills it in with arg(), since the temporary folder
// differs from run to run.
const QString DamagedSealedPlan = QStringLiteral(
    "Błąd|Plik planu %1 jest uszkodzony albo został zmieniony przez kogoś, kto nie zna hasła. Plan nie zostanie "
    "otwarty ani zapisany.");

// A save of the plan at `path` (with a second name, so written in place)
// killed half way; true when it was.
bool SaveKilledHalfWay(const std::string& path)
{
    // The save runs in a forked child, because the kill has to end a real process in the middle of
    // its writing while the test itself lives on. The child leaves with _exit, so that it does not
    // run the exit handlers and destructors it shares with the test program: 1 means the plan did
    // not load, 2 that the save came back without being killed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        TWorkingWithSingleXML document;
        document.Inform = [](const std::string&, const std::string&) {};
        if (!document.LoadPlan(path)) ::_exit(1);
        document.PlanData.IdYear = 2010;  // the first bytes differ, so half a plan does not read
        // Put in only after LoadPlan, so that the load goes the usual way and the kill falls in
        // SavePlan.
        document.Tools = std::make_unique<TToolsKilledInPlace>();
        document.SavePlan();
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WTERMSIG means something only after WIFSIGNALED has said yes. Exit codes 1 and 2 of the
    // child both give false here, so a caller's QVERIFY stops the test before it relies on a
    // half-written file.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

// Each test follows the same steps: write a temporary plan, queue in Script the answers to the
// forms in the order they will come, call Run, wait until the main window is closed, then compare
// the log, the file and the exit status. The queue has to be filled before Run, because the
// password dialog is answered while Start is still running. NoMore closes the queue, and a form
// that comes after it shows up in the log.
class MainRoadTest : public QObject {
    Q_OBJECT

    TDialogScript Script;
    TempDir TrustedKeys;  // the trusted-key folders of these tests
    TempDir State;        // the state folder: the counters the program remembers

    // A fresh window for a second run within one test.
    void NextRun()
    {
        // The same steps as cleanup followed by init, except that the state folder is kept. What
        // the first run remembered about the plan is therefore still there for the second, which
        // the tests of the save counter depend on.
        Application.ModalAnswers.clear();
        FreeForms();
        Script = {};
        CreateForms();
    }

    // A run that opens the plan with its password and saves it unchanged.
    void OpenAndSave(const std::string& path)
    {
        // Cancelling with nothing changed asks no question and still writes the plan, with its
        // counter raised by one: a plan at 41 is at 42 afterwards. The log must hold just the
        // password prompt and the editor, so this also checks that the run asked nothing else. It
        // ends in NextRun, so the caller can script the next run at once.
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        NextRun();
    }

    // Start can return before the run is over: with a blank comment the editor opens only at the
    // window's first paint. Tests that go through the editor therefore wait for IsClosed
    // afterwards with a deadline, unless they click the OK button themselves.
    void Run(const std::string& path)
    {
        // The path goes in as bytes, without a detour through QString, so that a name that is not
        // valid UTF-8 still names its own file.
        fWakantoMain->Arguments = {QByteArray::fromStdString(path)};
        fWakantoMain->Start();
    }

    // The run has ended without the window ever being shown or the editor opened.
    void VerifyEndedEarly(const TTestPlanFile& plan)
    {
        // The events are processed before the log is read: an editor that was wrongly posted to
        // open would otherwise come up only after the check. The file is compared last, once
        // nothing more is queued that could write it.
        QVERIFY(fWakantoMain->IsClosed());
        QVERIFY(!fWakantoMain->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(!Script.Log.contains(EditorTitle));
        QVERIFY(plan.Untouched());
    }

private slots:
    // Runs once, before the first init. The folders and variables set here hold for the whole
    // process, so a test that plants keys has to clear them away again itself.
    void initTestCase()
    {
        // Never this computer's own trusted keys: folders of the tests' own.
        TTrustedKeys::SystemFolder = TrustedKeys.File("etc");
        // The system folder of the tests belongs to whoever runs them, so that user is named as
        // the expected owner.
        TTrustedKeys::SystemOwner = ::geteuid();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(TrustedKeys.File("config")));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(State.File("state")));
        // As at start-up: Qt's own dialogs speak Polish.
        QVERIFY(InstallQtTranslations(*qApp));
    }

    // The fresh state folder matters because almost every test starts from the same plan with
    // counter 41. If a record of 42 from an earlier test were left, a sealed plan at 41 could be
    // taken for an older copy and bring up a question that the script does not expect.
    void init()
    {
        std::filesystem::remove_all(State.File("state"));
        std::filesystem::create_directory(State.File("state"));
        Script = {};
        CreateForms();
    }

    // QtTest calls this also after a test that failed half way. Answers still queued are dropped
    // before the forms are freed, so that they cannot answer a form of the next test.
    void cleanup()
    {
        Application.ModalAnswers.clear();
        FreeForms();
    }

    // The second argument names a file that does not exist. Had the run tried to open it, a load
    // message would stand in the log beside the two expected entries.
    void firstArgumentIsThePathAndNoFileDialogIsShown()
    {
        TTestPlanFile plan(Plan2009());
        fWakantoMain->Arguments = {QByteArray::fromStdString(plan.Path), "/nonexistent/second.kwgu"};
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        fWakantoMain->Start();
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
    }

    // A form answered through Then leaves no entry in Script.Log unless its callback adds one.
    // That is why the title is caught in a variable and the log is expected to be empty.
    void openFileDialogCancelledEndsTheRun()
    {
        TTestPlanFile plan(Plan2009());
        fWakantoMain->Arguments.clear();
        QString title;
        Script.Then([&](QDialog& form) {
            title = form.windowTitle();
            form.reject();
        });
        Script.NoMore();
        fWakantoMain->Start();
        QCOMPARE(title, QStringLiteral("Wybierz plik planu urlopowego"));
        VerifyEndedEarly(plan);
        QVERIFY(Script.Log.isEmpty());
    }

    // With no argument the file dialog is the first form to open, so the first queued callback
    // receives it and may cast it to QFileDialog. The rest of the run is the same as with a path
    // on the command line.
    void openFileDialogGivesThePath()
    {
        TTestPlanFile plan(Plan2009());
        fWakantoMain->Arguments.clear();
        Script.Then([&](QDialog& form) {
            auto& dialog = static_cast<QFileDialog&>(form);
            QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
            QCOMPARE(dialog.nameFilters(), QStringList({QStringLiteral("Pliki planów (*.kwgu)")}));
            // The folder is set first, so that the file is then chosen in the folder the dialog
            // shows.
            dialog.setDirectory(Q(plan.Dir.Path().string()));
            dialog.selectFile(Q(plan.Path));
            form.accept();  // validates the choice like the dialog's own button
        });
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        fWakantoMain->Start();
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        // Even a cancel with nothing changed writes the plan back with a higher counter, so a
        // changed file shows that the run used the chosen path.
        QVERIFY(!plan.Untouched());
    }

    // The message comes before any password prompt, so one Close is enough. The last check makes
    // sure that the failed load did not create an empty file under the missing name.
    void missingFileEndsTheRunAfterTheLoadMessage()
    {
        TTestPlanFile plan(Plan2009());
        const QString missing = Q(plan.Dir.File("brak.kwgu"));
        Script.Close();
        Script.NoMore();
        Run(missing.toStdString());
        QCOMPARE(Script.Log, QStringList({QStringLiteral("Błąd|Nie powiodła się próba odczytu pliku ") + missing +
                                          QStringLiteral(". Plik jest niedostępny lub zablokowany.")}));
        VerifyEndedEarly(plan);
        QVERIFY(!QFile::exists(missing));
    }

    // The plan keeps the password as bytes of code page 1250. Where the typed text has no place in
    // that page, a lossy conversion would put '?' for the character and "Tajne中" would match the
    // stored "Tajne?"; two rows store exactly that to catch it. In the last row the stored bytes
    // spell "Zażółć", ending in 0xE6, while the typed text ends in a plain c.
    void wrongPasswordEndsTheRun_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter case") << QByteArray("Tajne") << QStringLiteral("tajne");
        QTest::newRow("leading blank") << QByteArray("Tajne") << QStringLiteral(" Tajne");
        QTest::newRow("trailing blank") << QByteArray("Tajne") << QStringLiteral("Tajne ");
        QTest::newRow("nothing typed") << QByteArray("Tajne") << QString();
        QTest::newRow("not in the code page") << QByteArray("Tajne?") << QStringLiteral("Tajne中");
        QTest::newRow("lone surrogate") << QByteArray("Tajne?") << (QStringLiteral("Tajne") + QChar(0xD800));
        QTest::newRow("empty stored, text typed") << QByteArray() << QStringLiteral("x");
        QTest::newRow("diacritics, other letter") << QByteArray("Za\xbf\xf3\xb3\xe6") << QStringLiteral("Zażółc");
    }

    // One wrong try is enough: the prompt is followed by the message, and the run ends without a
    // second prompt.
    void wrongPasswordEndsTheRun()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        TTestPlan fields = Plan2009();
        // The row's bytes go into the file as they are, with no conversion, so that the program's
        // own encoding of the typed text is what the test measures.
        fields.Pwd = stored.toStdString();
        TTestPlanFile plan(fields);
        Script.Password(typed);
        Script.Close();
        Script.NoMore();
        Run(plan.Path);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, WrongPassword}));
        VerifyEndedEarly(plan);
    }

    // The counterpart of the refused passwords. In the last row 0xBF, 0xF3, 0xB3, 0xE6 and 0x8C
    // are the letters ż, ó, ł, ć and Ś of code page 1250, so the typed text has to be encoded to
    // just these bytes.
    void rightPasswordOpensThePlan_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << QByteArray("Tajne") << QStringLiteral("Tajne");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("code page 1250") << QByteArray("Za\xbf\xf3\xb3\xe6 \x8c") << QStringLiteral("Zażółć Ś");
    }

    void rightPasswordOpensThePlan()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        TTestPlan fields = Plan2009();
        fields.Pwd = stored.toStdString();
        TTestPlanFile plan(fields);
        Script.Password(typed);
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
    }

    // The plan is sealed for two ways in, the employee's password and the office's key. The
    // program is given only the password, yet the file it saves must still open with either of
    // them, otherwise the office would lose its access at the employee's first save.
    void sealedPlanOpensWithItsPasswordAndIsSavedSealedAgain()
    {
        TKeyPair office;
        QVERIFY(MakeKeyPair(office));
        TTestPlanFile plan(Plan2009());
        Seal(plan, Plan2009(), office.Public);
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));

        // Saved sealed, for the same password and the same office key.
        const std::string saved = ReadBytes(plan.Path);
        QVERIFY(IsSealedPlan(saved));
        QVERIFY(saved != plan.Original);
        TTestPlan expected = Plan2009();
        expected.Checksum += 1;
        const std::string password = "Tajne";
        // Each secret fills one member and leaves the other empty, so neither opening can lean on
        // the other way in.
        const TEnvelopeSecret secrets[] = {{password, {}}, {{}, {office.Private.Data(), office.Private.Size()}}};
        for (const TEnvelopeSecret& secret : secrets) {
            // A new document in each round, so that the second secret has to open the file from
            // its bytes and finds nothing left over from the first.
            TWorkingWithSingleXML reread;
            QVERIFY(reread.LoadPlan(plan.Path));
            QCOMPARE(reread.OpenSealedPlan(secret), TEnvelopeStatus::Ok);
            QCOMPARE(TTestPlan::Of(reread), expected);
        }
    }

    // The log must be the same as for a classic plan, down to the wording. The last row has a
    // character outside code page 1250, which has to end in the usual refusal and not in a message
    // of its own.
    void sealedPlanRefusesAWrongPasswordAsAClassicOneDoes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter case") << QStringLiteral("tajne");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("not in the code page") << QStringLiteral("Tajne中");
    }

    void sealedPlanRefusesAWrongPasswordAsAClassicOneDoes()
    {
        QFETCH(QString, typed);
        TTestPlanFile plan(Plan2009());
        Seal(plan, Plan2009());
        Script.Password(typed);
        Script.Close();
        Script.NoMore();
        Run(plan.Path);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, WrongPassword}));
        VerifyEndedEarly(plan);
    }

    // `asked` says whether the fault is noticed before or after the password. A wrong version or a
    // file cut short is seen at the load, so no prompt comes. A changed body or password slot
    // comes to light only when the password is tried.
    void damagedSealedPlanIsReportedAndLeftAsItIs_data()
    {
        QTest::addColumn<int>("at");  // from the end when negative
        QTest::addColumn<bool>("asked");
        QTest::newRow("the body") << -20 << true;
        QTest::newRow("the password slot") << 70 << true;
        QTest::newRow("the version") << 8 << false;
        QTest::newRow("cut short") << -1000 << false;
    }

    void damagedSealedPlanIsReportedAndLeftAsItIs()
    {
        QFETCH(int, at);
        QFETCH(bool, asked);
        TTestPlanFile plan(Plan2009());
        Seal(plan, Plan2009());
        std::string bytes = plan.Original;
        // -1000 is a mark for cutting the file to 120 bytes, not an offset. In the other rows one
        // bit is flipped at the given place. For -20 the unsigned sum wraps round to the right
        // index: a file of 500 bytes would be changed at 480.
        if (at == -1000) bytes.resize(120);
        else bytes[at < 0 ? bytes.size() + at : std::size_t(at)] ^= 0x10;
        QVERIFY(WriteBytes(plan.Path, bytes));
        // The damaged bytes become the original, because the run has to leave the file just as
        // damaged as it found it.
        plan.Original = bytes;
        if (asked) Script.Password(QStringLiteral("Tajne"));
        Script.Close();
        Script.NoMore();
        Run(plan.Path);
        // A changed password slot cannot be told from a wrong password.
        const QString message = at == 70 ? WrongPassword : DamagedSealedPlan.arg(Q(plan.Path));
        QCOMPARE(Script.Log, asked ? QStringList({PasswordPrompt, message}) : QStringList({message}));
        VerifyEndedEarly(plan);
    }

    // `refusal` is the part of the message just before its common ending, and an empty one marks
    // the row where the plan opens. "classic" and "recipient only" share one reason, since neither
    // carries a statement. A statement by an unknown key and a statement for someone else have
    // reasons of their own.
    void onlyAPlanATrustedKeyVouchesForOpensWhereKeysAreTrusted_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("refusal");  // none: the plan opens
        const QString untrusted = QStringLiteral("poświadczył klucz, któremu ten komputer nie ufa.");
        const QString unvouched = QStringLiteral("nie poświadczył żaden klucz, któremu ten komputer ufa.");
        QTest::newRow("vouched for by the trusted key") << QStringLiteral("vouched") << QString();
        QTest::newRow("sealed by a colleague with the public key alone")
            << QStringLiteral("recipient only") << unvouched;
        QTest::newRow("vouched for by a colleague's own key") << QStringLiteral("other key") << untrusted;
        QTest::newRow("a classic plan swapped in") << QStringLiteral("classic") << unvouched;
        QTest::newRow("a statement naming another employee")
            << QStringLiteral("other employee")
            << QStringLiteral("został wystawiony dla innego pracownika lub na inny rok niż podany w nim.");
    }

    // One key, `hr`, is trusted, and the row decides how the plan is sealed. The refusals come
    // only after the right password, so each refused run logs two entries: the prompt and the
    // reason.
    void onlyAPlanATrustedKeyVouchesForOpensWhereKeysAreTrusted()
    {
        QFETCH(QString, plan);
        QFETCH(QString, refusal);
        TSignerKeyPair hr, colleague;
        QVERIFY(MakeSignerKeyPair(hr) && MakeSignerKeyPair(colleague));
        // Trusted in the user's folder, as an editor on another system saved
        // it: a byte order mark, CRLF, a blank line.
        std::filesystem::create_directories(TrustedKeys.File("config/wakanto/trusted-keys"));
        std::filesystem::create_directories(TrustedKeys.File("etc"));
        std::string key = SignerPublicKeyText(hr.Public);
        // The last character of the key text is dropped so that the CRLF takes the place of its
        // line end; the second CRLF makes the blank line. The first three bytes are the UTF-8 byte
        // order mark.
        key = "\xEF\xBB\xBF" + key.substr(0, key.size() - 1) + "\r\n\r\n";
        QVERIFY(WriteBytes(TrustedKeys.File("config/wakanto/trusted-keys/kadry.pub"), key));
        TPublicKey hrRecipient{};
        QVERIFY(ReadPublicKeyText(SignerPublicKeyText(hr.Public), hrRecipient));

        TTestPlanFile file(Plan2009());
        // The "classic" row matches none of these branches, so the file stays as TTestPlanFile
        // wrote it.
        if (plan == QLatin1String("vouched")) SealVouched(file, Plan2009(), hr, Plan2009().IdEmployee);
        else if (plan == QLatin1String("recipient only")) Seal(file, Plan2009(), hrRecipient);
        else if (plan == QLatin1String("other key")) SealVouched(file, Plan2009(), colleague, Plan2009().IdEmployee);
        else if (plan == QLatin1String("other employee")) SealVouched(file, Plan2009(), hr, "18");
        // Taken after the sealing, which writes the file itself.
        const std::timespec before = ModifiedAt(file.Path);

        Script.Password(QStringLiteral("Tajne"));
        if (refusal.isEmpty()) Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        else Script.Close();
        Script.NoMore();
        Run(file.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        // The keys are removed before the comparisons, because a failing QCOMPARE returns from the
        // test at once. Keys left behind would have the later tests' plans refused, which no
        // trusted key vouches for.
        std::filesystem::remove_all(TrustedKeys.File("config"));
        std::filesystem::remove_all(TrustedKeys.File("etc"));
        if (refusal.isEmpty()) {
            QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
            // Saved, and signed again by the employee's key.
            TWorkingWithSingleXML reread;
            QVERIFY(reread.LoadPlan(file.Path));
            // The password alone is given, so this also shows that the saved plan still opens for
            // the employee.
            QCOMPARE(reread.OpenSealedPlan({"Tajne", {}}), TEnvelopeStatus::Ok);
            QCOMPARE(reread.EmployeeData.Checksum, Plan2009().Checksum + 1);
            return;
        }
        QCOMPARE(Script.Log.size(), 2);
        QCOMPARE(Script.Log.at(0), PasswordPrompt);
        QVERIFY2(Script.Log.at(1).startsWith(QStringLiteral("Błąd|Plan")), qPrintable(Script.Log.at(1)));
        QVERIFY2(Script.Log.at(1).contains(Q(file.Path)), qPrintable(Script.Log.at(1)));
        QVERIFY2(Script.Log.at(1).endsWith(refusal + QStringLiteral(" Mógł zostać podmieniony. Plan nie zostanie "
                                                                   "otwarty ani zapisany.")),
                 qPrintable(Script.Log.at(1)));
        VerifyEndedEarly(file);
        const std::timespec after = ModifiedAt(file.Path);
        QVERIFY(after.tv_sec == before.tv_sec && after.tv_nsec == before.tv_nsec);
    }

    // The team's load beside a vouched plan is judged once the plan opens
    // and reaches the editing window, the employee's own days taken out; one
    // signed by another key, or changed, only says why.
    void theTeamLoadBesideThePlanReachesTheEditor_data()
    {
        // `line` is only a part of the quiet line that has to appear in it. An empty one marks the
        // row whose file is shown, and that row checks the figures of each day instead.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");  // the quiet line; "" for a shown file
        QTest::newRow("signed by the trusted key") << QStringLiteral("trusted") << QString();
        QTest::newRow("signed by a colleague's key")
            << QStringLiteral("colleague") << QStringLiteral("nie jest podpisany zaufanym kluczem");
        QTest::newRow("one byte changed") << QStringLiteral("changed") << QStringLiteral("jest uszkodzony");
    }

    // The plan itself is vouched for and opens in every row; only the team file differs. A team
    // file that is refused must therefore not stop the run, which in each case ends with the
    // prompt and the editor as its only log entries.
    void theTeamLoadBesideThePlanReachesTheEditor()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        TSignerKeyPair hr, colleague;
        QVERIFY(MakeSignerKeyPair(hr) && MakeSignerKeyPair(colleague));
        std::filesystem::create_directories(TrustedKeys.File("config/wakanto/trusted-keys"));
        QVERIFY(WriteBytes(TrustedKeys.File("config/wakanto/trusted-keys/kadry.pub"), SignerPublicKeyText(hr.Public)));
        TTestPlanFile plan(Plan2009());  // 6 to 9 July chosen
        SealVouched(plan, Plan2009(), hr, Plan2009().IdEmployee);

        // The team as the office counted it: this employee's plan with his
        // key from its statement, and two colleagues.
        TWorkingWithSingleXML opened;
        // The plan is opened here as the office would open it, since the employee's entry in the
        // team needs the key that stands in the statement. Without that key the program could not
        // find his own days in the file and would have to guess them.
        QVERIFY(opened.LoadPlan(plan.Path));
        QCOMPARE(opened.OpenSealedPlan({"Tajne", {}}), TEnvelopeStatus::Ok);
        const auto* envelope = dynamic_cast<const TSealedEnvelope*>(opened.Envelope());
        QVERIFY(envelope && envelope->Statement());
        // Counts days from 0, as the year's list does: 6 July 2009 is day 187 of the year and so
        // has index 186.
        const auto day = [](int month, int d) { return std::size_t(QDate(2009, month, d).dayOfYear() - 1); };
        TYearDays first(365), second(365);
        // With the employee's own 6 to 9 July the office counts 2 away on the 6th, 3 on the 7th, 1
        // on the 8th and 1 on the 10th. With his days taken out the editor has to say 1, 2, 0 and
        // 1, which are the figures expected below.
        first[day(7, 6)] = first[day(7, 7)] = true;
        second[day(7, 7)] = second[day(7, 10)] = true;
        const std::vector<TTeamMember> team = {
            {TeamDaysOf(opened), envelope->Statement()->Employee}, {first, std::nullopt}, {second, std::nullopt}};
        opened.ClosePlan();  // the program opens it next
        std::string bytes;
        // The time is noon UTC on 12 March 2009, so the date in the legend comes out the same in
        // most time zones. The limit is 2. The key that signs the file is the one difference
        // between the trusted row and the colleague's row.
        QCOMPARE(MakeTeamLoad(2009, 1236859200, team, 2, file == QLatin1String("colleague") ? colleague.Secret : hr.Secret,
                              bytes),
                 TTeamLoadMade::Ok);
        // One bit is changed after the signing, so the contents no longer agree with what was
        // signed, although the key is the trusted one.
        if (file == QLatin1String("changed")) bytes[40] = char(bytes[40] ^ 1);
        // The file lies in the plan's own folder and carries the plan's year in its name; no
        // argument tells the program of it.
        QVERIFY(WriteBytes(plan.Dir.File("zespol-2009.kwgt"), bytes));

        QStringList said;
        QString shownLine;
        // Starts as true, so that the check below fails if the editor's callback never runs.
        bool guessed = true;
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([&](TfEditSingleCalendar& editor) {
            // Read while the editor is open. The order 6, 7, 8, 10 is the order of the expected
            // list further down.
            for (int d : {6, 7, 8, 10})
                said << QAccessible::queryAccessibleInterface(DayBox(7, d))->text(QAccessible::Description);
            shownLine = editor.panelTeamLoad->Line->text();
            guessed = editor.TeamLoad && editor.TeamLoad->OwnGuessed;
            editor.SBAnuluj->click();
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        std::filesystem::remove_all(TrustedKeys.File("config"));
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        if (line.isEmpty()) {
            // 6 July is both chosen and unchangeable, so its text names both states before the
            // team's figure; 10 July is neither and has the figure alone.
            QCOMPARE(said, QStringList({QStringLiteral("dzień urlopu, dzień niezmienialny. Nieobecni w zespole: 1 z 3; limit 2"),
                                        QStringLiteral("dzień urlopu. Nieobecni w zespole: 2 z 3; limit 2"),
                                        QStringLiteral("dzień urlopu. Nieobecni w zespole: 0 z 3; limit 2"),
                                        QStringLiteral("Nieobecni w zespole: 1 z 3; limit 2")}));
            QVERIFY2(shownLine.startsWith(QStringLiteral("Obciążenie zespołu z 12.03.2009")), qPrintable(shownLine));
            QVERIFY(!guessed);
            return;
        }
        // No day may mention the team when the file was refused. A figure on a single day would
        // mean that its contents were used all the same.
        for (const QString& text : std::as_const(said)) QVERIFY2(!text.contains(QStringLiteral("zespole")), qPrintable(text));
        QVERIFY2(shownLine.contains(line), qPrintable(shownLine));
    }

    // `named` is a path below the tests' key folder and has to appear in the message, which must
    // end with `reason`. Each row spoils one thing only, while a good key that vouches for the
    // plan is present throughout: one bad entry has to be enough to refuse.
    void trustedKeysThatCannotBeTrustedOpenNothing_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("named");  // under the trusted-key folders
        QTest::addColumn<QString>("reason");
        QTest::newRow("a note in the system folder")
            << QStringLiteral("note") << QStringLiteral("etc/notes.txt")
            << QStringLiteral("nie jest kluczem publicznym z wakanto-plan keygen.");
        QTest::newRow("a group-writable folder of the user's")
            << QStringLiteral("group-writable") << QStringLiteral("config/wakanto/trusted-keys")
            << QStringLiteral("mogą zmieniać inni użytkownicy.");
        QTest::newRow("a link to another user's key")
            << QStringLiteral("link") << QStringLiteral("config/wakanto/trusted-keys/kolega.pub")
            << QStringLiteral("należy do innego użytkownika.");
    }

    // A plan the trusted key vouches for, where something in the folders
    // cannot be trusted: nothing opens, and the message names what.
    void trustedKeysThatCannotBeTrustedOpenNothing()
    {
        QFETCH(QString, plant);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        // Only root may give a file away with chown, so for other users this row is skipped rather
        // than failed.
        if (plant == QLatin1String("link") && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        TSignerKeyPair hr, colleague;
        QVERIFY(MakeSignerKeyPair(hr) && MakeSignerKeyPair(colleague));
        const std::string user = TrustedKeys.File("config/wakanto/trusted-keys");
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(TrustedKeys.File("etc"));
        // Set outright, because a umask of 002 would create the folder as 0775. It would then be
        // group-writable in every row, and the rows about the note and the link would be refused
        // for the wrong reason.
        std::filesystem::permissions(user, std::filesystem::perms(0755));
        QVERIFY(WriteBytes(user + "/kadry.pub", SignerPublicKeyText(hr.Public)));
        TempDir elsewhere;
        if (plant == QLatin1String("note")) {
            QVERIFY(WriteBytes(TrustedKeys.File("etc/notes.txt"), "no key here\n"));
        } else if (plant == QLatin1String("group-writable")) {
            // 0775 differs from the 0755 above only in the group's right to write.
            std::filesystem::permissions(user, std::filesystem::perms(0775));
        } else {
            // The key file lies in another folder and only the link to it stands among the trusted
            // keys. The link belongs to the user who runs the test, so the refusal has to come
            // from the owner of the file it leads to.
            QVERIFY(WriteBytes(elsewhere.File("kolega.pub"), SignerPublicKeyText(colleague.Public)));
            QCOMPARE(::chown(elsewhere.File("kolega.pub").c_str(), 65534, 65534), 0);
            std::filesystem::create_symlink(elsewhere.File("kolega.pub"), user + "/kolega.pub");
        }
        TTestPlanFile file(Plan2009());
        SealVouched(file, Plan2009(), hr, Plan2009().IdEmployee);
        // Taken after SealVouched, so that a later time can only come from the run itself.
        const std::timespec before = ModifiedAt(file.Path);

        Script.Password(QStringLiteral("Tajne"));
        Script.Close();
        Script.NoMore();
        Run(file.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        std::filesystem::remove_all(TrustedKeys.File("config"));
        std::filesystem::remove_all(TrustedKeys.File("etc"));
        QCOMPARE(Script.Log.size(), 2);
        QCOMPARE(Script.Log.at(0), PasswordPrompt);
        // The message is checked in three parts, its start, the path and the reason with the
        // ending, because the temporary path in the middle changes from run to run.
        QVERIFY2(Script.Log.at(1).startsWith(QStringLiteral("Błąd|Nie można ustalić, którym kluczom ten komputer ufa: ")),
                 qPrintable(Script.Log.at(1)));
        QVERIFY2(Script.Log.at(1).contains(Q(TrustedKeys.File(named.toStdString()))), qPrintable(Script.Log.at(1)));
        QVERIFY2(Script.Log.at(1).endsWith(reason + QStringLiteral(" Plan nie zostanie otwarty ani zapisany.")),
                 qPrintable(Script.Log.at(1)));
        VerifyEndedEarly(file);
        const std::timespec after = ModifiedAt(file.Path);
        QVERIFY(after.tv_sec == before.tv_sec && after.tv_nsec == before.tv_nsec);
    }

    // The right password is typed before Escape, so the run must end because of the cancel and not
    // because of a wrong password. `echo` begins as the normal, readable mode and can pass only if
    // the dialog was really asked.
    void passwordDialogMasksAndCancelEndsTheRun()
    {
        TTestPlanFile plan(Plan2009());
        QLineEdit::EchoMode echo{};
        Script.Then([&](QDialog& form) {
            echo = promptForm->wynik->echoMode();
            TypeText(promptForm->wynik, QStringLiteral("Tajne"));
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        Script.NoMore();
        Run(plan.Path);
        QCOMPARE(echo, QLineEdit::Password);
        VerifyEndedEarly(plan);
    }

    // A comment of nothing but blanks and line ends counts as none. The main window then never
    // waits for OK: its first paint asks for the editor, and the flag OpenEditorOnPaint is still
    // set when Run returns.
    void blankCommentOpensTheEditorAtTheFirstPaintOnce()
    {
        TTestPlan fields = Plan2009();
        fields.Comment = " \t\r\n ";
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        // Begins as true, so that it turns false only if the editor's callback ran and found the
        // main window hidden.
        bool commentSeen = true;
        Script.Editor([&](TfEditSingleCalendar& editor) {
            commentSeen = fWakantoMain->isVisible();
            // More paints of the main window must not open the editor again.
            fWakantoMain->repaint();
            QCoreApplication::processEvents();
            editor.SBAnuluj->click();
        });
        Script.NoMore();
        Run(plan.Path);
        fWakantoMain->repaint();  // each paint before the editor opens asks for it again
        fWakantoMain->repaint();
        QVERIFY(fWakantoMain->OpenEditorOnPaint);
        QCOMPARE(fWakantoMain->labelIDYear->text(), QStringLiteral("2009"));
        // The memo still has the text the form was designed with: the plan's blank comment was not
        // put into it.
        QCOMPARE(fWakantoMain->comments->toPlainText(), QStringLiteral("comments"));
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QVERIFY(!commentSeen);
        QCoreApplication::processEvents();
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
    }

    // The year is set to 2027 so that the label is seen to follow the plan. As the comment is not
    // blank, the run stops at the window, and a paint must not open the editor there; only the
    // button does.
    void commentIsShownAndOkOpensTheEditor()
    {
        TTestPlan fields = Plan2009();
        fields.IdYear = 2027;
        // 0xEA and 0xE6 are ę and ć in code page 1250. The expected text has a single line feed
        // for the CRLF and keeps the tags as typed, so the comment has to be set as plain text and
        // not as rich text.
        fields.Comment = "Prosz\xea zaplanowa\xe6 urlop.\r\n<b>Druga</b> linia.";
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(plan.Path);
        QVERIFY(!fWakantoMain->OpenEditorOnPaint);
        QCOMPARE(fWakantoMain->labelIDYear->text(), QStringLiteral("2027"));
        QCOMPARE(fWakantoMain->comments->toPlainText(), QStringLiteral("Proszę zaplanować urlop.\n<b>Druga</b> linia."));
        // The window has to be on the screen first: a hidden widget gets no paint, and the count
        // of exactly one below would be wrong.
        QVERIFY(QTest::qWaitForWindowExposed(fWakantoMain, WaitDeadline));
        // A paint of the comment window, and whatever it posted, opens no editor.
        TEventCounter paints(fWakantoMain, QEvent::Paint);
        fWakantoMain->repaint();
        QCOMPARE(paints.Count, 1);
        QCoreApplication::processEvents();
        QCOMPARE(Script.Log, QStringList({PasswordPrompt}));
        QVERIFY(plan.Untouched());

        fWakantoMain->SpeedButton2->click();
        // No waiting is needed here: the click runs the editor and the save before it returns.
        QVERIFY(fWakantoMain->IsClosed());
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        QVERIFY(!plan.Untouched());
    }

    // The keypad's Enter comes with the keypad modifier, as from a real keyboard; a test for "no
    // modifiers" in the window would miss it.
    void keysOpenTheEditorFromTheComment_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+O") << int(Qt::Key_O) << int(Qt::AltModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    void keysOpenTheEditorFromTheComment()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TTestPlan fields = Plan2009();
        fields.Comment = "Komentarz";
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(plan.Path);
        // Shortcuts reach only the active window, so the key must not be sent before that.
        QVERIFY(QTest::qWaitForWindowActive(fWakantoMain, WaitDeadline));
        // If no child has the focus, the key goes to the window itself, which has to handle it
        // just the same.
        QWidget* focus = fWakantoMain->focusWidget() ? fWakantoMain->focusWidget() : fWakantoMain;
        QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log.last(), EditorTitle);
    }

    // The mask holds the minimize, maximize and close hints together, so the one comparison shows
    // both that the close button is there and that the other two are not. The icon text ends in a
    // blank and the title does not; the two are set apart and must stay so.
    void openingWindowIsAToolWindowAndTheTaskbarShowsTheTitle()
    {
        QCOMPARE(fWakantoMain->windowType(), Qt::Tool);
        QCOMPARE(fWakantoMain->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
                 Qt::WindowCloseButtonHint);
        QCOMPARE(fWakantoMain->windowTitle(), QStringLiteral("Wakanto"));
        QCOMPARE(fWakantoMain->windowIconText(), QStringLiteral("Wakanto "));
        QCOMPARE(fEditSingleCalendar->windowTitle(), EditorTitle);
        QCOMPARE(fEditSingleCalendar->windowIconText(), QStringLiteral("Wakanto "));
    }

    // The names looked up are the object names inside Qt's own file dialog. They exist only while
    // that dialog is used and not the desktop's native one, in which case findChild would return
    // null.
    void openFileDialogSpeaksPolish()
    {
        fWakantoMain->Arguments.clear();
        QMap<QString, QString> texts;
        Script.Then([&](QDialog& form) {
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                texts[name] = form.findChild<QLabel*>(name)->text();
            const auto* buttons = form.findChild<QDialogButtonBox*>("buttonBox");
            texts["open"] = buttons->button(QDialogButtonBox::Open)->text();
            texts["cancel"] = buttons->button(QDialogButtonBox::Cancel)->text();
            const QHeaderView* header = form.findChild<QTreeView*>("treeView")->header();
            for (int column = 0; column < header->count(); ++column) {
                const QString head = header->model()->headerData(column, Qt::Horizontal).toString();
                // The heads are collected under "column 0" to "column 3", so a column too many or
                // too few also shows up when the two maps are compared. The width check allows 8
                // pixels beside the text.
                texts[QStringLiteral("column %1").arg(column)] = head;
                // Every column head fits its column.
                QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(head) + 8,
                         qPrintable(head));
            }
            form.reject();
        });
        Script.NoMore();
        fWakantoMain->Start();
        QVERIFY(fWakantoMain->IsClosed());
        const QMap<QString, QString> polish = {
            {"lookInLabel", "Szukaj w:"}, {"fileNameLabel", "Nazwa &pliku:"}, {"fileTypeLabel", "Pliki rodzaju:"},
            {"open", "&Otwórz"}, {"cancel", "Anuluj"}, {"column 0", "Nazwa"}, {"column 1", "Rozmiar"},
            {"column 2", "Rodzaj"}, {"column 3", "Data modyfikacji"},
        };
        QCOMPARE(texts, polish);
    }

    // Closing the window is not the same as OK: the editor must not open and nothing is written.
    // The spy is set before Run and wants exactly one Closed signal, so that the end of the run is
    // not announced twice.
    void closingTheCommentWindowEndsTheRunUnwritten()
    {
        TTestPlan fields = Plan2009();
        fields.Comment = "Komentarz";
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        Script.NoMore();
        QSignalSpy closed(fWakantoMain, &TfWakantoMain::Closed);
        Run(plan.Path);
        QVERIFY(QTest::qWaitForWindowExposed(fWakantoMain, WaitDeadline));
        fWakantoMain->close();
        QCOMPARE(closed.count(), 1);
        QCoreApplication::processEvents();  // whatever the close posted
        QCOMPARE(Script.Log, QStringList({PasswordPrompt}));
        QVERIFY(!fEditSingleCalendar->isVisible());
        QVERIFY(plan.Untouched());
    }

    // Each way out of the editor, with and without a tick, each answer of the
    // closing question, and the file it leaves behind.
    void editorWayOutAndTheWrittenFile_data()
    {
        // Three ways out, each with four outcomes, and the two rows for the save button make 14
        // rows. `answer` is -1 where no question may come, and `selected` is the list as it must
        // stand in the file.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("answer");  // TClosingAnswer; -1: no question
        QTest::addColumn<std::vector<std::string>>("selected");
        QTest::addColumn<std::vector<std::string>>("unchangeable");
        // Loaded out of order, with a repeat: only a save rebuilds them.
        const auto loadedSelected = Codes({"20090709", "20090706", "20090707", "20090707"});
        const auto loadedUnchangeable = Codes({"20090706"});
        // What a save makes of the loaded days and the tick: 9, 6, 7, 7 July and the new 10 July
        // become 6, 7, 9, 10, in order and without the repeat. The rows that discard expect the
        // loaded list untouched, repeat included.
        const auto savedTick = Codes({"20090706", "20090707", "20090709", "20090710"});
        QTest::newRow("Zapisz zmiany") << QStringLiteral("save") << true << -1 << savedTick << loadedUnchangeable;
        QTest::newRow("Zapisz zmiany, nothing changed")
            << QStringLiteral("save") << false << -1 << Codes({"20090706", "20090707", "20090709"})
            << loadedUnchangeable;
        for (const char* way : {"cancel", "esc", "close"}) {
            // The names are built at run time, so addRow with its printf format is used in place
            // of newRow.
            QTest::addRow("%s, nothing changed", way)
                << QString(way) << false << -1 << loadedSelected << loadedUnchangeable;
            QTest::addRow("%s, Odrzuć zmiany", way)
                << QString(way) << true << int(TClosingAnswer::Discard) << loadedSelected << loadedUnchangeable;
            QTest::addRow("%s, Zapisz zmiany", way)
                << QString(way) << true << int(TClosingAnswer::Save) << savedTick << loadedUnchangeable;
            // Back in the calendar, then saved with the button.
            QTest::addRow("%s, Wróć do kalendarza", way)
                << QString(way) << true << int(TClosingAnswer::Back) << savedTick << loadedUnchangeable;
        }
    }

    void editorWayOutAndTheWrittenFile()
    {
        QFETCH(QString, way);
        QFETCH(bool, ticked);
        QFETCH(int, answer);
        QFETCH(std::vector<std::string>, selected);
        QFETCH(std::vector<std::string>, unchangeable);
        TTestPlan fields = Plan2009();
        fields.SelectedDays = Codes({"20090709", "20090706", "20090707", "20090707"});
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        QStringList asked;
        Script.Editor([&](TfEditSingleCalendar& editor) {
            if (ticked) DayBox(7, 10)->click();
            // The answer is queued before the way out is taken, because the question comes up
            // inside the click, key press or close and is answered before that call returns.
            if (answer >= 0) AnswerClosingQuestion(TClosingAnswer(answer), &asked);
            if (way == QLatin1String("save")) editor.SBZapisz->click();
            if (way == QLatin1String("cancel")) editor.SBAnuluj->click();
            if (way == QLatin1String("esc")) QTest::keyClick(DayBox(7, 10), Qt::Key_Escape);
            if (way == QLatin1String("close")) editor.close();
            // After "back" the window and the tick must both still be there. The save that follows
            // asks nothing, so `asked` stays at one entry.
            if (answer == int(TClosingAnswer::Back)) {
                QVERIFY(editor.isVisible());
                QVERIFY(DayBox(7, 10)->isChecked());
                editor.SBZapisz->click();
            }
            QVERIFY(!editor.isVisible());
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);

        TTestPlan expected = fields;
        // 42 in every row, the discarded ones too: a cancel also writes the plan back with its
        // counter raised and leaves only the lists of days alone.
        expected.Checksum = 42;
        expected.SelectedDays = selected;
        expected.UnchangeableDays = unchangeable;
        const std::optional<TTestPlan> written = plan.Load();
        QVERIFY(written);
        QCOMPARE(*written, expected);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        // A question only where a tick was about to be lost.
        QCOMPARE(asked.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) QVERIFY(asked.front().startsWith(QStringLiteral("Zdecyduj|Grafik ma niezapisane zmiany (dodane: 10 lipca)")));
    }

    // A new mode, owner or time given the plan while it is open (chmod by
    // HR, a backup tool) is no change by another program: the save goes
    // through at once, without a message or a question, and the mode stays.
    void aNewModeWhileEditingSavesAtOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("chmod") << QStringLiteral("chmod");
        QTest::newRow("new times") << QStringLiteral("touch");
    }

    // The change is made after the tick and before the save, while the program holds the plan
    // open. The log is what matters most: no message may stand between the editor and the end of
    // the run.
    void aNewModeWhileEditingSavesAtOnce()
    {
        QFETCH(QString, change);
        TTestPlanFile plan(Plan2009());
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([&](TfEditSingleCalendar& editor) {
            DayBox(7, 10)->click();
            if (change == QLatin1String("chmod")) QCOMPARE(::chmod(plan.Path.c_str(), 0640), 0);
            // A null pointer for the times sets both the access and the modification time to now;
            // the contents stay the same.
            if (change == QLatin1String("touch")) QCOMPARE(::utimensat(AT_FDCWD, plan.Path.c_str(), nullptr, 0), 0);
            editor.SBZapisz->click();
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        TTestPlan expected = Plan2009();
        expected.Checksum = 42;
        expected.SelectedDays = Codes({"20090706", "20090707", "20090708", "20090709", "20090710"});
        // Byte for byte, so that besides the days and the counter nothing else in the file may
        // have moved.
        QVERIFY(ReadBytes(plan.Path) == expected.FileBytes());
        struct stat after {};
        QCOMPARE(::stat(plan.Path.c_str(), &after), 0);
        // The mask drops the bits for the kind of file and keeps the permission bits, so a save
        // that made a new file with default rights would be noticed.
        if (change == QLatin1String("chmod")) QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(fWakantoMain->ExitStatus, int(ExitSaved));
    }

    // A classic plan opened, ticked and saved: the program loads none of its
    // modules, nor the libraries they carry. (No test of this program prints
    // or exports; tst_planPrint does, with the modules loaded.)
    void aClassicPlanTickedAndSavedLoadsNoModule()
    {
        TTestPlanFile plan(Plan2009());
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([&](TfEditSingleCalendar& editor) {
            DayBox(7, 10)->click();
            editor.SBZapisz->click();
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        // One day more than was loaded shows that the tick was saved, so the run really went the
        // whole way before the loaded libraries are looked at.
        QVERIFY(plan.Load() && plan.Load()->SelectedDays.size() == Plan2009().SelectedDays.size() + 1);
        for (const char* mapped : {"/print.so", "/calendar-file.so", "/libQt6PrintSupport.so.", "/libical.so."})
            QVERIFY2(!Mapped(mapped), mapped);
    }

    // Numbers that are not day codes of the plan's year are laid out where
    // their day and month put them in the plan's year (1 January when they
    // name no day), and a save writes them back as those days.
    void savingEntriesThatAreNumbersButNotDayCodes()
    {
        TTestPlan fields = Plan2009();
        // 1 January is left out of the free days here. A free day has no tick box, and the
        // callback below needs one for 1 January, where the entries that name no day are put.
        fields.FreeDays = {"20090413"};
        // Month 13, day 0 and the plain "0" name no day and fall on 1 January; "20080710" keeps
        // its day and month and becomes 10 July 2009; "20090706" stays as it is. The three entries
        // for 1 January merge, so five entries are saved as three days. The negative number below
        // also ends on 1 January.
        fields.SelectedDays = {"20091301", "20090500", "0", "20080710", "20090706"};
        fields.UnchangeableDays = {"-20090706"};
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) {
            QVERIFY(DayBox(1, 1)->isChecked());
            QVERIFY(DayBox(7, 10)->isChecked());
            editor.SBZapisz->click();
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);

        TTestPlan expected = fields;
        expected.Checksum = 42;
        expected.SelectedDays = Codes({"20090101", "20090706", "20090710"});
        expected.UnchangeableDays = Codes({"20090101"});
        const std::optional<TTestPlan> written = plan.Load();
        QVERIFY(written);
        QCOMPARE(*written, expected);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
    }

    // A save that cannot go ahead as asked: the message, the three-answer
    // question, and what each answer leaves on disk.
    void saveThatCannotGoAheadLetsTheEmployeeChoose_data()
    {
        // `choice` counts the three buttons from 0. The first button changes with the fault: it
        // offers to overwrite where the plan was moved or changed, and to try again where the file
        // could not be replaced. `atThePlan` says whose bytes must lie at the plan's own path
        // afterwards.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("choice");  // 0, 1 or 2; -1 for Esc
        QTest::addColumn<QString>("firstAnswer");
        QTest::addColumn<QString>("atThePlan");  // "ours", "theirs", "original", "nothing"
        QTest::addColumn<bool>("oursAtTheOtherName");
        const QString overwrite = QStringLiteral("&Nadpisz moim planem");
        const QString again = QStringLiteral("Spróbuj &ponownie");
        QTest::newRow("moved away, Nadpisz") << "moved" << 0 << overwrite << "ours" << false;
        QTest::newRow("moved away, Wyjdź") << "moved" << 2 << overwrite << "nothing" << false;
        QTest::newRow("changed by another writer, Wyjdź") << "changed" << 2 << overwrite << "theirs" << false;
        QTest::newRow("changed by another writer, Nadpisz") << "changed" << 0 << overwrite << "ours" << false;
        QTest::newRow("changed by another writer, other name") << "changed" << 1 << overwrite << "theirs" << true;
        QTest::newRow("cannot replace, Spróbuj ponownie") << "refused" << 0 << again << "ours" << false;
        QTest::newRow("cannot replace, other name") << "refused" << 1 << again << "original" << true;
        QTest::newRow("cannot replace, Esc") << "refused" << -1 << again << "original" << false;
    }

    // The run goes through prompt, editor, error message, the question with three answers and, for
    // the second answer, a save dialog. Each of them is queued in that order before Run.
    void saveThatCannotGoAheadLetsTheEmployeeChoose()
    {
        QFETCH(QString, fault);
        QFETCH(int, choice);
        QFETCH(QString, firstAnswer);
        QFETCH(QString, atThePlan);
        QFETCH(bool, oursAtTheOtherName);
        TTestPlanFile plan(Plan2009());
        const std::string other = plan.Dir.File("inny.kwgu");
        TTestPlan theirPlan = Plan2009();
        theirPlan.Comment = "Zmieniony przez kadry";
        const std::string theirs = theirPlan.FileBytes();
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([&](TfEditSingleCalendar& editor) {
            DayBox(7, 10)->click();
            // The fault is set after this click and is still in time: the click closes the editor,
            // and the file is written only once the callback has returned.
            editor.SBZapisz->click();
            if (fault == QLatin1String("moved")) std::filesystem::rename(plan.Path, plan.Dir.File("gdzie.kwgu"));
            if (fault == QLatin1String("changed")) {
                QFile file(Q(plan.Path));  // written in place, as a program that takes no lock would
                QVERIFY(file.open(QIODevice::ReadWrite));
                file.write(theirs.data(), qint64(theirs.size()));
                // Cuts off whatever the old contents had beyond the new length, so that the file
                // holds exactly the other writer's bytes.
                file.resize(qint64(theirs.size()));
            }
            // The tools are replaced only now, after the plan was loaded with the usual ones, so
            // the save alone runs into the refusal.
            if (fault == QLatin1String("refused")) fWakantoMain->Plan->Tools = std::make_unique<TToolsRefusingRename>();
        });
        Script.Close();  // the save message
        QString question, answer;
        Script.Then([&](QDialog& form) {
            question = form.windowTitle() + '|' + choiceForm->napis1->text();
            answer = choiceForm->SpeedButton1->text();
            if (choice == 0) {
                // Must happen before the button is clicked, because the click starts the second
                // attempt.
                fWakantoMain->Plan->Tools = std::make_unique<TKWTools>();  // the fault is gone
                choiceForm->SpeedButton1->click();
            }
            if (choice == 1) choiceForm->SpeedButton2->click();
            if (choice == 2) choiceForm->SpeedButton3->click();
            if (choice == -1) QTest::keyClick(&form, Qt::Key_Escape);
        });
        // Queued only for the second answer. In the other rows a save dialog would be a form that
        // nobody expects.
        if (choice == 1)
            Script.Then([&](QDialog& form) {
                auto& dialog = static_cast<QFileDialog&>(form);
                QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
                dialog.selectFile(Q(other));
                form.accept();
            });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);

        // Prompt, editor and message. The question and the save dialog are answered through Then
        // and add nothing to the log.
        QCOMPARE(Script.Log.size(), 3);
        QCOMPARE(Script.Log[2], fault == QLatin1String("moved")
                                    ? QStringLiteral("Błąd|Niepoprawna ścieżka zapisu planu. Sprawdź dostępność ścieżki: ") + Q(plan.Path)
                                : fault == QLatin1String("changed")
                                    ? QStringLiteral("Błąd|Plan ") + Q(plan.Path) +
                                          QStringLiteral(" został zmieniony przez inny program lub użytkownika, odkąd go "
                                                         "wczytano. Zapis usunąłby tamte zmiany.")
                                    : QStringLiteral("Błąd|Brak dostępu do pliku. Plik lub katalog jest niedostępny lub "
                                                     "zablokowany przez inny program / użytkownika. Sprawdź dostępność "
                                                     "ścieżki: ") + Q(plan.Path));
        QVERIFY2(question.startsWith(QStringLiteral("Zdecyduj|Plan nie został zapisany.")), qPrintable(question));
        QCOMPARE(answer, firstAnswer);

        TTestPlan ours = Plan2009();
        ours.SelectedDays = Codes({"20090706", "20090707", "20090708", "20090709", "20090710"});
        // The counter is 42 also where the first attempt failed and the second went through: the
        // failed one must not use up a number.
        ours.Checksum = 42;
        // The plan is read back and compared field by field, while the other cases compare raw
        // bytes or the mere absence of a file, since there the program must have written nothing
        // at this path.
        if (atThePlan == QLatin1String("ours")) QCOMPARE(TTestPlanFile::LoadFrom(plan.Path), std::optional(ours));
        if (atThePlan == QLatin1String("theirs")) QVERIFY(ReadBytes(plan.Path) == theirs);
        if (atThePlan == QLatin1String("original")) QVERIFY(plan.Untouched());
        if (atThePlan == QLatin1String("nothing")) QVERIFY(!std::filesystem::exists(plan.Path));
        QCOMPARE(std::filesystem::exists(other), oursAtTheOtherName);
        if (oursAtTheOtherName) QCOMPARE(TTestPlanFile::LoadFrom(other), std::optional(ours));
    }

    // `first` stays in scope to the end and keeps its hold on the plan. The refusal comes at the
    // load, so there is no password prompt in the log.
    void aPlanOpenInAnotherProgramIsNotOpenedAgain()
    {
        TTestPlanFile plan(Plan2009());
        TWorkingWithSingleXML first;  // the first program, still editing
        QVERIFY(first.LoadPlan(plan.Path));
        Script.Close();
        Script.NoMore();
        Run(plan.Path);
        QCOMPARE(Script.Log, QStringList({QStringLiteral("Błąd|Plan ") + Q(plan.Path) +
                                          QStringLiteral(" jest już otwarty w innym programie Wakanto. Zamknij go tam i "
                                                         "spróbuj ponownie.")}));
        VerifyEndedEarly(plan);
    }

    // While the password is asked the plan must still be open to others, so that an unattended
    // prompt blocks nobody; from the accepted password until the end of editing it must be locked.
    // Both moments are seen from inside the forms' callbacks.
    void thePlanIsLockedOnlyOnceThePasswordIsAccepted()
    {
        TTestPlanFile plan(Plan2009());
        // Another program looks while the password is asked, and while the editor is open.
        TFileStatus whileAsked = TFileStatus::Ok, whileEditing = TFileStatus::Ok;
        // Opens the plan afresh with a handle of its own, as another program would, and keeps only
        // the status.
        const auto look = [&plan] {
            TPlanFileHandle handle;
            std::string bytes;
            return TKWTools().OpenPlan(plan.Path, {}, handle, bytes).Status;
        };
        // Then is used in place of Script.Password so that the look falls while the prompt is on
        // the screen. It therefore adds the usual "title|text" entry to the log itself.
        Script.Then([&](QDialog& form) {
            whileAsked = look();
            Script.Log << form.windowTitle() + '|' + promptForm->napis1->text();
            TypeText(promptForm->wynik, QStringLiteral("Tajne"));
            QTest::keyClick(promptForm->wynik, Qt::Key_Return);
        });
        Script.Editor([&](TfEditSingleCalendar& editor) {
            whileEditing = look();
            editor.SBZapisz->click();
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        QVERIFY(whileAsked == TFileStatus::Ok);
        QVERIFY(whileEditing == TFileStatus::Locked);
        const std::optional<TTestPlan> written = TTestPlanFile::LoadFrom(plan.Path);
        QVERIFY(written);
        QCOMPARE(written->Checksum, 42);
    }

    // A reader's read lock keeps the program from taking its own: it says so
    // before the password, and its save still writes only over the plan as loaded.
    void aPlanAnotherProgramHoldsIsOpenedWithANoticeAndSavedOnlyUnchanged_data()
    {
        // `kind` is a TLockKind passed as int. The rows cover a read lock and an exclusive flock:
        // both must lead to the notice, and neither may stop a save over an unchanged plan.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("read lock, unchanged: saved") << int(TLockKind::OfdRead) << false;
        QTest::newRow("read lock, changed meanwhile: not overwritten") << int(TLockKind::OfdRead) << true;
        QTest::newRow("flock -x, unchanged: saved") << int(TLockKind::FlockExclusive) << false;
    }

    void aPlanAnotherProgramHoldsIsOpenedWithANoticeAndSavedOnlyUnchanged()
    {
        QFETCH(int, kind);
        QFETCH(bool, changedMeanwhile);
        TTestPlanFile plan(Plan2009());
        // Has to hold the lock before Run, since the notice is decided at the load. It keeps it to
        // the end of the test, so the save too goes on beside a lock held by someone else.
        TLockHolder holder(plan.Path, TLockKind(kind));
        QVERIFY(holder.Holds());
        TTestPlan theirPlan = Plan2009();
        theirPlan.Comment = "Zmieniony przez kadry";
        const std::string theirs = theirPlan.FileBytes();
        Script.Close();  // the notice
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([&](TfEditSingleCalendar& editor) {
            DayBox(7, 10)->click();
            editor.SBZapisz->click();
            if (changedMeanwhile) {
                QFile file(Q(plan.Path));  // written in place, as a program that takes no lock would
                QVERIFY(file.open(QIODevice::ReadWrite));
                file.write(theirs.data(), qint64(theirs.size()));
                file.resize(qint64(theirs.size()));
            }
        });
        // The changed plan brings two forms more: the message that the save would remove the other
        // changes, and the question, answered here with its third button.
        if (changedMeanwhile) {
            Script.Close();  // the save's message
            Script.Then([](QDialog&) { choiceForm->SpeedButton3->click(); });  // leave without saving
        }
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);

        const QString notice = QStringLiteral("Informacja|Plan ") + Q(plan.Path) +
                               QStringLiteral(" jest otwarty w innym programie. Zapis sprawdzi, czy nikt nie zmienił "
                                              "planu w tym czasie, i niczego nie nadpisze bez pytania.");
        QStringList expected{notice, PasswordPrompt, EditorTitle};
        if (changedMeanwhile)
            expected << QStringLiteral("Błąd|Plan ") + Q(plan.Path) +
                            QStringLiteral(" został zmieniony przez inny program lub użytkownika, odkąd go wczytano. "
                                           "Zapis usunąłby tamte zmiany.");
        QCOMPARE(Script.Log, expected);
        if (changedMeanwhile) {
            // The other writer's bytes must have survived whole, although the employee pressed
            // save.
            QVERIFY(ReadBytes(plan.Path) == theirs);
            return;
        }
        TTestPlan ours = Plan2009();
        ours.SelectedDays = Codes({"20090706", "20090707", "20090708", "20090709", "20090710"});
        ours.Checksum = 42;
        QCOMPARE(TTestPlanFile::LoadFrom(plan.Path), std::optional(ours));
    }

    void aKilledSavesCopyComesBackOnlyWhenTheEmployeeSaysSo_data()
    {
        AnswerRows("restore");
    }

    // The saved copy beside the plan is offered only through a question. With no, the half-written
    // plan is reported as damaged and stays as it is; with yes, the copy is loaded, and the plan
    // file itself is mended by the next save.
    void aKilledSavesCopyComesBackOnlyWhenTheEmployeeSaysSo()
    {
        QFETCH(bool, restore);
        TTestPlanFile plan(Plan2009());
        const std::string second = plan.Dir.File("kopia.kwgu");
        // A hard link, so both names lead to the same file. A save that put a new file in place of
        // one name would leave the other with the old contents, so the plan has to be written in
        // place and can be caught half way.
        QVERIFY(::link(plan.Path.c_str(), second.c_str()) == 0);
        QVERIFY(SaveKilledHalfWay(plan.Path));
        const std::string halfWritten = ReadBytes(plan.Path);
        QVERIFY(halfWritten != plan.Original);

        QString question;
        Script.Answer(restore, question);
        if (restore) {
            Script.Close();  // what was put back
            Script.Password(QStringLiteral("Tajne"));
            Script.Editor([](TfEditSingleCalendar& editor) { editor.SBZapisz->click(); });
        } else {
            Script.Close();  // the plan does not read
        }
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        // The time of the copy differs from run to run and is matched by its digits only. The path
        // is escaped, because its dots would otherwise match any character, and the pattern is
        // anchored so that no further text may follow.
        const QRegularExpression asked(
            QRegularExpression::anchoredPattern(QStringLiteral("Pytanie\\|Poprzedni zapis planu ") +
                                                QRegularExpression::escape(Q(plan.Path)) +
                                                QStringLiteral(" został przerwany i plik planu jest niepoprawny\\. "
                                                               "Została po nim kopia planu sprzed tego zapisu: plan na "
                                                               "rok 2009, pracownik 17 \\(Jan Kowalski\\), kopia z "
                                                               "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\. "
                                                               "Przywrócić plan z tej kopii\\?")));
        QVERIFY2(asked.match(question).hasMatch(), qPrintable(question));
        if (!restore) {
            QCOMPARE(Script.Log,
                     QStringList({QStringLiteral("Pytanie"),
                                  QStringLiteral("Błąd|Pojawił się błąd podczas próby wczytywania planu. Plik planu "
                                                 "jest niepoprawny lub został uszkodzony.")}));
            // Saying no must change nothing on disk, not even mend the file.
            QVERIFY(ReadBytes(plan.Path) == halfWritten);
            return;
        }
        QCOMPARE(Script.Log,
                 QStringList({QStringLiteral("Pytanie"),
                              QStringLiteral("Informacja|Poprzedni zapis planu ") + Q(plan.Path) +
                                  QStringLiteral(" został przerwany. Wczytano plan sprzed tego zapisu; zapisanie "
                                                 "planu naprawi plik."),
                              PasswordPrompt, EditorTitle}));
        TTestPlan expected = Plan2009();
        // The copy holds the plan from before the killed save, with counter 41, so the save after
        // it makes 42.
        expected.Checksum = 42;
        QCOMPARE(TTestPlanFile::LoadFrom(plan.Path), std::optional(expected));
        // Both names show the same bytes, so this save too was written in place and the second
        // name was not cut loose.
        QVERIFY(ReadBytes(second) == ReadBytes(plan.Path));
        QCOMPARE(plan.Dir.EntryCount(), std::size_t{2});  // the copy went with the save
    }

    void aPlanPutBackIsOpenedOnlyWhenTheEmployeeSaysSo_data()
    {
        AnswerRows("open");
    }

    // The program remembers the highest counter it has seen for a plan. First a normal run raises
    // the plan from 41 to 42, then the older file is put back, and the next run must ask because
    // 41 is below 42. The old copy is genuine, so neither password nor seal can tell it apart.
    void aPlanPutBackIsOpenedOnlyWhenTheEmployeeSaysSo()
    {
        QFETCH(bool, open);
        TSignerKeyPair hr;
        QVERIFY(MakeSignerKeyPair(hr));
        TTestPlanFile file(Plan2009());
        SealVouched(file, Plan2009(), hr, Plan2009().IdEmployee);
        const std::string older = file.Original;  // counter 41
        OpenAndSave(file.Path);                    // 42, remembered here
        // A colleague without the password puts the older genuine copy back.
        QVERIFY(WriteBytes(file.Path, older));
        file.Original = older;
        const std::timespec before = ModifiedAt(file.Path);

        QString question;
        // The question comes after the password, since the counter of a sealed plan can be read
        // only once it is open.
        Script.Password(QStringLiteral("Tajne"));
        Script.Answer(open, question);
        if (open) Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(file.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(question, QStringLiteral("Pytanie|Plan ") + Q(file.Path) +
                               QStringLiteral(" ma licznik zapisów 41, a na tym komputerze otwarto lub zapisano już "
                                              "ten plan z licznikiem 42: ktoś mógł podmienić plik na starszą kopię, "
                                              "bez zmian zapisanych później. Otworzyć go mimo to?"));
        if (!open) {
            QCOMPARE(Script.Log, QStringList({PasswordPrompt, QStringLiteral("Pytanie")}));
            VerifyEndedEarly(file);
            const std::timespec after = ModifiedAt(file.Path);
            QVERIFY(after.tv_sec == before.tv_sec && after.tv_nsec == before.tv_nsec);
            QCOMPARE(fWakantoMain->ExitStatus, int(ExitNotEdited));
            return;
        }
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, QStringLiteral("Pytanie"), EditorTitle}));
        // Kept as the plan from now on: saved, and opened next without a question.
        TWorkingWithSingleXML reread;
        QVERIFY(reread.LoadPlan(file.Path));
        QCOMPARE(reread.OpenSealedPlan({"Tajne", {}}), TEnvelopeStatus::Ok);
        // Opened at 41 and saved as 42, which equals the number remembered. That is no longer
        // lower, so the last run in this test asks nothing.
        QCOMPARE(reread.EmployeeData.Checksum, 42);
        // Lets go of the file. Otherwise the next run would find the plan open in another program
        // and refuse it.
        reread.File.Close();
        NextRun();
        OpenAndSave(file.Path);
    }

    // With an unreadable record the program cannot tell whether the plan is an older copy. The
    // question therefore says so and gives the same warning as for a counter that is too low, and
    // on yes the plan opens normally.
    void aRecordThatCannotBeReadIsSaidAndAskedAbout()
    {
        // A record damaged, or made unreadable, by anything: the employee is
        // asked, neither refused nor let through without a word.
        TTestPlanFile file(Plan2009());
        Seal(file, Plan2009());
        const std::string record = State.File("state/wakanto/counters");
        std::filesystem::create_directories(State.File("state/wakanto"));
        QVERIFY(WriteBytes(record, "not a record\n"));
        QVERIFY(::chmod(record.c_str(), 0600) == 0);
        QString question;
        // The plan opens with its password first; the record is looked at after that, so the
        // prompt stands before the question in the log.
        Script.Password(QStringLiteral("Tajne"));
        Script.Answer(true, question);
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBAnuluj->click(); });
        Script.NoMore();
        Run(file.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, QStringLiteral("Pytanie"), EditorTitle}));
        QVERIFY2(question.startsWith(QStringLiteral("Pytanie|Zapis liczników planów ") + Q(record) +
                                     QStringLiteral(" jest uszkodzony")),
                 qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("ktoś mógł podmienić plik na starszą kopię")));
        // Written anew: the next run asks nothing.
        NextRun();
        OpenAndSave(file.Path);
    }

    // `seen` decides whether the record of counters survives. The last two rows plant the same
    // files and differ only in that record: with it the copy at 41 is older than the 42 seen here
    // and is not offered, without it nothing speaks against the offer.
    void aPlantedSafetyCopyIsNotOffered_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("seen");  // whether this computer remembers the newer plan
        QTest::addColumn<bool>("offered");
        QTest::newRow("the old plan beside the current one damaged by a byte")
            << QStringLiteral("damaged after") << false << false;
        QTest::newRow("a part after the save that is no plan, classic") << QStringLiteral("classic") << false << false;
        QTest::newRow("a save that skips a counter") << QStringLiteral("skipped") << false << false;
        QTest::newRow("a genuine save older than the plan seen here") << QStringLiteral("pair") << true << false;
        QTest::newRow("the same on a computer that has seen nothing") << QStringLiteral("pair") << false << true;
    }

    // Each row writes a plan file that does not read and beside it a safety copy made of an older
    // plan and of the bytes the broken save was meant to write. The copy may be offered only if
    // the two fit together as one interrupted save.
    void aPlantedSafetyCopyIsNotOffered()
    {
        QFETCH(QString, planted);
        QFETCH(bool, seen);
        QFETCH(bool, offered);
        TTestPlanFile file(Plan2009());
        const bool sealed = planted != QLatin1String("classic");
        if (sealed) Seal(file, Plan2009());
        const std::string older = file.Original;  // counter 41
        OpenAndSave(file.Path);                    // 42
        // A second save brings the plan to 43 while the older copy stays at 41, so the pair claims
        // a single save that raised the counter by two.
        if (planted == QLatin1String("skipped")) OpenAndSave(file.Path);  // 43
        if (!seen) std::filesystem::remove_all(State.File("state/wakanto"));
        const std::string current = ReadBytes(file.Path);
        std::string now, after;
        if (planted == QLatin1String("damaged after")) {
            now = current;
            now[now.size() - 20] ^= 0x01;
            // The damaged plan is also given as the intended result, so the file agrees with the
            // copy's own account and only the seal shows that this was never a plan.
            after = now;
        } else if (planted == QLatin1String("classic")) {
            // Neither the file nor the intended result is a plan. The length is kept equal to the
            // real one, so size alone does not give it away.
            now = after = std::string(current.size(), 'x');
        } else {
            // The save from 41 to 42 (or 43) as if cut short half way.
            QCOMPARE(older.size(), current.size());
            after = current;
            // The first half comes from the new plan and the second from the old one, as when
            // writing in place stops half way. The sizes have to be equal for this, or the halves
            // would not meet at the same place.
            now = current.substr(0, current.size() / 2) + older.substr(current.size() / 2);
        }
        QVERIFY(WriteBytes(file.Path, now));
        file.Original = now;
        QVERIFY(WriteBytes(file.Dir.File(SafetyCopy::BesideName("plan.kwgu")), SafetyCopy::Compose(older, after)));

        if (sealed) Script.Password(QStringLiteral("Tajne"));
        // Where the copy is offered, the question is closed without a yes, and that must count as
        // no: the run goes on to the message about the damaged plan.
        if (offered) Script.Close();  // not put back
        Script.Close();
        Script.NoMore();
        Run(file.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        const QString refused = sealed ? DamagedSealedPlan.arg(Q(file.Path))
                                       : QStringLiteral("Błąd|Pojawił się błąd podczas próby wczytywania planu. Plik "
                                                        "planu jest niepoprawny lub został uszkodzony.");
        const QStringList expected = offered ? QStringList({PasswordPrompt, QStringLiteral("Pytanie"), refused})
                                   : sealed  ? QStringList({PasswordPrompt, refused})
                                             : QStringList({refused});
        QCOMPARE(Script.Log, expected);
        VerifyEndedEarly(file);
    }

    // Both names exist, so a path that was decoded and encoded again would find the wrong file and
    // not merely fail. The real plan must be opened and saved, and the lookalike must keep its
    // bytes.
    void aPathThatIsNotUtf8NamesItsOwnFile()
    {
        // "plan-\xff.kwgu" read as UTF-8 would become "plan-\uFFFD.kwgu", another file.
        TTestPlanFile plan(Plan2009());
        const std::string raw = plan.Dir.File("plan-\xff.kwgu");
        const std::string lookalike = plan.Dir.File("plan-\xef\xbf\xbd.kwgu");
        std::filesystem::rename(plan.Path, raw);
        WriteBytes(lookalike, "not touched");
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([](TfEditSingleCalendar& editor) { editor.SBZapisz->click(); });
        Script.NoMore();
        Run(raw);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        QVERIFY(ReadBytes(lookalike) == "not touched");
        const std::optional<TTestPlan> written = TTestPlanFile::LoadFrom(raw);
        QVERIFY(written);
        QCOMPARE(written->Checksum, 42);
    }

    // Each row spoils one value and leaves the others valid, so the message has to name the right
    // list. The first entry has the letter O in place of zeros. The years 0 and 10000 lie just
    // outside the range on either side.
    void planTheEditorCannotLayOutLeavesTheFileAlone_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<std::vector<std::string>>("freeDays");
        QTest::addColumn<std::vector<std::string>>("selectedDays");
        QTest::addColumn<std::vector<std::string>>("unchangeableDays");
        QTest::addColumn<QString>("message");
        const auto ok = Codes({"20090706"});
        QTest::newRow("free day not a number") << 2009 << Codes({"20090101", "2OO9O413"}) << ok << ok
                                               << QStringLiteral("Wpis „2OO9O413” na liście dni wolnych");
        QTest::newRow("chosen day empty") << 2009 << ok << Codes({"20090707", ""}) << ok
                                          << QStringLiteral("Wpis „” na liście dni urlopu");
        QTest::newRow("unchangeable day with text") << 2009 << ok << ok << Codes({"20090706 x"})
                                                    << QStringLiteral("Wpis „20090706 x” na liście dni niezmienialnych");
        QTest::newRow("year 0") << 0 << ok << ok << ok << QStringLiteral("Plan dotyczy roku 0, spoza zakresu 1..9999.");
        QTest::newRow("year 10000") << 10000 << ok << ok << ok
                                    << QStringLiteral("Plan dotyczy roku 10000, spoza zakresu 1..9999.");
    }

    // The password is right and the editor opens, but its calendar stays hidden. The plan must
    // come through with its lists as loaded, both in memory and on disk, even though the save
    // button is pressed.
    void planTheEditorCannotLayOutLeavesTheFileAlone()
    {
        QFETCH(int, year);
        QFETCH(std::vector<std::string>, freeDays);
        QFETCH(std::vector<std::string>, selectedDays);
        QFETCH(std::vector<std::string>, unchangeableDays);
        QFETCH(QString, message);
        TTestPlan fields = Plan2009();
        fields.IdYear = year;
        fields.FreeDays = freeDays;
        fields.SelectedDays = selectedDays;
        fields.UnchangeableDays = unchangeableDays;
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        bool calendarShown = true;
        Script.Editor([&](TfEditSingleCalendar& editor) {
            // Read at once, before the events are processed and the message closes the window.
            calendarShown = editor.panelCalendar->isVisible();
            editor.SBZapisz->click();  // must not rebuild the lists from an unfilled calendar
            QCoreApplication::processEvents();  // the posted message
        });
        // Answers the message that the editor has posted, which comes up while the callback above
        // processes events.
        Script.Close();
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QVERIFY(!calendarShown);
        QCOMPARE(Script.Log.size(), 3);
        QVERIFY2(Script.Log[2].startsWith(QStringLiteral("Błąd|") + message), qPrintable(Script.Log[2]));
        QVERIFY(fEditSingleCalendar->LayoutFailed);
        QCOMPARE(fWakantoMain->Plan->PlanData.FreeDays, freeDays);
        QCOMPARE(fWakantoMain->Plan->EmployeeData.SelectedDays, selectedDays);
        QCOMPARE(fWakantoMain->Plan->EmployeeData.UnchangeableDays, unchangeableDays);
        QVERIFY(plan.Untouched());
    }

    // 0x81, 0x83, 0x88 and 0x98 stand for no character in code page 1250, and a zero byte would
    // end a C string early. Such texts must be shown somehow, must not be taken for markup, and
    // must go back into the file unchanged.
    void oddBytesInPlanTextsAreShownWithoutHarm()
    {
        TTestPlan fields = Plan2009();
        // The length is given, because without it the string would end at the zero byte and hold
        // only "J". The comment below likewise counts its 6 bytes.
        fields.Name = std::string("J\0a\x81n", 5);
        fields.Surname = "\x98<i>K</i>";
        fields.IdEmployee = std::string("\0", 1);
        fields.Comment = std::string("A\0\x83\x88 B", 6);
        TTestPlanFile plan(fields);
        Script.Password(QStringLiteral("Tajne"));
        QString employee;
        Script.Editor([&](TfEditSingleCalendar& editor) {
            employee = editor.labelEmployee->text();
            editor.SBAnuluj->click();
        });
        Script.NoMore();
        Run(plan.Path);
        QVERIFY(fWakantoMain->comments->toPlainText().startsWith('A'));
        // The comment is not blank, so the run waits at the main window until OK is clicked here.
        fWakantoMain->SpeedButton2->click();
        QVERIFY(fWakantoMain->IsClosed());
        QVERIFY(employee.contains(QStringLiteral("<i>K</i>")));
        QCOMPARE(fEditSingleCalendar->labelEmployee->textFormat(), Qt::PlainText);
        const std::optional<TTestPlan> written = plan.Load();
        QVERIFY(written);
        QCOMPARE(written->Name, fields.Name);
        QCOMPARE(written->Comment, fields.Comment);
    }

    // Every way out of the editing window writes, byte for byte, what
    // "Zapisz zmiany" writes or what a cancel writes, and the run ends with
    // status 0 (a plan was written).
    void everyWayOutWritesWhatSaveOrCancelWrites_data()
    {
        // `way` is the way out and, after a colon, the answer to the closing question. "back"
        // means that the first question is answered with a return to the calendar and the second
        // with a discard. `kept` says whether the tick must be in the file.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Zapisz zmiany") << QStringLiteral("save") << true;
        QTest::newRow("Ctrl+S") << QStringLiteral("ctrl+s") << true;
        QTest::newRow("Esc, Zapisz zmiany") << QStringLiteral("esc:save") << true;
        QTest::newRow("close button, Zapisz zmiany") << QStringLiteral("close:save") << true;
        QTest::newRow("Anuluj zmiany, Zapisz zmiany") << QStringLiteral("cancel:save") << true;
        QTest::newRow("Anuluj zmiany, Odrzuć zmiany") << QStringLiteral("cancel:discard") << false;
        QTest::newRow("Anuluj zmiany, Wróć, then Anuluj zmiany, Odrzuć")
            << QStringLiteral("cancel:back") << false;
        QTest::newRow("Esc, Odrzuć zmiany") << QStringLiteral("esc:discard") << false;
        QTest::newRow("close button, Odrzuć zmiany") << QStringLiteral("close:discard") << false;
        QTest::newRow("close button, Wróć, then Anuluj zmiany, Odrzuć") << QStringLiteral("close:back") << false;
        QTest::newRow("Esc after the tick is undone") << QStringLiteral("undo") << false;
    }

    void everyWayOutWritesWhatSaveOrCancelWrites()
    {
        QFETCH(QString, way);
        QFETCH(bool, kept);
        TTestPlanFile plan(Plan2009());
        // section splits at the colon: "esc:save" gives "esc" and "save", while "save" alone gives
        // an empty answer, so no question is expected.
        const QString how = way.section(u':', 0, 0), answer = way.section(u':', 1);
        QStringList asked;
        Script.Password(QStringLiteral("Tajne"));
        Script.Editor([&](TfEditSingleCalendar& editor) {
            QVERIFY(QTest::qWaitForWindowActive(&editor, WaitDeadline));  // for the shortcuts
            DayBox(7, 10)->click();
            if (answer == QLatin1String("save")) AnswerClosingQuestion(TClosingAnswer::Save, &asked);
            if (answer == QLatin1String("discard")) AnswerClosingQuestion(TClosingAnswer::Discard, &asked);
            if (answer == QLatin1String("back")) AnswerClosingQuestion(TClosingAnswer::Back, &asked);
            if (how == QLatin1String("save")) editor.SBZapisz->click();
            if (how == QLatin1String("ctrl+s")) QTest::keyClick(DayBox(7, 10), Qt::Key_S, Qt::ControlModifier);
            if (how == QLatin1String("cancel")) editor.SBAnuluj->click();
            if (how == QLatin1String("undo")) {
                // Undoing the only tick brings the plan back to its loaded state, so the Escape
                // that follows closes the window without a question.
                QTest::keyClick(DayBox(7, 10), Qt::Key_Z, Qt::ControlModifier);
                QTest::keyClick(DayBox(7, 10), Qt::Key_Escape);
            }
            if (how == QLatin1String("esc")) QTest::keyClick(DayBox(7, 10), Qt::Key_Escape);
            if (how == QLatin1String("close")) editor.close();
            if (answer == QLatin1String("back")) {
                QVERIFY(editor.isVisible());
                // Queued only after the first question has been answered, as each answer serves
                // one question. Together the two make the pair of entries counted below.
                AnswerClosingQuestion(TClosingAnswer::Discard, &asked);
                editor.SBAnuluj->click();
            }
            QVERIFY(!editor.isVisible());
        });
        Script.NoMore();
        Run(plan.Path);
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        QCOMPARE(Script.Log, QStringList({PasswordPrompt, EditorTitle}));
        QCOMPARE(asked.size(), answer.isEmpty() ? 0 : answer == QLatin1String("back") ? 2 : 1);
        for (const QString& question : std::as_const(asked))
            QCOMPARE(question, QStringLiteral("Zdecyduj|Grafik ma niezapisane zmiany (dodane: 10 lipca). Zapisać je "
                                              "przed zamknięciem okna?"));

        TTestPlan expected = Plan2009();
        expected.Checksum = 42;
        if (kept) expected.SelectedDays = Codes({"20090706", "20090707", "20090708", "20090709", "20090710"});
        // The bytes are compared, not the fields, so each way out has to end in the same file as
        // the save button or the cancel button.
        QVERIFY(ReadBytes(plan.Path) == expected.FileBytes());
        QCOMPARE(fWakantoMain->ExitStatus, int(ExitSaved));
    }

    // A run that ends without a plan written back ends with status 1.
    void runsThatWriteNothingEndWithStatusOne_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("wrong password") << QStringLiteral("wrong");
        QTest::newRow("password dialog cancelled") << QStringLiteral("cancelled");
        QTest::newRow("plan that cannot be read") << QStringLiteral("unreadable");
        QTest::newRow("comment window closed") << QStringLiteral("comment");
        QTest::newRow("failed save, Wyjdź bez zapisu") << QStringLiteral("unsaved");
    }

    // Each row ends the run at a different stage: at the load, at the password, at the comment or
    // at the save. The plan must be untouched and the status ExitNotEdited in all of them.
    void runsThatWriteNothingEndWithStatusOne()
    {
        QFETCH(QString, how);
        TTestPlan fields = Plan2009();
        if (how == QLatin1String("comment")) fields.Comment = "Komentarz";
        TTestPlanFile plan(fields);
        // Only the "unreadable" row opens another file than the plan, one with text that is no
        // plan.
        std::string path = plan.Path;
        if (how == QLatin1String("unreadable")) {
            path = plan.Dir.File("zepsuty.kwgu");
            QFile broken(Q(path));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("to nie jest plan");
            Script.Close();  // the load message
        }
        if (how == QLatin1String("wrong")) {
            Script.Password(QStringLiteral("tajne"));
            Script.Close();
        }
        // Closing the password dialog counts as a cancel, so no message about a wrong password
        // follows.
        if (how == QLatin1String("cancelled")) Script.Close();
        if (how == QLatin1String("comment") || how == QLatin1String("unsaved")) Script.Password(QStringLiteral("Tajne"));
        if (how == QLatin1String("unsaved")) {
            Script.Editor([](TfEditSingleCalendar& editor) {
                // Here the cancel button leads to a failed save, because a cancel writes the plan
                // as well. The third button of the question then leaves without saving.
                fWakantoMain->Plan->Tools = std::make_unique<TToolsRefusingRename>();
                editor.SBAnuluj->click();
            });
            Script.Close();  // the save message
            Script.Then([](QDialog&) { choiceForm->SpeedButton3->click(); });
        }
        Script.NoMore();
        Run(path);
        if (how == QLatin1String("comment")) {
            QVERIFY(QTest::qWaitForWindowExposed(fWakantoMain, WaitDeadline));
            fWakantoMain->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fWakantoMain->IsClosed(), WaitDeadline);
        // The rows log different forms, so only the entries that the script did not expect are
        // looked for.
        for (const QString& seen : std::as_const(Script.Log)) QVERIFY2(!seen.startsWith("unexpected"), qPrintable(seen));
        QCOMPARE(fWakantoMain->ExitStatus, int(ExitNotEdited));
        QVERIFY(plan.Untouched());
    }

    // What the desktop knows the program by.
    void theDesktopKnowsTheProgram()
    {
        SetUpApplication();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Wakanto"));  // no trailing blank
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.wakanto.Wakanto"));
        QVERIFY(!QApplication::windowIcon().isNull());
        // An icon can name an image that cannot be loaded and still not be null; asking for a
        // pixmap shows that there is something to draw.
        QVERIFY(!QApplication::windowIcon().pixmap(48, 48).isNull());
        // The designed captions keep theirs.
        QCOMPARE(fWakantoMain->windowIconText(), QStringLiteral("Wakanto "));
        QCOMPARE(fEditSingleCalendar->windowIconText(), QStringLiteral("Wakanto "));
    }

};



// Supplies main with a QApplication and runs the slots in the order they are declared, with init
// and cleanup round each row. The .moc file is included after it because the class with Q_OBJECT
// is defined in a source file and not in a header.
QTEST_MAIN(MainRoadTest)
#include "tst_wakantoMain.moc"
