#pragma once

// WindowView: the widgets of one model window - a top-level WindowWidget and a ControlView per
// control of its tree - and the window-wide part of keeping them in step with the model.
//
// Layout: the model's own layout pass decides every rectangle; the view places each control's
// widget at its rectangle relative to the parent control's (so a scrolled container clips its
// content like the model says). Changes come in bursts, so the view lays out once, when the
// event loop next runs (Flush does it at once).

#include <QPointer>
#include <QTimer>

#include <unordered_map>

#include "toolkit/FrontEnd.h"
#include "toolkit/qt/ControlView.h"
#include "toolkit/qt/WindowWidget.h"

namespace orvex::toolkit::qt {

class ProgramChange;

class WindowView {
public:
    // owner: the top-level widget of the window's owner, or null.
    WindowView(WindowImplBase& window, QWidget* owner, ProgramChange& programChange);
    // Cuts every link to the model (the window's controls are freed right after) and leaves
    // the widgets to the event loop to free.
    ~WindowView();
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    [[nodiscard]] WindowWidget& TopLevel() const { return *topLevel_; }
    [[nodiscard]] ControlView* ViewOf(const Control& control) const;
    // The control whose widget is widget or holds it, or null.
    [[nodiscard]] Control* ControlOfWidget(const QWidget* widget) const;
    [[nodiscard]] ProgramChange& Changes() const { return programChange_; }

    // From the front end.
    void AddControls(Control& control);
    void RemoveControls(Control& control);
    void ShowControl(Control& control, ControlChange change);
    void ShowWindow(WindowChange change);
    void BeginModal();
    void ScheduleLayout();
    // Runs a scheduled layout pass and the showing that waits for it now.
    void Flush();

    // From the control views: the user's pointer and focus.
    void PointerMoved(const QPoint& globalPosition);
    void ForwardFocusRemoved();

private:
    void AddView(Control& control, QWidget& parent);
    void Layout();
    void ShowVisibility();

    WindowImplBase& window_;
    ProgramChange& programChange_;
    QPointer<WindowWidget> topLevel_;
    std::unordered_map<const Control*, ControlView*> views_;
    std::unordered_map<const QWidget*, ControlView*> viewsByWidget_;
    QTimer layoutTimer_;
};

}  // namespace orvex::toolkit::qt
