/*
 * Drags a frameless window for the mouse events its owner passes in: on Wayland the press hands
 * the move to the compositor and nothing is tracked; elsewhere grabOffset_ holds the drag and Move
 * repositions the window.
 */
#include "toolkit/qt/WindowDrag.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orvex::toolkit::qt {
namespace {

bool CompositorPlacesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

bool WindowDrag::Press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) {
        return false;
    }
    if (CompositorPlacesWindows()) {
        QWindow* native = window_.windowHandle();
        // If the compositor refuses, the press is not a drag; grabOffset_ stays empty either way,
        // so Move and Release ignore later events.
        return native != nullptr && native->startSystemMove();
    }
    // With the pointer at (300, 200) and the window at (250, 180) the offset is (50, 20); a move
    // to (310, 205) then puts the window at (260, 185).
    grabOffset_ = event.globalPosition().toPoint() - window_.pos();
    return true;
}

bool WindowDrag::Move(const QMouseEvent& event) {
    if (!grabOffset_) {
        return false;
    }
    if (!event.buttons().testFlag(Qt::LeftButton)) {
        grabOffset_.reset();
        return false;
    }
    window_.move(event.globalPosition().toPoint() - *grabOffset_);
    return true;
}

bool WindowDrag::Release(const QMouseEvent& event) {
    if (!grabOffset_ || event.button() != Qt::LeftButton) {
        return false;
    }
    grabOffset_.reset();
    return true;
}

}  // namespace orvex::toolkit::qt
