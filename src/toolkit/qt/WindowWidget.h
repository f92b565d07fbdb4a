#pragma once

// WindowWidget: the top-level widget of a model window. It forwards what the user does to the
// window as a whole: closing it (the window manager's close), dragging it (by a part of the
// window that takes no click of its own, as frameless windows need: WindowDrag), minimising or
// restoring it with the desktop, the pointer leaving it, every key and mouse button that
// reaches it (watched on its native window, which sees each press once, before any widget), and
// Return and Escape that no control took (a dialog's OK and cancel).

#include <QWidget>

#include "toolkit/qt/WindowDrag.h"

class QKeyEvent;
class QWindow;
class QMouseEvent;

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
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool Accepting() const;
    // True when the window's input observer took the key.
    bool ForwardKey(const QKeyEvent& event);
    void ForwardMouseButton(const QMouseEvent& event);

    WindowImplBase* window_;
    const ProgramChange& programChange_;
    QWindow* watchedWindow_ = nullptr;
    WindowDrag drag_{*this};
};

}  // namespace orvex::toolkit::qt
