#pragma once

// The program's look as the code draws it: the colours of each colour scheme, which the style
// sheet res/style/orvex.qss names as @name (ColourNamed), and the marks a style sheet cannot draw.

#include <QColor>
#include <QRectF>
#include <QStyle>

#include <optional>
#include <string_view>

#include "toolkit/ColourScheme.h"

class QPainter;

namespace orvex::toolkit::qt::look {

struct Colours {
    QColor background;      // behind everything: the window
    QColor surface;         // cards, popups, menus
    QColor raised;          // buttons and combos on a surface
    QColor raisedHover;     // a raised control under the pointer
    QColor rowHover;        // a list row under the pointer
    QColor field;           // text fields and lists, sunk into a surface
    QColor cardLine;        // the edge of a card or list
    QColor line;            // the edge of a control, a slider's groove
    QColor strongLine;      // the edge of a control under the pointer, the scroll bar
    QColor disabledLine;    // the edge of a disabled control
    QColor selection;       // the selected row of a list
    QColor text;            // ordinary text
    QColor brightText;      // headings, and text under the pointer
    QColor noticeText;      // a message standing in for missing content
    QColor iconText;        // the symbol of an icon button
    QColor muted;           // captions, units, a closed section's chevron
    QColor disabled;        // disabled text and marks
    QColor primaryDisabled; // a disabled main button
    QColor primaryDisabledText;
    QColor accent;          // the main action, the selection, values
    QColor accentHover;
    QColor accentPressed;
    QColor onAccent;        // text and marks on the accent colour
    QColor danger;          // destructive actions and failures
    QColor dangerText;
    QColor onDanger;        // text on the danger colour
    QColor handle;          // a slider's handle
};

[[nodiscard]] const Colours& ColoursOf(ColourScheme scheme);

// The colour the style sheet calls @name ("accentHover"), or nothing for a name no colour has.
[[nodiscard]] std::optional<QColor> ColourNamed(const Colours& colours, std::string_view name);

// The relative luminance contrast of two colours, from 1 (the same) to 21 (black on white), as
// readability guidelines measure it.
[[nodiscard]] double ContrastRatio(const QColor& first, const QColor& second);

enum class Pointing { Right, Down };

// A chevron of the size of rect's shorter side, centred in it.
void DrawChevron(QPainter& painter, const QRectF& rect, Pointing pointing, const QColor& color);
// A check box's mark: a rounded box, filled with the accent colour and ticked while checked.
void DrawCheckMark(QPainter& painter, const QRectF& rect, QStyle::State state, const Colours& colours);

}  // namespace orvex::toolkit::qt::look
