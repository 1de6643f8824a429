#pragma once
// Small builders for the designed forms: pictures, panels, labels and flat
// speed buttons, each named as designed so that FindComponent finds it.

#include <QIcon>
#include <QPixmap>
#include <QString>

#include "uToolkit.h"

class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

// The character a key event types, as the designed key handlers see it:
// 13 for Enter, 27 for Esc, the ASCII character, or 0.
char KeyChar(const QKeyEvent& event);

// A picture of ui/pictures/<name>.svg as rendered at `size` when the program
// was built (ui/CMakeLists.txt lists the sizes); null for a size not listed.
QPixmap Picture(const QString& name, QSize size);
// The application icon at the sizes of data/icons, for a desktop whose icon
// theme does not have it.
QIcon ApplicationIcon();
// A 16 x 16 button glyph: "tick" or "cross".
QIcon Glyph(const QString& name);

// The designed form colour (grey 176) and the dialogs' side panel (grey 144).
inline constexpr TColor FormColor = 11579568;
inline constexpr TColor SidePanelColor = 9474192;

// A panel without bevel; `color` 0xFFFFFFFF keeps the parent's colour.
QWidget* MakePanel(QWidget* parent, const QString& name, TColor color = 0xFFFFFFFFu);

// A transparent label that shows `text` as plain text.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font);

// A flat speed button with text beside its glyph; "&" marks the accelerator.
// The hint is shown, and the caption read aloud, without "&" and padding.
QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption,
                             const QIcon& glyph, const QRect& geometry, const QString& hint = {});
// A new caption for a speed button, read aloud as it shows.
void SetCaption(QToolButton* button, const QString& caption);
