/*
 * Carries one run over one plan, from finding its path to writing it back. Start calls FormShow,
 * which loads the plan and then checks the password, the trusted keys and the save counter before
 * it takes the lock; a failure at any of these closes the window. If the plan has a comment, the
 * window waits for OK or Enter, otherwise its first paint posts OpenEditor. OpenEditor runs the
 * editing window modally, saves and closes. Every ending goes through closeEvent, which lets the
 * plan go and emits Closed, and the flags FormClosed, EditorOpened and OpenEditorOnPaint keep late
 * or repeated calls from starting a step again.
 */
#include "uWakantoMain.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <cstring>

#include "uApplication.h"
#include "uChoiceForm.h"
#include "uCodePage1250.h"
#include "uDayCodes.h"
#include "uEditSingleCalendar.h"
#include "uFormKit.h"
#include "uInfoForm.h"
#include "uPlanCounters.h"
#include "uPromptForm.h"
#include "uQuestionForm.h"
#include "uSealedPlan.h"
#include "uTrustedKeys.h"

// Set by CreateForms and put back to null by FreeForms, so it is valid only between the two.
TfWakantoMain* fWakantoMain = nullptr;

TfWakantoMain::TfWakantoMain()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fWakantoMain"));
    setWindowTitle(QStringLiteral("Wakanto"));
    setWindowIconText(ApplicationTitle);  // where the desktop lists it on the taskbar
    // The three bands fill the fixed height exactly: 36 for the heading, 245 for Panel4 and 31 for
    // Panel6 make 312. Changing one means moving the others.
    setFixedSize(339, 312);
    setFont(ArialFont(11));
    SetBackground(this, FormColor);
    SetFontColor(this, 0);

    const QFont heading = ArialFont(16, fsBold);
    Panel7 = MakePanel(this, QStringLiteral("Panel7"), 8421504);
    Panel7->setGeometry(0, 0, 339, 36);
    Label4 = MakeLabel(Panel7, QStringLiteral("Label4"), QStringLiteral("Plan Urlopowy na rok"), heading);
    Label4->move(8, 8);
    labelIDYear = MakeLabel(Panel7, QStringLiteral("labelIDYear"), QStringLiteral("2009"), heading);
    labelIDYear->move(184, 8);
    for (QLabel* label : {Label4, labelIDYear}) {
        SetFontColor(label, 16777215);
        label->adjustSize();
    }

    // Panel4 keeps an inner border of 10 around its two children.
    Panel4 = MakePanel(this, QStringLiteral("Panel4"));
    Panel4->setGeometry(0, 36, 339, 245);
    Panel3 = MakePanel(Panel4, QStringLiteral("Panel3"), SidePanelColor);
    Panel3->setGeometry(10, 10, 39, 225);
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Sits at the bottom of the side panel: 225 - 172 puts its top at 53.
    Image1->setGeometry(0, 225 - 172, 39, 172);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(Picture(QStringLiteral("strip"), QSize(25, 152)));
    Panel1 = MakePanel(Panel4, QStringLiteral("Panel1"));
    Panel1->setGeometry(49, 10, 280, 225);
    comments = new QPlainTextEdit(Panel1);
    comments->setObjectName(QStringLiteral("comments"));
    comments->setGeometry(3, 3, 274, 219);
    comments->setReadOnly(true);
    comments->setFrameShape(QFrame::NoFrame);
    comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap at the edge, as in the designed memo; the scroll bars stay.
    comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    SetBackground(comments->viewport(), 12632256);
    comments->setPlainText(QStringLiteral("comments"));

    Panel6 = MakePanel(this, QStringLiteral("Panel6"));
    Panel6->setGeometry(0, 281, 339, 31);
    SpeedButton2 = MakeSpeedButton(Panel6, QStringLiteral("SpeedButton2"), QStringLiteral("    &OK       "),
                                   Glyph(QStringLiteral("tick")), QRect(127, 0, 95, 25));
    connect(SpeedButton2, &QToolButton::clicked, this, &TfWakantoMain::SpeedButton2Click);

    // Runs last, once the widgets exist. The other windows are created after this one, so nothing
    // in the constructor may use them.
    FormCreate();
}

TfWakantoMain::~TfWakantoMain()
{
    // The editing window holds a bare pointer to Plan, so it must be gone, or at least no longer
    // in use, by now; FreeForms deletes it first.
    FormDestroy();
}

