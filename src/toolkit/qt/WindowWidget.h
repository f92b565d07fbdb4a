#pragma once

// WindowWidget: the top-level widget of a model window. It forwards what the user does to the
// window as a whole: closing it (the window manager's close), dragging it (a press on a part
// of the window that takes no click of its own starts a system move, as frameless windows
// need), minimising or restoring it with the desktop, and the pointer leaving it.

#include <QWidget>

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::toolkit::qt {

class ProgramChange;

class WindowWidget final : public QWidget {
public:
    WindowWidget(WindowImplBase& window, const ProgramChange& programChange, QWidget* owner, Qt::WindowFlags flags);

    // The model window is gone: input is no longer forwarded.
    void Detach() { window_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] bool Accepting() const;

    WindowImplBase* window_;
    const ProgramChange& programChange_;
};

}  // namespace orvex::toolkit::qt
