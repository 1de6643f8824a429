#pragma once
// Helpers shared by the window tests.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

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
