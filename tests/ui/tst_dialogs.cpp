// The three small dialogs: captions, keys, masking and their answer flags.

#include <QAccessible>
#include <QLabel>
#include <QWindow>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QSvgRenderer>
#include <QTest>

#include <optional>
#include <QTimer>
#include <QToolButton>

#include "uAccessibleApplication.h"
#include "uApplication.h"
#include "uFormKit.h"
#include "uInfoForm.h"
#include "uPromptForm.h"
#include "uQuestionForm.h"
#include "UiTestKit.h"

// How a dialog can be closed by the user.
enum class Way { OkButton, CancelButton, Enter, KeypadEnter, Esc, CloseButton };
// Makes the enum storable in a QVariant, which the data tables need to hold it in a column and to
// fetch it again.
Q_DECLARE_METATYPE(Way)

namespace {

// Closes an open dialog in the given way. Keys are sent to `focus`, so the caller decides which
// control receives them, and Return and keypad Enter are tried apart because Qt gives them
// different key codes. `cancel` may be null as long as `way` is not CancelButton.
void Close(QDialog& form, QWidget* focus, Way way, QToolButton* ok, QToolButton* cancel)
{
    switch (way) {
    case Way::OkButton: QTest::mouseClick(ok, Qt::LeftButton); break;
    case Way::CancelButton: QTest::mouseClick(cancel, Qt::LeftButton); break;
    case Way::Enter: QTest::keyClick(focus, Qt::Key_Return); break;
    case Way::KeypadEnter: QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Way::Esc: QTest::keyClick(focus, Qt::Key_Escape); break;
    case Way::CloseButton: form.close(); break;
    }
}

} // namespace

