#pragma once

// WindowView: the widgets of one model window - a top-level WindowWidget and a ControlView per
// control of its tree - and the window-wide part of keeping them in step with the model.
//
// Layout: the model's own layout pass decides every rectangle; the view places each control's
// widget at its rectangle relative to the parent control's (so a scrolled container clips its
// content like the model says). Changes come in bursts, so the view lays out once, when the
// event loop next runs (Flush does it at once).
//
// Widgets are made lazily: a control gets its widget at the first layout pass that displays it,
// so pages, sections and list rows nobody has seen cost neither the widget nor Qt's polishing
// against the style sheet. Once the window shows, a pass makes new widgets for a few
// milliseconds at most and lets the event loop run before the next; the widgets it made stay
// hidden until the last one is made, so a page coming into sight never shows half built. Qt's
// Tab order is the order of making; a pass that made the widget of a focusable control puts the
// focusable widgets back in the order of the tree, which is the order the eye reads them in.
// The focus the program gives a control goes to its widget once that is made.

#include <QPointer>
#include <QTimer>

#include <unordered_map>
#include <unordered_set>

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
    // The view of control, null until the control is first displayed.
    [[nodiscard]] ControlView* ViewOf(const Control& control) const;
    // The control whose widget is widget or holds it, or null.
    [[nodiscard]] Control* ControlOfWidget(const QWidget* widget) const;
    [[nodiscard]] ProgramChange& Changes() const { return programChange_; }

    // From the front end. A control's widget is made at the first layout pass that displays it.
    void AddControls(Control& control);
    void RemoveControls(Control& control);
    void ShowControl(Control& control, ControlChange change);
    void ShowWindow(WindowChange change);
    // The pictures of the controls again, in their variants of the colour scheme now in use.
    void ShowPictures();
    void BeginModal();
    void ScheduleLayout();
    // Runs a scheduled layout pass and the showing that waits for it now.
    void Flush();

    // From the control views: the user's pointer and focus.
    void PointerMoved(const QPoint& globalPosition);
    void ForwardFocusRemoved();

private:
    enum class LayoutBudget { Whole, Limited };
    enum class LayoutOutcome { Finished, Unfinished };

    ControlView& AddView(Control& control, QWidget& parent);
    void StackInPlace(const Control& control, QWidget& widget) const;
    void RunScheduledLayout();
    // Places every widget; makes the widgets of newly displayed controls, all of them or (Limited)
    // as many as the budget allows, keeping those hidden until the last is made.
    LayoutOutcome Layout(LayoutBudget budget);
    void ShowVisibility();
    // The widget of the focused control takes the keyboard focus, or the window itself when no
    // control has it; a control without a widget yet takes it after the pass that makes one.
    void ShowFocus();
    // Qt's Tab order: the focusable widgets in the order of their controls in the tree.
    void OrderTabChain();

    WindowImplBase& window_;
    ProgramChange& programChange_;
    QPointer<WindowWidget> topLevel_;
    std::unordered_map<const Control*, ControlView*> views_;
    std::unordered_map<const QWidget*, ControlView*> viewsByWidget_;
    // Controls whose widgets were made by an unfinished run of limited passes, not yet shown.
    std::unordered_set<const Control*> unrevealed_;
    QTimer layoutTimer_;
    bool focusPending_ = false;
    bool tabChainStale_ = false;
};

}  // namespace orvex::toolkit::qt
