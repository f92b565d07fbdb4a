#pragma once

// WindowDrag: the user drags a frameless window by a part of it that takes no click of its own.
//
// Where a program places its own windows (X11), the window follows the pointer itself, and only
// while the left button that pressed is down: the drag ends with that button's release, or with
// the first pointer event that shows the button up (its release went elsewhere). A click however
// short so never leaves the window moving. Handing the drag to the window manager instead would
// let its move begin after the release had already happened; the manager would then move the
// window with the pointer until the next click, and swallow that click.
//
// Where only the compositor places windows (Wayland), the press asks it to move the window; it
// moves it only while that press's button is down.

#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace orvex::toolkit::qt {

class WindowDrag {
public:
    explicit WindowDrag(QWidget& window) : window_(window) {}

    // Each true when the event belonged to a drag: a left-button press starts one, the pointer
    // moving with that button down moves the window, its release ends the drag.
    bool Press(const QMouseEvent& event);
    bool Move(const QMouseEvent& event);
    bool Release(const QMouseEvent& event);

private:
    QWidget& window_;
    // While a drag lasts: where the pointer was at the press, relative to the window's corner.
    std::optional<QPoint> grabOffset_;
};

}  // namespace orvex::toolkit::qt
