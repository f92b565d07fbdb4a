#include "toolkit/qt/WindowWidget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QWindow>

#include "toolkit/UserInput.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/ProgramChange.h"

namespace orvex::toolkit::qt {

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

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    if (!Accepting() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
    }
    event->accept();
}

void WindowWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (Accepting()) {
        UserInput::LeavePointer(*window_);
    }
}

}  // namespace orvex::toolkit::qt