void TfWakantoMain::FormCreate()
{
    InstallSealedPlans();
    Plan = std::make_unique<TWorkingWithSingleXML>();
    // These callbacks read the global window pointers when they are called, not when they are set.
    // That is why they can be installed before infoForm and questionForm exist, but LoadPlan must
    // wait until CreateForms is done.
    Plan->Inform = [](const std::string& caption, const std::string& text) {
        infoForm->InformUtf8(caption, text);
    };
    Plan->Ask = [](const std::string& caption, const std::string& text) { return AskBeforeRestoring(caption, text); };
    // A safety copy older than a plan this user has seen is never offered.
    Plan->MayRestore = [](const TWorkingWithSingleXML& copy) {
        // Only a lower counter rules the copy out. Any other verdict lets it be offered, and
        // CheckCounter still asks about a damaged counter record later.
        return CheckOwnCounter(copy).Verdict != TCounterCheck::TVerdict::Lower;
    };
    // Locked once the password is accepted (LockPlan): whoever may only
    // open the plan cannot hold it by leaving the password window open.
    Plan->LockOnLoad = false;
}

bool TfWakantoMain::AskBeforeRestoring(const std::string& caption, const std::string& text)
{
    return questionForm->Ask(QString::fromStdString(caption), QString::fromStdString(text));
}

bool TfWakantoMain::LockPlan()
{
    return Plan->LockPlan();
}

void TfWakantoMain::FormDestroy()
{
    Plan.reset();
}