// The tests share one set of global dialogs, driven in two ways. An answer pushed to
// Application.ModalAnswers before the call is run with the dialog that comes next; the call
// returns even if the answer leaves the dialog open. WhenShown instead acts from a timer inside a
// real modal loop, which the dialog has to end by itself. What an answer sees is mostly stored in
// locals and checked after the call.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallAccessibleApplication();  // as at start-up
        // The helpers of the test kit reach the dialogs through these globals too. The objects
        // live through the whole run, so typed text or a stale answer is carried from one test
        // into the next unless a call resets it.
        questionForm = new TquestionForm;
        promptForm = new TpromptForm;
        infoForm = new TinfoForm;
    }

    void cleanupTestCase()
    {
        delete infoForm;
        delete promptForm;
        delete questionForm;
    }

    void cleanup()
    {
        // Runs after every test and data row, also after a failed one. A leftover answer would be
        // taken by the next test's first dialog, and a leftover Terminated would keep Inform from
        // showing anything.
        Application.ModalAnswers.clear();
        Application.Terminated = false;
    }

    // The pictures rendered at build time are pixel for pixel what rendering
    // their SVG into a transparent pixmap at start gave.
    void picturesAreTheirSvgsAsRendered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        for (const char* name : {"info", "question", "prompt"}) QTest::newRow(name) << name << QSize(32, 32);
        for (const char* name : {"tick", "cross"}) {
            // Row names carry the size because the same picture is listed twice.
            QTest::addRow("%s 16", name) << name << QSize(16, 16);
            QTest::addRow("%s 32", name) << name << QSize(32, 32);
        }
        QTest::newRow("calendar") << "calendar" << QSize(24, 24);
        QTest::newRow("strip") << "strip" << QSize(25, 152);
    }
    void picturesAreTheirSvgsAsRendered()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QSvgRenderer renderer(QStringLiteral(WAKANTO_PICTURES_FOLDER "/%1.svg").arg(name));
        // An SVG that could not be read would draw nothing and leave a blank expected picture, so
        // this is ruled out before the comparison.
        QVERIFY(renderer.isValid());
        QPixmap expected(size);
        // A new pixmap has undefined contents, and the SVG does not have to cover every pixel.
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        renderer.render(&painter);
        // Painting has to be finished before the pixmap is read below.
        painter.end();
        const QPixmap picture = Picture(name, size);
        QCOMPARE(picture.size(), size);
        // Both sides are brought to one format, so that only the pixels are compared and not the
        // way each image happens to be stored.
        QCOMPARE(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void applicationIconAtEveryDesktopSize()
    {
        const QIcon icon = ApplicationIcon();
        // QIcon scales a stored pixmap down but not up, so a size larger than the icon's largest
        // picture would come back smaller than asked and fail here.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
        // The tick exists at 16 and 32 pixels. Any other size gives a null pixmap and not a scaled
        // one, so a caller has to ask for a size that was rendered.
        QVERIFY(Picture(QStringLiteral("tick"), QSize(20, 20)).isNull());
    }

    void designedDialogs()
    {
        QCOMPARE(infoForm->size(), QSize(388, 124));
        QCOMPARE(promptForm->size(), QSize(383, 111));
        QCOMPARE(questionForm->size(), QSize(388, 127));
        QCOMPARE(infoForm->windowTitle(), QStringLiteral("Informacja"));
        QCOMPARE(promptForm->windowTitle(), QStringLiteral("Wprowadź"));
        QCOMPARE(questionForm->windowTitle(), QStringLiteral("Zdecyduj"));
        // The spaces are part of the designed caption, and the ampersand marks the letter used
        // with Alt. Both are compared exactly.
        QCOMPARE(infoForm->SpeedButton1->text(), QStringLiteral("  &OK    "));
        QCOMPARE(promptForm->SpeedButton1->text(), QStringLiteral("  &Ok   "));
        QCOMPARE(promptForm->SpeedButton2->text(), QStringLiteral("  &Anuluj   "));
        QCOMPARE(questionForm->SpeedButton1->text(), QStringLiteral("  &Tak   "));
        QCOMPARE(questionForm->SpeedButton2->text(), QStringLiteral("  &Nie   "));
        // Messages may carry paths and plan texts: never rich text.
        for (TDialogForm* form : {static_cast<TDialogForm*>(infoForm), static_cast<TDialogForm*>(promptForm),
                                  static_cast<TDialogForm*>(questionForm)})
            QCOMPARE(form->napis1->textFormat(), Qt::PlainText);
    }

    void informClosesByButtonAndKeys_data()
    {
        // There is no row for CancelButton: this dialog has a single button, and the test passes a
        // null pointer for the other.
        QTest::addColumn<Way>("way");
        QTest::newRow("OK button") << Way::OkButton;
        QTest::newRow("Enter") << Way::Enter;
        QTest::newRow("keypad Enter") << Way::KeypadEnter;
        QTest::newRow("Esc") << Way::Esc;
        QTest::newRow("close button") << Way::CloseButton;
    }

    void informClosesByButtonAndKeys()
    {
        QFETCH(Way, way);
        // A real modal loop: the dialog must end it by itself.
        bool shown = false;
        // Must be set up before Inform, which blocks until the dialog is closed; the timer then
        // fires from within its loop. No answer is queued, so if `way` did not close the dialog,
        // the call would not return.
        WhenShown(infoForm, [&] {
            shown = infoForm->isVisible();
            Close(*infoForm, infoForm, way, infoForm->SpeedButton1, nullptr);
        });
        infoForm->Inform(QStringLiteral("Błąd"), QStringLiteral("Niepoprawne hasło dostępu do planu."));
        QVERIFY(shown);
        QVERIFY(!infoForm->isVisible());
    }

    void informIgnoresOtherKeys()
    {
        Application.ModalAnswers.push_back([](QDialog& form) {
            QTest::keyClick(&form, Qt::Key_X);
            QTest::keyClick(&form, Qt::Key_Space);
            // Inside a lambda QVERIFY returns from the lambda only. The failure is still recorded,
            // but the test function goes on after the call.
            QVERIFY(form.isVisible());
            form.close();
        });
        infoForm->Inform(QStringLiteral("Informacja"), QStringLiteral("x"));
    }

    void informReplacesCaptionOnEachCall()
    {
        QStringList seen;
        for (const char* caption : {"Błąd", "Informacja"}) {
            // The answer only looks and does not close the dialog. Both captions pass through the
            // same dialog object, so a text left over from the first call would show up in the
            // second entry.
            Application.ModalAnswers.push_back([&](QDialog& form) {
                seen << form.windowTitle() + '|' + infoForm->napis1->text();
            });
            infoForm->Inform(QString::fromUtf8(caption), QStringLiteral("tekst ") + QString::fromUtf8(caption));
        }
        QCOMPARE(seen, QStringList({QStringLiteral("Błąd|tekst Błąd"), QStringLiteral("Informacja|tekst Informacja")}));
    }

    // An error carries the error sign, a warning the warning sign, and the
    // picture changes with each message.
    void informShowsTheSignOfItsKind()
    {
        // Taken as an image because pixmaps have no comparison of their own.
        const auto shown = [] { return infoForm->Image1->pixmap().toImage(); };
        // An empty `asked` stands for the call with two arguments, where the kind follows from the
        // caption: "Błąd" gives Error and "Informacja" gives Information. The third case passes
        // Warning with the caption "Informacja", and the passed kind wins. The fourth repeats the
        // first, to show that the error sign comes back after others.
        const struct {
            const char* caption;
            std::optional<TMessageKind> asked;
            TMessageKind kind;
        } cases[] = {
            {"Błąd", {}, TMessageKind::Error},
            {"Informacja", {}, TMessageKind::Information},
            {"Informacja", TMessageKind::Warning, TMessageKind::Warning},
            {"Błąd", {}, TMessageKind::Error},
        };
        QList<QImage> pictures;
        for (const auto& c : cases) {
            Application.ModalAnswers.push_back([](QDialog&) {});
            if (c.asked)
                infoForm->Inform(QString::fromUtf8(c.caption), QStringLiteral("tekst"), *c.asked);
            else
                infoForm->Inform(QString::fromUtf8(c.caption), QStringLiteral("tekst"));
            QCOMPARE(infoForm->Kind, c.kind);
            pictures << shown();
        }
        // The first three pictures must differ pairwise; comparing neighbours alone would miss an
        // error and a warning that share a sign.
        QVERIFY(pictures[0] != pictures[1] && pictures[1] != pictures[2] && pictures[0] != pictures[2]);
        QCOMPARE(pictures[3], pictures[0]);
    }

    void informShowsPlainTextAndUtf8Messages()
    {
        Application.ModalAnswers.push_back([](QDialog&) {});
        // The tags must come through unchanged. The label's text() returns them in any text
        // format, so it is the format check in designedDialogs that shows they are not
        // interpreted.
        infoForm->InformUtf8("Błąd", "Nie powiodła się próba odczytu pliku /tmp/<b>x</b>.kwgu.");
        QCOMPARE(infoForm->napis1->text(), QStringLiteral("Nie powiodła się próba odczytu pliku /tmp/<b>x</b>.kwgu."));
        QCOMPARE(infoForm->windowTitle(), QStringLiteral("Błąd"));
    }

    void informWhileTerminatingShowsNothing()
    {
        // Reset by cleanup(), which also runs when a check below fails.
        Application.Terminated = true;
        infoForm->Inform(QStringLiteral("Informacja"), QStringLiteral("późno"));  // no answer queued: must not block
        QVERIFY(!infoForm->isVisible());
    }

    void askAnswers_data()
    {
        // `confirmed` is what Ask has to return: true for the OK button and both Enter keys, false
        // for each way of leaving without an answer.
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK button") << Way::OkButton << true;
        QTest::newRow("Enter in wynik") << Way::Enter << true;
        QTest::newRow("keypad Enter in wynik") << Way::KeypadEnter << true;
        QTest::newRow("cancel button") << Way::CancelButton << false;
        QTest::newRow("Esc") << Way::Esc << false;
        QTest::newRow("close button") << Way::CloseButton << false;
    }

    void askAnswers()
    {
        QFETCH(Way, way);
        QFETCH(bool, confirmed);
        promptForm->Confirmed = true;  // a stale answer must not leak into this one
        Application.ModalAnswers.push_back([&](QDialog& form) {
            TypeText(promptForm->wynik, QStringLiteral("Zażółć 1"));
            Close(form, promptForm->wynik, way, promptForm->SpeedButton1, promptForm->SpeedButton2);
        });
        QCOMPARE(promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło dostępu do planu."), QString()),
                 confirmed);
        QVERIFY(!promptForm->isVisible());
        // The typed text stays in the hidden dialog, also when cancelled.
        QCOMPARE(promptForm->wynik->text(), QStringLiteral("Zażółć 1"));
    }

    void askEscFromAnyControl()
    {
        // The key goes to the form and not to the text field, so the dialog itself has to react to
        // it.
        Application.ModalAnswers.push_back([](QDialog& form) {
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        QVERIFY(!promptForm->Ask(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    }

    void askInRealModalLoop()
    {
        // The one test here that confirms the prompt from its real modal loop; the others hand it
        // a queued answer.
        WhenShown(promptForm, [] {
            QTest::keyClicks(promptForm->wynik, QStringLiteral("Tajne"));
            QTest::keyClick(promptForm->wynik, Qt::Key_Return);
        });
        QVERIFY(promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło dostępu do planu."), QString()));
        QCOMPARE(promptForm->wynik->text(), QStringLiteral("Tajne"));
    }

    void askSelectsInitialValueSoTypingReplacesIt()
    {
        Application.ModalAnswers.push_back([](QDialog& form) {
            // With the whole old value selected, the first typed letter replaces it, so the result
            // is "nowa" and not "stara wartośćnowa".
            QCOMPARE(promptForm->wynik->selectedText(), QStringLiteral("stara wartość"));
            // The form's own focusWidget() is asked because it does not depend on the window being
            // active, which a test cannot count on.
            QCOMPARE(form.focusWidget(), promptForm->wynik);
            QTest::keyClicks(promptForm->wynik, QStringLiteral("nowa"));
            QTest::keyClick(promptForm->wynik, Qt::Key_Return);
        });
        QVERIFY(promptForm->Ask(QStringLiteral("Wprowadź"), QStringLiteral("Tekst"), QStringLiteral("stara wartość")));
        QCOMPARE(promptForm->wynik->text(), QStringLiteral("nowa"));
    }

    void passwordModeMasksOneAskOnly()
    {
        // Asks the field's current style which character it masks with, passing the widget along
        // so that a style can answer for this field alone.
        const auto passwordCharacter = [] {
            QStyleOptionFrame option;
            option.initFrom(promptForm->wynik);
            return promptForm->wynik->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option,
                                                          promptForm->wynik);
        };
        QLineEdit::EchoMode echo{};
        const auto answer = [&](QDialog& form) {
            // Read while the dialog is open, because the mode belongs to this one Ask.
            echo = promptForm->wynik->echoMode();
            form.close();
        };

        // Has to be set before each password question: Ask clears it again, as checked below, so
        // the second Ask shows its text in the clear without anyone resetting the flag.
        promptForm->PasswordMode = true;
        Application.ModalAnswers.push_back(answer);
        promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("p"), QString());
        QCOMPARE(echo, QLineEdit::Password);
        QCOMPARE(passwordCharacter(), int('*'));
        QVERIFY(!promptForm->PasswordMode);

        Application.ModalAnswers.push_back(answer);
        promptForm->Ask(QStringLiteral("Wprowadź"), QStringLiteral("p"), QString());
        QCOMPARE(echo, QLineEdit::Normal);
    }

    // Caps Lock as typing shows it: a letter against Shift, then the key
    // itself switching what is known.
    void capsLockIsGuessedFromTyping_data()
    {
        QTest::addColumn<QList<QVariantList>>("keys");  // key, text, Shift
        QTest::addColumn<int>("state");                 // -1 unknown, 0 off, 1 on
        const auto key = [](int k, const QString& text, bool shift) { return QVariantList{k, text, shift}; };
        const QVariantList upperA = key(Qt::Key_A, "A", false), lowerA = key(Qt::Key_A, "a", false);
        const QVariantList caps = key(Qt::Key_CapsLock, QString(), false);
        QTest::newRow("nothing typed") << QList<QVariantList>{} << -1;
        QTest::newRow("upper case without Shift") << QList<QVariantList>{upperA} << 1;
        QTest::newRow("lower case without Shift") << QList<QVariantList>{lowerA} << 0;
        QTest::newRow("upper case with Shift") << QList<QVariantList>{key(Qt::Key_A, "A", true)} << 0;
        QTest::newRow("lower case with Shift") << QList<QVariantList>{key(Qt::Key_A, "a", true)} << 1;
        // The key code is unknown here, so the guess has to come from the typed text and its case.
        QTest::newRow("a Polish capital") << QList<QVariantList>{key(Qt::Key_unknown, "Ł", false)} << 1;
        QTest::newRow("digits and signs tell nothing")
            << QList<QVariantList>{key(Qt::Key_1, "1", false), key(Qt::Key_Exclam, "!", true)} << -1;
        QTest::newRow("a digit after a letter keeps it") << QList<QVariantList>{upperA, key(Qt::Key_1, "1", false)} << 1;
        // The capital without Shift says on, and the key then turns that to off. In the next row a
        // small letter says off, and two presses lead through on back to off.
        QTest::newRow("the key switches it off") << QList<QVariantList>{upperA, caps} << 0;
        QTest::newRow("the key twice") << QList<QVariantList>{lowerA, caps, caps} << 0;
        // Pressing the key switches a known state only. With nothing known before, the state stays
        // unknown.
        QTest::newRow("the key before any letter") << QList<QVariantList>{caps} << -1;
    }

    void capsLockIsGuessedFromTyping()
    {
        QFETCH(QList<QVariantList>, keys);
        QFETCH(int, state);
        TCapsLockGuess guess;
        for (const QVariantList& k : keys) guess.Key(k[0].toInt(), k[1].toString(), k[2].toBool());
        // On is an optional, so "unknown" differs from "off"; it is mapped to -1 to fit the single
        // number of the data column.
        QCOMPARE(guess.On.has_value() ? int(*guess.On) : -1, state);
    }

    // In the password dialog: the sign comes and goes with what is typed,
    // and the eye button, reached with Tab (or Alt+P), shows the typed text.
    void passwordDialogShowsCapsLockAndTheTypedText()
    {
        // Filled in while the dialog is open and checked after Ask has returned, when the sign and
        // the button can no longer be observed in use.
        bool capsShown = false, capsHidden = false, reachedByTab = false, shownPlain = false, maskedAgain = false;
        QString spokenWhenShown;
        promptForm->PasswordMode = true;
        Application.ModalAnswers.push_back([&](QDialog&) {
            QLineEdit* edit = promptForm->wynik;
            QVERIFY(promptForm->SBPokazHaslo->isVisible());
            QVERIFY(!promptForm->labelCapsLock->isVisible());
            // Given a key code without a modifier, QTest sends the small letter "x"; given the
            // character 'K', it sends the capital without Shift. The guess thus goes from unknown
            // to off and then to on.
            QTest::keyClick(edit, Qt::Key_X, Qt::NoModifier);  // "x": off
            QTest::keyClick(edit, 'K');                         // "K" without Shift
            capsShown = promptForm->labelCapsLock->isVisible();
            // The capital had set the guess to on, so this press turns it to off and the sign has
            // to vanish without another letter being typed.
            QTest::keyClick(edit, Qt::Key_CapsLock);
            capsHidden = !promptForm->labelCapsLock->isVisible();
            QTest::keyClick(edit, Qt::Key_Tab);
            reachedByTab = promptForm->focusWidget() == promptForm->SBPokazHaslo;
            // Space presses the focused button. The text must still be exactly "xK", so neither
            // Caps Lock nor Tab may have left a character in the field.
            QTest::keyClick(promptForm->SBPokazHaslo, Qt::Key_Space);
            shownPlain = edit->echoMode() == QLineEdit::Normal && edit->text() == QStringLiteral("xK");
            // While the text is visible the button is named for what the next press does, here
            // hiding the password.
            spokenWhenShown = promptForm->SBPokazHaslo->accessibleName();
            QTest::keyClick(promptForm->SBPokazHaslo, Qt::Key_Space);
            maskedAgain = edit->echoMode() == QLineEdit::Password;
            // Confirms as the Ok button does, so the Ask around this answer returns true.
            promptForm->BitBtn1Click();
        });
        QVERIFY(promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("p"), QString()));
        QVERIFY(capsShown);
        QVERIFY(capsHidden);
        QVERIFY(reachedByTab);
        QVERIFY(shownPlain);
        QCOMPARE(spokenWhenShown, QStringLiteral("Ukryj hasło"));
        QVERIFY(maskedAgain);
        QCOMPARE(promptForm->labelCapsLock->text(), QStringLiteral("Caps Lock jest włączony"));
        QCOMPARE(promptForm->SBPokazHaslo->shortcut(), QKeySequence(QStringLiteral("Alt+P")));

        // An ordinary question has neither, and its text is plain.
        Application.ModalAnswers.push_back([](QDialog& form) {
            QVERIFY(!promptForm->SBPokazHaslo->isVisible());
            // The same capital that raised the sign in the password dialog must not raise it here.
            QTest::keyClick(promptForm->wynik, 'K');
            QVERIFY(!promptForm->labelCapsLock->isVisible());
            form.close();
        });
        promptForm->Ask(QStringLiteral("Wprowadź"), QStringLiteral("p"), QString());
        // The next password starts masked, whatever the eye showed before.
        Application.ModalAnswers.push_back([](QDialog& form) {
            QVERIFY(!promptForm->SBPokazHaslo->isChecked());
            QCOMPARE(promptForm->wynik->echoMode(), QLineEdit::Password);
            form.close();
        });
        // Set anew because the earlier calls have used the flag up.
        promptForm->PasswordMode = true;
        promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("p"), QString());
    }

    void askReplacesCaptionAndPrompt()
    {
        QStringList seen;
        // The same answer serves both calls. It reads the caption and prompt as shown, so a text
        // kept from the first question would appear in the second entry.
        const auto answer = [&](QDialog& form) { seen << form.windowTitle() + '|' + promptForm->napis1->text(); };
        Application.ModalAnswers.push_back(answer);
        promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło dostępu do planu."), QString());
        Application.ModalAnswers.push_back(answer);
        promptForm->Ask(QStringLiteral("Wprowadź"), QStringLiteral("Inny tekst"), QString());
        QCOMPARE(seen, QStringList({QStringLiteral("Hasło|Podaj hasło dostępu do planu."),
                                    QStringLiteral("Wprowadź|Inny tekst")}));
    }

    void questionAnswers_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Tak") << Way::OkButton << true;
        QTest::newRow("Nie") << Way::CancelButton << false;
        QTest::newRow("Esc") << Way::Esc << false;
        QTest::newRow("close button") << Way::CloseButton << false;
    }

    void questionAnswers()
    {
        QFETCH(Way, way);
        QFETCH(bool, answer);
        // Starts from a stale yes, so the three refusing rows pass only if Ask itself resets the
        // answer.
        questionForm->Answer = true;
        WhenShown(questionForm, [&] {
            Close(*questionForm, questionForm, way, questionForm->SpeedButton1, questionForm->SpeedButton2);
        });
        // The returned value and the Answer field are both checked, since callers can read either
        // one.
        QCOMPARE(questionForm->Ask(QStringLiteral("Zdecyduj"), QStringLiteral("Czy?")), answer);
        QCOMPARE(questionForm->Answer, answer);
        QVERIFY(!questionForm->isVisible());
    }

    void dialogKeepsItsPlaceAfterFirstShow_data()
    {
        QTest::addColumn<bool>("byWindowSystem");
        QTest::newRow("moved by the program") << false;
        // As a window manager moves it: the platform window is moved, and Qt
        // reads the new place back without counting it as placed by the program.
        QTest::newRow("moved by the user") << true;
    }

    void dialogKeepsItsPlaceAfterFirstShow()
    {
        QFETCH(bool, byWindowSystem);
        const QPoint place(17, 23);
        // Fresh dialogs: one the program has once placed stays placed.
        TinfoForm info;
        TquestionForm question;
        // Inform and Ask take different arguments, so each call is wrapped to let one loop body
        // test both dialogs.
        const std::function<void()> show[] = {
            [&] { info.Inform(QStringLiteral("a"), QStringLiteral("b")); },
            [&] { question.Ask(QStringLiteral("a"), QStringLiteral("b")); },
        };
        for (const auto& showDialog : show) {
            QPoint centred;
            Application.ModalAnswers.push_back([&](QDialog& shown) {
                centred = shown.frameGeometry().topLeft();
                if (byWindowSystem) {
                    // A move through the platform window may take effect only after events are
                    // processed, so the next line polls until the new place is reported. A move()
                    // by the program needs no such wait.
                    shown.windowHandle()->setFramePosition(place);
                    QTRY_COMPARE_WITH_TIMEOUT(shown.frameGeometry().topLeft(), place, WaitDeadline);
                } else
                    shown.move(place);
            });
            showDialog();
            // Had the dialog first appeared at (17, 23) by itself, finding it there the second
            // time would prove nothing.
            QVERIFY(centred != place);
            QPoint seen;
            // The second showing only records the place. Any renewed centring would move the
            // dialog away from (17, 23).
            Application.ModalAnswers.push_back([&](QDialog& shown) { seen = shown.frameGeometry().topLeft(); });
            showDialog();
            QCOMPARE(seen, place);
        }
    }

    void dialogsAreToolWindowsWithACloseButtonOnly()
    {
        for (QWidget* form : std::initializer_list<QWidget*>{infoForm, promptForm, questionForm}) {
            QCOMPARE(form->windowType(), Qt::Tool);
            // The mask keeps just the minimize, maximize and close bits, so the comparison demands
            // the close button, forbids the other two and ignores any other window flags.
            QCOMPARE(form->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
                     Qt::WindowCloseButtonHint);
        }
    }

    void tabGoesThroughTheFieldAndTheButtons()
    {
        QStringList order;
        Application.ModalAnswers.push_back([&](QDialog& form) {
            // Starting in the field, the loop notes wynik, the two buttons and wynik again. The
            // fourth Tab then moves on to the Ok button, which gets the Return below. PasswordMode
            // is off, so the hidden eye button is not a stop on the way.
            for (int i = 0; i < 4; ++i) {
                order << form.focusWidget()->objectName();
                QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            }
            // Enter presses the button that has the focus: here "Ok".
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        });
        QVERIFY(promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("p"), QString()));
        QCOMPARE(order, QStringList({"wynik", "SpeedButton1", "SpeedButton2", "wynik"}));

        Application.ModalAnswers.push_back([&](QDialog& form) {
            // Going backwards from the field wraps round to the last button. Return there must
            // refuse, though Return in the field or on Ok confirms.
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(form.focusWidget(), promptForm->SpeedButton2);
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        });
        QVERIFY(!promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("p"), QStringLiteral("x")));
    }

    void buttonsReadTheirCaptionWithoutPadding()
    {
        // Reads the name a screen reader would get: the caption "  &OK    " has to come out as
        // "OK", without the spaces and the ampersand.
        const auto name = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
        QCOMPARE(name(infoForm->SpeedButton1), QStringLiteral("OK"));
        QCOMPARE(name(promptForm->SpeedButton1), QStringLiteral("Ok"));
        QCOMPARE(name(promptForm->SpeedButton2), QStringLiteral("Anuluj"));
        QCOMPARE(name(questionForm->SpeedButton1), QStringLiteral("Tak"));
        QCOMPARE(name(questionForm->SpeedButton2), QStringLiteral("Nie"));
        // The designed captions themselves stay as they are.
        QCOMPARE(promptForm->SpeedButton1->text(), QStringLiteral("  &Ok   "));
    }

    // A screen reader names the password field by its prompt, and a closed
    // dialog is no longer among the program's windows in its tree.
    void readersHearThePromptAndClosedDialogsLeaveTheTree()
    {
        const auto topWindows = [] {
            // The children of the application's accessible object are the top-level windows a
            // screen reader can list.
            QList<QObject*> windows;
            QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
            for (int i = 0; i < application->childCount(); ++i) windows << application->child(i)->object();
            return windows;
        };
        QString name;
        bool listedWhileOpen = false;
        Application.ModalAnswers.push_back([&](QDialog& form) {
            // Read while the dialog is open, so it is the prompt of this very question.
            name = QAccessible::queryAccessibleInterface(promptForm->wynik)->text(QAccessible::Name);
            listedWhileOpen = topWindows().contains(&form);
            form.close();
        });
        promptForm->PasswordMode = true;
        promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło dostępu do planu."), QString());
        QCOMPARE(name, QStringLiteral("Podaj hasło dostępu do planu."));
        QVERIFY(listedWhileOpen);
        // The dialogs are only hidden after use and not deleted, so being out of this list means
        // that hidden windows are left out. The information dialog was not opened in this test and
        // must be missing too.
        QVERIFY(!topWindows().contains(promptForm));
        QVERIFY(!topWindows().contains(infoForm));
    }

};

// Unlike the command line test, this one builds widgets, so it needs the main that creates a full
// QApplication.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
