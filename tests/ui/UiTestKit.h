#pragma once
// Helpers shared by the window tests.

#include <QApplication>
#include <QTest>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <functional>
#include <string>

// How long a window test waits for a condition (a window shown, a run
// ended): generous, for a machine busy with other builds; a passing test
// never waits it out.
inline constexpr int WaitDeadline = 60000;

// Whether this process has a file mapped whose path holds `part`
// ("/libical.so.", or a whole path).
inline bool Mapped(const std::string& part)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Acts on `window` from inside its modal loop: polls until the window is shown
// (pending events may be processed before the loop starts), then runs `act`.
inline void WhenShown(QWidget* window, std::function<void()> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, window, act = std::move(act)] {
        if (!window->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(5);
}

// Counts the events of one type that reach `watched` while it lives.
class TEventCounter : public QObject {
public:
    TEventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_) ++Count;
        return false;
    }

private:
    QEvent::Type type_;
};

// Types `text` into `widget` one character at a time, as a keyboard would
// (QTest::keyClicks takes ASCII only).
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

#include "uApplication.h"
#include "uChoiceForm.h"
#include "uEditSingleCalendar.h"
#include "uInfoForm.h"
#include "uPromptForm.h"
#include "uQuestionForm.h"

// Queued answers for the modal dialogs of one run, in the order they appear.
// Every dialog is logged as "caption|message" (or its title alone).
class TDialogScript {
public:
    QStringList Log;

    // Types `text` into the password dialog and confirms it with Enter.
    void Password(const QString& text)
    {
        Then([this, text](QDialog& form) {
            Log << form.windowTitle() + '|' + promptForm->napis1->text();
            TypeText(promptForm->wynik, text);
            QTest::keyClick(promptForm->wynik, Qt::Key_Return);
        });
    }
    // Closes the next dialog as it comes (a message, a refused question, a cancelled Ask).
    void Close()
    {
        Then([this](QDialog& form) {
            Log << Describe(form);
            form.close();
        });
    }
    // Answers the next question yes or no, logging its caption and keeping
    // "caption|question" in `asked`.
    void Answer(bool yes, QString& asked)
    {
        Then([this, yes, &asked](QDialog& form) {
            asked = form.windowTitle() + '|' + questionForm->napis1->text();
            Log << form.windowTitle();
            (yes ? questionForm->SpeedButton1 : questionForm->SpeedButton2)->click();
        });
    }
    // Acts on the next dialog.
    void Then(std::function<void(QDialog&)> act) { Application.ModalAnswers.push_back(std::move(act)); }
    // Acts on the editing window when it is shown.
    void Editor(std::function<void(TfEditSingleCalendar&)> act)
    {
        Then([this, act = std::move(act)](QDialog& form) {
            Log << form.windowTitle();
            act(static_cast<TfEditSingleCalendar&>(form));
        });
    }
    // Any dialog after the answered ones is logged as unexpected and closed.
    void NoMore()
    {
        Then([this](QDialog& form) {
            Log << QStringLiteral("unexpected: ") + Describe(form);
            form.close();
            NoMore();
        });
    }

    static QString Describe(QDialog& form)
    {
        if (&form == infoForm) return form.windowTitle() + '|' + infoForm->napis1->text();
        if (&form == promptForm) return form.windowTitle() + '|' + promptForm->napis1->text();
        return form.windowTitle();
    }
};

// The answers of the editing window's question before it closes with unsaved changes.
enum class TClosingAnswer { Save = 0, Back = 1, Discard = 2 };

// Answers that question next, ahead of any other queued answer; the question
// is logged into `log` when one is given.
inline void AnswerClosingQuestion(TClosingAnswer answer, QStringList* log = nullptr)
{
    Application.ModalAnswers.push_front([answer, log](QDialog& form) {
        if (log) *log << form.windowTitle() + '|' + choiceForm->napis1->text();
        QToolButton* buttons[] = {choiceForm->SpeedButton1, choiceForm->SpeedButton2, choiceForm->SpeedButton3};
        if (&form == choiceForm) buttons[int(answer)]->click();
    });
}

// The cell of `day` in `month` of the editing window's calendar; false for none.
inline bool DayCell(int month, int day, int& column, int& row)
{
    const TCalendarSelector& selector = *fEditSingleCalendar->YearCalendar->Months[month];
    for (column = 0; column <= 6; ++column)
        for (row = 1; row <= 6; ++row)
            if (selector.Cells[column][row].Day == day) return true;
    return false;
}

// The day control of `kind` ('c' its box, 'l' its label) of `day` in `month`
// of the editing window's calendar, or nullptr.
inline QWidget* DayControl(int month, int day, char16_t kind)
{
    const TCalendarSelector& selector = *fEditSingleCalendar->YearCalendar->Months[month];
    int column = 0, row = 0;
    if (!DayCell(month, day, column, row)) return nullptr;
    return qobject_cast<QWidget*>(FindComponent(selector.HostPanel, selector.DayControlName(kind, column, row)));
}

inline QCheckBox* DayBox(int month, int day)
{
    return qobject_cast<QCheckBox*>(DayControl(month, day, u'c'));
}

inline QWidget* DayLabel(int month, int day)
{
    return DayControl(month, day, u'l');
}