// Runs from a zero timer inside the message loop, so a close during FormShow can already end that
// loop through Closed.
void TfWakantoMain::Start()
{
    FormShow();
    // FormShow reports failure only by closing the window, and showing it after that would bring
    // back a window whose run is over.
    if (FormClosed) return;
    // Centred on the screen at its first show.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TfWakantoMain::FormShow()
{
    // Set before anything else as the default way on; ShowComment clears it when there is
    // something to read first.
    OpenEditorOnPaint = true;

    std::string path;
    QString chosen;
    // Both ways yield the file name as bytes: the argument goes through as it came, and the name
    // from the dialog is encoded as the file system expects.
    if (!Arguments.isEmpty())
        path = Arguments.first().toStdString();
    else if (ChoosePlanFile(chosen))
        path = QFile::encodeName(chosen).toStdString();
    else {
        close();
        return;
    }

    if (!Plan->LoadPlan(path)) {
        close();
        return;
    }

    promptForm->PasswordMode = true;
    if (!promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło dostępu do planu."), QString())) {
        close();
        return;
    }
    const TPasswordCheck check = CheckPassword();
    // There is one try at the password. Only Wrong gets a message here, because a refusal has
    // already been explained or answered by the user.
    if (check != TPasswordCheck::Matches) {
        if (check == TPasswordCheck::Wrong)
            infoForm->Inform(QStringLiteral("Błąd"), QStringLiteral("Niepoprawne hasło dostępu do planu."));
        close();
        return;
    }
    // Comes after all the checks and before the counter is recorded, so a plan locked elsewhere
    // leaves no record from this run.
    if (!LockPlan()) {
        close();
        return;
    }
    // Best effort: a record that cannot be written costs the check, never the plan.
    RememberOwnCounter(*Plan, Plan->EmployeeData.Checksum, OlderPlanAccepted);

    // With a blank comment OpenEditorOnPaint stays set, and the first paint goes straight on to
    // the editor.
    if (IsNotBlank(Plan->PlanData.Comment)) ShowComment();
}

bool TfWakantoMain::ChoosePlanFile(QString& path)
{
    if (!loadFile) {
        loadFile = new QFileDialog(this);
        loadFile->setObjectName(QStringLiteral("loadFile"));
        loadFile->setWindowTitle(QStringLiteral("Wybierz plik planu urlopowego"));
        loadFile->setNameFilter(QStringLiteral("Pliki planów (*.kwgu)"));
        loadFile->setDefaultSuffix(QStringLiteral("kwgu"));
        loadFile->setFileMode(QFileDialog::ExistingFile);
        loadFile->setAcceptMode(QFileDialog::AcceptOpen);
        loadFile->resize(720, 440);  // room for the Polish column heads and long file names
    }
    // On cancel the caller's path is left untouched. The dialog is kept as a child of this window
    // for its lifetime.
    if (Application.ShowModal(*loadFile) != QDialog::Accepted || loadFile->selectedFiles().isEmpty())
        return false;
    path = loadFile->selectedFiles().first();
    return true;
}

TfWakantoMain::TPasswordCheck TfWakantoMain::CheckPassword()
{
    // Byte for byte in the plan's code page: case counts, nothing is trimmed,
    // and a character the code page cannot hold never matches.
    std::string typed;
    const bool converted = ToCp1250(promptForm->wynik->text(), typed);
    // The answer field and the converted copy are both wiped before the first return, so an answer
    // that cannot be converted is cleared as well.
    promptForm->WipeAnswer();
    const TSecretBytes password = TSecretBytes::Of(typed);
    WipeString(typed);
    if (!converted) return TPasswordCheck::Wrong;
    // A sealed plan is opened by the password itself, and read only then.
    if (Plan->IsSealed()) {
        const TEnvelopeStatus opened = Plan->OpenSealedPlan({password.View(), {}});
        if (opened == TEnvelopeStatus::WrongSecret) return TPasswordCheck::Wrong;
        if (opened != TEnvelopeStatus::Ok) return TPasswordCheck::Refused;
    }
    // Applies to sealed plans too: once opened, the password stored inside must also equal the
    // typed one. For a sealed plan this field can be compared only after the opening above.
    if (password.View() != Plan->EmployeeData.Pwd) return TPasswordCheck::Wrong;
    // The order matters: the counter is looked at only when the keys let the plan through, so the
    // user is not asked about the age of a plan that is refused anyway.
    return CheckTrustedKeys() && CheckCounter() ? TPasswordCheck::Matches : TPasswordCheck::Refused;
}

bool TfWakantoMain::CheckCounter()
{
    const TCounterCheck check = CheckOwnCounter(*Plan);
    // For example, a plan with counter 5 where 7 is remembered is Lower and leads to the first
    // question; any verdict other than Fine and Lower leads to the one about a damaged record.
    if (check.Verdict == TCounterCheck::TVerdict::Fine) return true;
    const QString path = QFile::decodeName(Plan->PlanData.FileName.c_str());
    const QString question =
        check.Verdict == TCounterCheck::TVerdict::Lower
            ? QStringLiteral("Plan %1 ma licznik zapisów %2, a na tym komputerze otwarto lub zapisano już ten plan "
                             "z licznikiem %3: ktoś mógł podmienić plik na starszą kopię, bez zmian zapisanych "
                             "później. Otworzyć go mimo to?")
                  .arg(path)
                  .arg(check.Found)
                  .arg(check.Remembered)
            : QStringLiteral("Zapis liczników planów %1 jest uszkodzony, więc nie można sprawdzić, czy plan %2 "
                             "nie jest starszy niż otwierany tu wcześniej: ktoś mógł podmienić plik na starszą "
                             "kopię. Otworzyć go mimo to? Zapis liczników zostanie wtedy założony na nowo.")
                  .arg(QFile::decodeName(check.Path.c_str()), path);
    if (questionForm->Ask(QStringLiteral("Pytanie"), question)) {
        // Kept for FormShow, which passes it to RememberOwnCounter. Agreeing to go on with a
        // damaged record does not set it.
        OlderPlanAccepted = check.Verdict == TCounterCheck::TVerdict::Lower;
        return true;
    }
    Plan->ClosePlan();
    return false;
}

namespace {

// What was wrong with the trusted-keys folder or file, in a sentence.
QString TrustedKeyFaultText(const TTrustedKeyFault& fault)
{
    // Each text finishes a sentence that the caller has begun with a colon, so it starts in lower
    // case or with the path and ends with a full stop.
    const QString path = QFile::decodeName(fault.Path.c_str());
    switch (fault.Problem) {
    case TTrustedKeyProblem::CannotRead:
        // Both values go in with one arg call, so a "%2" inside the path is not mistaken for the
        // place of the error text.
        return QStringLiteral("nie można odczytać %1 (%2).").arg(path, QString::fromLocal8Bit(std::strerror(fault.Error)));
    case TTrustedKeyProblem::NotAFolder:
        return QStringLiteral("%1 nie jest folderem.").arg(path);
    case TTrustedKeyProblem::NotAFile:
        return QStringLiteral("%1 nie jest zwykłym plikiem.").arg(path);
    case TTrustedKeyProblem::WrongOwner:
        return fault.System ? QStringLiteral("%1 nie należy do administratora (root).").arg(path)
                            : QStringLiteral("%1 należy do innego użytkownika.").arg(path);
    case TTrustedKeyProblem::WritableByOthers:
        return QStringLiteral("%1 mogą zmieniać inni użytkownicy.").arg(path);
    case TTrustedKeyProblem::Empty:
        return QStringLiteral("plik %1 jest pusty.").arg(path);
    case TTrustedKeyProblem::TooLarge:
        return QStringLiteral("plik %1 jest za duży, by był kluczem.").arg(path);
    case TTrustedKeyProblem::OlderKind:
        return QStringLiteral("plik %1 zawiera klucz starszego rodzaju, który nie poświadcza planów.").arg(path);
    // Leaves the switch for the general text below. With no default label, a compiler can warn
    // when a new problem has no case.
    case TTrustedKeyProblem::NotAKey:
        break;
    }
    return QStringLiteral("plik %1 nie jest kluczem publicznym z wakanto-plan keygen.").arg(path);
}

}  // namespace

bool TfWakantoMain::CheckTrustedKeys()
{
    // Read after the password, so that a refusal names a plan it opened.
    const TTrustedKeysRead trusted = TTrustedKeys::Read();
    const TTrust trust =
        CheckTrust(*Plan, trusted);
    // A computer with no trusted keys lets the plan through just as a vouched one does. On every
    // other result TeamLoad keeps its initial state.
    if (trust == TTrust::NoTrustedKeys || trust == TTrust::Vouched) {
        // By the same keys as the plan: the file beside it says why when it is not shown.
        TeamLoad = TeamLoadBeside(*Plan, trusted);
        return true;
    }
    // Keys that cannot be read properly stop the plan and do not count as having no keys. The
    // message relies on Fault being set whenever the result is FaultyKeys.
    if (trust == TTrust::FaultyKeys) {
        infoForm->Inform(QStringLiteral("Błąd"), QStringLiteral("Nie można ustalić, którym kluczom ten komputer ufa: ") +
                                                     TrustedKeyFaultText(*trusted.Fault) +
                                                     QStringLiteral(" Plan nie zostanie otwarty ani zapisany."));
        Plan->ClosePlan();
        return false;
    }
    const QString path = QFile::decodeName(Plan->PlanData.FileName.c_str());
    const QString why =
        trust == TTrust::OtherEmployee
            ? QStringLiteral("Plan %1 został wystawiony dla innego pracownika lub na inny rok niż podany w nim.")
        : trust == TTrust::Untrusted
            ? QStringLiteral("Plan %1 poświadczył klucz, któremu ten komputer nie ufa.")
            : QStringLiteral("Planu %1 nie poświadczył żaden klucz, któremu ten komputer ufa.");
    infoForm->Inform(QStringLiteral("Błąd"),
                     why.arg(path) +
                         QStringLiteral(" Mógł zostać podmieniony. Plan nie zostanie otwarty ani zapisany."));
    Plan->ClosePlan();
    return false;
}

void TfWakantoMain::ShowComment()
{
    labelIDYear->setText(QString::number(Plan->PlanData.IdYear));
    labelIDYear->adjustSize();
    QString text = FromCp1250(Plan->PlanData.Comment);
    // The pairs must go first: "a\r\nb\rc" becomes three lines, while replacing single returns
    // first would turn each pair into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    comments->setPlainText(text);
    // Stops the paint from opening the editor, so the window stays until OK or Enter.
    OpenEditorOnPaint = false;
}

// Called on every paint, so several calls may be posted before the first one runs; OpenEditor
// drops the extra ones.
void TfWakantoMain::FormPaint()
{
    // The editing window runs a modal loop: never inside a paint, so post it.
    if (OpenEditorOnPaint && !EditorOpened) QTimer::singleShot(0, this, &TfWakantoMain::OpenEditor);
}

void TfWakantoMain::SpeedButton2Click()
{
    OpenEditor();
}

void TfWakantoMain::OpenEditor()
{
    if (EditorOpened || FormClosed) return;  // once per run
    // Set before the modal loop, because calls posted by earlier paints can arrive while that loop
    // runs.
    EditorOpened = true;
    hide();
    // The editor only borrows the plan and the team's load; both stay owned by this window and
    // must outlive the modal run.
    fEditSingleCalendar->PlanDocument = Plan.get();
    fEditSingleCalendar->TeamLoad = &TeamLoad;
    Application.ShowModal(*fEditSingleCalendar);
    // A plan the editor could not lay out was never edited: its file stays as it is.
    if (!fEditSingleCalendar->LayoutFailed) SavePlanWithRetry();
    // Comes after saving, since closing lets the plan go and reports ExitStatus.
    close();
}

bool TfWakantoMain::ChooseOtherPlanFile(QString& path)
{
    if (!saveFile) {
        saveFile = new QFileDialog(this);
        saveFile->setObjectName(QStringLiteral("saveFile"));
        saveFile->setWindowTitle(QStringLiteral("Zapisz plan pod inną nazwą"));
        saveFile->setNameFilter(QStringLiteral("Pliki planów (*.kwgu)"));
        saveFile->setDefaultSuffix(QStringLiteral("kwgu"));
        saveFile->setFileMode(QFileDialog::AnyFile);
        saveFile->setAcceptMode(QFileDialog::AcceptSave);
        // Set only when the dialog is first made, so the first choice starts in the plan's own
        // folder.
        saveFile->setDirectory(QFileInfo(QFile::decodeName(Plan->PlanData.FileName.c_str())).absolutePath());
    }
    if (Application.ShowModal(*saveFile) != QDialog::Accepted || saveFile->selectedFiles().isEmpty()) return false;
    path = saveFile->selectedFiles().first();
    return true;
}

void TfWakantoMain::SavePlanWithRetry()
{
    // Whatever happens, the employee decides what becomes of the edits.
    TFileResult saved = Plan->SavePlan(TSaveMode::IfUnchanged);
    while (!saved) {
        // Worked out anew on each turn, as a retry may fail for a different reason than the save
        // before it. It decides both the wording and what the first button does.
        const bool conflict = saved.IsConflict();
        const QString question =
            conflict ? QStringLiteral("Plan nie został zapisany. Zapisać go mimo to w miejscu pliku planu, zapisać "
                                      "go pod inną nazwą, czy zakończyć program bez zapisu (zmiany zostaną "
                                      "utracone)?")
                     : QStringLiteral("Plan nie został zapisany. Spróbować zapisać go ponownie, zapisać go pod "
                                      "inną nazwą, czy zakończyć program bez zapisu (zmiany zostaną utracone)?");
        const int choice = choiceForm->Choose(
            QStringLiteral("Zdecyduj"), question,
            {conflict ? QStringLiteral("&Nadpisz moim planem") : QStringLiteral("Spróbuj &ponownie"),
             QStringLiteral("Zapisz pod &inną nazwą"), QStringLiteral("&Wyjdź bez zapisu")});
        QString other;
        // Choices follow the button order, from 0. Cancelling the file dialog after choice 1
        // leaves the failed result in place, so the question comes again; any choice other than 0
        // and 1 gives the edits up.
        if (choice == 0)
            saved = Plan->SavePlan(conflict ? TSaveMode::Overwrite : TSaveMode::IfUnchanged);
        else if (choice == 1 && ChooseOtherPlanFile(other))
            saved = Plan->SavePlanAs(QFile::encodeName(other).toStdString());
        else if (choice != 1)
            return;
    }
    RememberOwnCounter(*Plan, Plan->SavedCounter());
    // Reached only after a successful save. Leaving without one returns earlier, so the status
    // stays ExitNotEdited and no new counter is recorded.
    ExitStatus = ExitSaved;
}

void TfWakantoMain::keyPressEvent(QKeyEvent* event)
{
    // Enter goes on from the comment, as the OK button does.
    if (KeyChar(*event) == 13 && !OpenEditorOnPaint) {
        event->accept();
        SpeedButton2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfWakantoMain::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    FormPaint();
}

void TfWakantoMain::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    FormClosed = true;
    // A refused plan was already let go in CheckCounter or CheckTrustedKeys, so ClosePlan has to
    // bear a second call.
    if (Plan) Plan->ClosePlan();  // the run is over: the plan is free for others
    // Emitted last: RunWakanto answers by ending the message loop with ExitStatus, which must have
    // its final value by now.
    emit Closed();
}
