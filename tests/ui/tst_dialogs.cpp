// The three small dialogs: captions, keys, masking and their answer flags.

#include <QAccessible>
#include <QLabel>
#include <QWindow>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QSvgRenderer>
#include <QTest>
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
Q_DECLARE_METATYPE(Way)

namespace {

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

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallAccessibleApplication();  // as at start-up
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
        QVERIFY(renderer.isValid());
        QPixmap expected(size);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        renderer.render(&painter);
        painter.end();
        const QPixmap picture = Picture(name, size);
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void applicationIconAtEveryDesktopSize()
    {
        const QIcon icon = ApplicationIcon();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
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
            QVERIFY(form.isVisible());
            form.close();
        });
        infoForm->Inform(QStringLiteral("Informacja"), QStringLiteral("x"));
    }

    void informReplacesCaptionOnEachCall()
    {
        QStringList seen;
        for (const char* caption : {"Błąd", "Informacja"}) {
            Application.ModalAnswers.push_back([&](QDialog& form) {
                seen << form.windowTitle() + '|' + infoForm->napis1->text();
            });
            infoForm->Inform(QString::fromUtf8(caption), QStringLiteral("tekst ") + QString::fromUtf8(caption));
        }
        QCOMPARE(seen, QStringList({QStringLiteral("Błąd|tekst Błąd"), QStringLiteral("Informacja|tekst Informacja")}));
    }

    void informShowsPlainTextAndUtf8Messages()
    {
        Application.ModalAnswers.push_back([](QDialog&) {});
        infoForm->InformUtf8("Błąd", "Nie powiodła się próba odczytu pliku /tmp/<b>x</b>.kwgu.");
        QCOMPARE(infoForm->napis1->text(), QStringLiteral("Nie powiodła się próba odczytu pliku /tmp/<b>x</b>.kwgu."));
        QCOMPARE(infoForm->windowTitle(), QStringLiteral("Błąd"));
    }

    void informWhileTerminatingShowsNothing()
    {
        Application.Terminated = true;
        infoForm->Inform(QStringLiteral("Informacja"), QStringLiteral("późno"));  // no answer queued: must not block
        QVERIFY(!infoForm->isVisible());
    }

    void askAnswers_data()
    {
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
        Application.ModalAnswers.push_back([](QDialog& form) {
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        QVERIFY(!promptForm->Ask(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    }

    void askInRealModalLoop()
    {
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
            QCOMPARE(promptForm->wynik->selectedText(), QStringLiteral("stara wartość"));
            QCOMPARE(form.focusWidget(), promptForm->wynik);
            QTest::keyClicks(promptForm->wynik, QStringLiteral("nowa"));
            QTest::keyClick(promptForm->wynik, Qt::Key_Return);
        });
        QVERIFY(promptForm->Ask(QStringLiteral("Wprowadź"), QStringLiteral("Tekst"), QStringLiteral("stara wartość")));
        QCOMPARE(promptForm->wynik->text(), QStringLiteral("nowa"));
    }

    void passwordModeMasksOneAskOnly()
    {
        const auto passwordCharacter = [] {
            QStyleOptionFrame option;
            option.initFrom(promptForm->wynik);
            return promptForm->wynik->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option,
                                                          promptForm->wynik);
        };
        QLineEdit::EchoMode echo{};
        const auto answer = [&](QDialog& form) {
            echo = promptForm->wynik->echoMode();
            form.close();
        };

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

    void askReplacesCaptionAndPrompt()
    {
        QStringList seen;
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
        questionForm->Answer = true;
        WhenShown(questionForm, [&] {
            Close(*questionForm, questionForm, way, questionForm->SpeedButton1, questionForm->SpeedButton2);
        });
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
        const std::function<void()> show[] = {
            [&] { info.Inform(QStringLiteral("a"), QStringLiteral("b")); },
            [&] { question.Ask(QStringLiteral("a"), QStringLiteral("b")); },
        };
        for (const auto& showDialog : show) {
            QPoint centred;
            Application.ModalAnswers.push_back([&](QDialog& shown) {
                centred = shown.frameGeometry().topLeft();
                if (byWindowSystem) {
                    shown.windowHandle()->setFramePosition(place);
                    QTRY_COMPARE_WITH_TIMEOUT(shown.frameGeometry().topLeft(), place, WaitDeadline);
                } else
                    shown.move(place);
            });
            showDialog();
            QVERIFY(centred != place);
            QPoint seen;
            Application.ModalAnswers.push_back([&](QDialog& shown) { seen = shown.frameGeometry().topLeft(); });
            showDialog();
            QCOMPARE(seen, place);
        }
    }

    void dialogsAreToolWindowsWithACloseButtonOnly()
    {
        for (QWidget* form : std::initializer_list<QWidget*>{infoForm, promptForm, questionForm}) {
            QCOMPARE(form->windowType(), Qt::Tool);
            QCOMPARE(form->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
                     Qt::WindowCloseButtonHint);
        }
    }

    void tabGoesThroughTheFieldAndTheButtons()
    {
        QStringList order;
        Application.ModalAnswers.push_back([&](QDialog& form) {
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
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(form.focusWidget(), promptForm->SpeedButton2);
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        });
        QVERIFY(!promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("p"), QStringLiteral("x")));
    }

    void buttonsReadTheirCaptionWithoutPadding()
    {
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
            QList<QObject*> windows;
            QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
            for (int i = 0; i < application->childCount(); ++i) windows << application->child(i)->object();
            return windows;
        };
        QString name;
        bool listedWhileOpen = false;
        Application.ModalAnswers.push_back([&](QDialog& form) {
            name = QAccessible::queryAccessibleInterface(promptForm->wynik)->text(QAccessible::Name);
            listedWhileOpen = topWindows().contains(&form);
            form.close();
        });
        promptForm->PasswordMode = true;
        promptForm->Ask(QStringLiteral("Hasło"), QStringLiteral("Podaj hasło dostępu do planu."), QString());
        QCOMPARE(name, QStringLiteral("Podaj hasło dostępu do planu."));
        QVERIFY(listedWhileOpen);
        QVERIFY(!topWindows().contains(promptForm));
        QVERIFY(!topWindows().contains(infoForm));
    }

};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
