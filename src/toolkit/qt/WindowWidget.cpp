#include "toolkit/qt/WindowWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QWindow>

#include <optional>

#include "platform/linux/KeyPositions.h"

#include "toolkit/UserInput.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/ProgramChange.h"

namespace orvex::toolkit::qt {
namespace {

std::optional<MouseButton> ModelButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    case Qt::BackButton:
        return MouseButton::Back;
    case Qt::ForwardButton:
        return MouseButton::Forward;
    default:
        return std::nullopt;
    }
}

// Whether a keypad key typed its digit or decimal point rather than its navigation key: Qt
// marks every keypad key, and names it by what it typed (keypad 1 is Key_1 with Num Lock on,
// Key_End with it off or with Shift held).
bool TypedKeypadDigit(const QKeyEvent& event) {
    if (!event.modifiers().testFlag(Qt::KeypadModifier)) {
        return false;
    }
    const int key = event.key();
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period || key == Qt::Key_Comma;
}

// Return, or Enter of the keypad, and Escape, with no modifier held.
bool IsReturn(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsEscape(const QKeyEvent& event) { return event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier; }

}  // namespace

WindowWidget::WindowWidget(WindowImplBase& window, const ProgramChange& programChange, QWidget* owner,
                           Qt::WindowFlags flags)
    : QWidget(owner, flags), window_(&window), programChange_(programChange) {
    setProperty("orvexKind", QStringLiteral("Window"));
    setAttribute(Qt::WA_StyledBackground);
    // The window holds the keyboard focus itself when no control has it: at first (instead of
    // Qt's first control in the tab chain) and after a press on a part that takes no focus, so
    // that such a press takes the focus from an edit, as on any desktop.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
}

bool WindowWidget::Accepting() const { return window_ != nullptr && !programChange_.Active(); }

// The model decides whether and when the window ends; its end hides and frees this widget.
void WindowWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (Accepting()) {
        UserInput::CloseWindow(*window_);
    }
}

void WindowWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (Accepting() && isVisible()) {
        const QPoint position = pos();
        if (position.x() != window_->WindowRect().left || position.y() != window_->WindowRect().top) {
            UserInput::MoveWindow(*window_, {position.x(), position.y()});
        }
    }
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && Accepting() && isMinimized() != window_->IsMinimized()) {
        UserInput::MinimizeWindow(*window_, isMinimized());
    }
}

// The presses that reach the window itself fell on parts that take no click of their own. What
// the drag does not take is ignored, as QWidget does for a window that is no popup.
void WindowWidget::mousePressEvent(QMouseEvent* event) { event->setAccepted(Accepting() && drag_.Press(*event)); }

void WindowWidget::mouseMoveEvent(QMouseEvent* event) { event->setAccepted(Accepting() && drag_.Move(*event)); }

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) { event->setAccepted(Accepting() && drag_.Release(*event)); }

void WindowWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (Accepting()) {
        UserInput::LeavePointer(*window_);
    }
}

// The keys the focused control left to the window (or the window had itself).
void WindowWidget::keyPressEvent(QKeyEvent* event) {
    bool taken = false;
    if (Accepting() && IsReturn(*event)) {
        taken = UserInput::PressReturnKey(*window_);
    } else if (Accepting() && IsEscape(*event)) {
        taken = UserInput::PressEscapeKey(*window_);
    }
    if (!taken) {
        QWidget::keyPressEvent(event);
    }
}

// The native window exists once the widget is shown.
void WindowWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWindow* native = windowHandle(); native != nullptr && native != watchedWindow_) {
        native->installEventFilter(this);
        watchedWindow_ = native;
    }
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watchedWindow_ || !Accepting()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return ForwardKey(*static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // the second press of a double click
    case QEvent::MouseButtonRelease:
        ForwardMouseButton(*static_cast<QMouseEvent*>(event));
        return false;
    default:
        return false;
    }
}

// Keys are named by their position; Qt gives the display server's key number, which on X11 and
// Wayland is the xkb keycode.
bool WindowWidget::ForwardKey(const QKeyEvent& event) {
    const std::uint32_t scanCode = platform::ScanCodeOfXkbKeycode(event.nativeScanCode());
    return scanCode != 0 && UserInput::KeyEvent(*window_, {scanCode, event.type() == QEvent::KeyRelease,
                                                           event.isAutoRepeat(), TypedKeypadDigit(event)});
}

void WindowWidget::ForwardMouseButton(const QMouseEvent& event) {
    if (const std::optional<MouseButton> button = ModelButton(event.button())) {
        UserInput::MouseButtonEvent(*window_, {*button, event.type() == QEvent::MouseButtonRelease});
    }
}

}  // namespace orvex::toolkit::qt
