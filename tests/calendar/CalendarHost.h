#pragma once
// The editing window's stand-in for the year calendar's host: a 1185 x 529
// panel in its calendar colour, with the window's Arial 11-pixel font.

#include <QFrame>

#include "uToolkit.h"

inline QFrame* MakeCalendarHost(QWidget* window)
{
    window->resize(1185, 529);
    auto* host = new QFrame(window);
    host->setGeometry(0, 0, 1185, 529);
    SetBackground(host, 15782080);
    host->setFont(ArialFont(11));
    return host;
}
