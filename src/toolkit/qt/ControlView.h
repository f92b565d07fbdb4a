#pragma once

// ControlView: the widget of one control, kept in step with the model, and the path of the
// user's input on that widget back into the model.
//
// Model to widget: Show(change) reads the control and updates the widget (under a
// ProgramChange scope and a QSignalBlocker, so nothing is reported back); Place puts the widget
// at the rectangle of the model's layout pass. Widget to model: the kinds connect the widget's
// user-only signals (clicked, textEdited, activated, ...) and call UserInput through Forward;
// the base forwards focus, pointer and wheel events.
//
// The view is a child object of its widget. When the control leaves the tree, Detach cuts the
// link at once and leaves the widget (hidden) to the event loop to free: the user's action that
// removed the control may still be running inside one of the widget's signals.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>
#include <utility>

#include "toolkit/Control.h"
#include "toolkit/UserInput.h"

namespace orvex::toolkit::qt {

class WindowView;

class ControlView : public QObject {
public:
    // Makes the view a child of widget and watches the widget's events.
    ControlView(Control& control, QWidget& widget, WindowView& window);

    // The control shown, null once detached.
    [[nodiscard]] Control* GetControl() const { return control_; }
    [[nodiscard]] QWidget& Widget() const { return widget_; }

    void ShowAll();
    void Show(ControlChange change);
    // Places the widget at rect, relative to the widget of the parent control, and shows it
    // when the control is displayed.
    virtual void Place(const QRect& rect, bool displayed);
    void Detach();

protected:
    virtual void ShowText() {}
    virtual void ShowState() {}

    // Calls action(control) unless the view is detached or a program change is being shown.
    // True when the view is still attached afterwards (the action's handlers may have removed
    // the control, and this view with it: then touch no member).
    template <class Action>
    bool Forward(Action&& action) {
        if (!Accepting()) {
            return false;
        }
        const QPointer<ControlView> self(this);
        action(*control_);
        return self != nullptr && self->control_ != nullptr;
    }
    // The same for an action that changes the control's value: afterwards the widget shows the
    // model's answer, which may differ from what the widget did on its own.
    template <class Action>
    void ForwardChange(Action&& action) {
        if (Forward(std::forward<Action>(action))) {
            ShowProgramState();
        }
    }

    // What the control shows: its language text or its plain text.
    [[nodiscard]] const std::string& ShownText() const;
    [[nodiscard]] WindowView& Window() const { return *window_; }
    // Re-applies the style sheet after a dynamic property that it matches changed.
    void Repolish();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool Accepting() const;
    void ShowProgramState();
    void ShowAppearance();
    void ShowAccessibleTexts();
    void ShowTooltip();
    [[nodiscard]] QString HintText() const;
    void ShowPainting();
    void ForwardFocusIn(FocusMove move);
    void ForwardFocusOut();

    Control* control_;
    QWidget& widget_;
    WindowView* window_;
};

}  // namespace orvex::toolkit::qt
