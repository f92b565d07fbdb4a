/*
 * Runs a window's lifetime. Create loads the control tree from the skin file, attaches it,
 * registers the window with the toolkit and announces it to the front end. Close posts a close
 * message, which the Bridge turns into Destroy unless HandleCustomMessage handles it. Teardown
 * undoes creation and frees the tree, waiting until no notification handler is still running. The
 * Bridge receives loop messages, timers and control notifications, and passes control changes to
 * the front end once the window is announced. Hover and focus markers and control timers are
 * dropped when their control leaves the tree.
 */
#include "toolkit/WindowImplBase.h"

#include <algorithm>
#include <utility>

#include "platform/Trace.h"
#include "toolkit/Controls.h"
#include "toolkit/Toolkit.h"

namespace orvex::toolkit {
namespace {

// Control timers share the window's timer ids with the window timers; they take the upper half.
constexpr platform::TimerId kFirstControlTimer = 0x8000'0000U;

// True for a combo with at least one resource-text item; such a combo has to be reported after a
// language change even when its own text is no resource text.
bool HasResourceTextItems(const Control& control) {
    const auto* combo = dynamic_cast<const Combo*>(&control);
    if (combo == nullptr) {
        return false;
    }
    for (int index = 0; index < combo->ItemCount(); ++index) {
        if (combo->Item(index).resourceText) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The window as the event loop and its controls see it.
class WindowImplBase::Bridge final : public platform::MessageSink, public ControlHost {
public:
    explicit Bridge(WindowImplBase& window) : window_(window) {}

    void OnMessage(const platform::Message& message) override {
        // The flag is cleared before the handler runs, so Close can post again if the handler
        // keeps the window open.
        if (message.id == kCloseMessage) {
            window_.closeRequested_ = false;
        }
        bool handled = false;
        window_.HandleCustomMessage(message, handled);
        if (!handled && message.id == kCloseMessage) {
            window_.Destroy();  // may delete the window, and this bridge with it
        }
    }

    void OnTimer(platform::TimerId id) override { window_.DeliverTimer(id); }

    void OnNotification(const Notification& notification) override {
        // Counts nested dispatches, so a tree retired during a handler is freed only after the
        // outermost handler returns.
        ++dispatchDepth_;
        window_.Notify(notification);
        if (--dispatchDepth_ == 0) {
            retiredTree_.reset();
        }
    }

    void OnControlChanged(Control& control, ControlChange change) override {
        // Before WindowCreated and after WindowDestroyed, control changes are not forwarded.
        if (window_.announced_) {
            window_.GetToolkit().GetFrontEnd().ControlChanged(window_, control, change);
        }
    }

    void OnControlAdded(Control& control) override {
        if (window_.announced_) {
            window_.GetToolkit().GetFrontEnd().ControlAdded(window_, control);
        }
    }

    void OnControlRemoving(Control& control) override {
        // Markers and timers are dropped even for an unannounced window, so none is left pointing
        // at a removed control.
        window_.ForgetControl(control);
        if (window_.announced_) {
            window_.GetToolkit().GetFrontEnd().ControlRemoving(window_, control);
        }
    }

    void OnLayoutInvalidated() override { window_.InvalidateLayout(); }
    void EnsureLayout() override { window_.UpdateLayout(); }
    [[nodiscard]] const ResourceManager& Resources() const override { return window_.GetToolkit().GetResources(); }
    [[nodiscard]] WindowImplBase& Window() override { return window_; }

    // Frees the controls of an ended window, later when one of its handlers is still running
    // (a handler that ran a nested loop in which the window ended).
    void Retire(std::unique_ptr<VerticalLayout> tree) {
        // With no handler running, the tree is freed when the parameter goes out of scope at the
        // end of this call. Otherwise it is kept here and replaces any tree held before.
        if (dispatchDepth_ > 0) {
            retiredTree_ = std::move(tree);
        }
    }

private:
    WindowImplBase& window_;
    int dispatchDepth_ = 0;
    std::unique_ptr<VerticalLayout> retiredTree_;
};

// The root starts as an empty layout, so root_ is never null, even before Create.
WindowImplBase::WindowImplBase()
    : bridge_(std::make_unique<Bridge>(*this)), root_(std::make_unique<VerticalLayout>()),
      nextControlTimer_(kFirstControlTimer) {}

// Only Teardown runs here, so a window ended by its destructor gets no destroy message and no
// OnFinalMessage.
WindowImplBase::~WindowImplBase() {
    if (open_) {
        Teardown();
    }
}

bool WindowImplBase::Create(Toolkit& toolkit, WindowImplBase* owner, const Rect& rect, WindowStyle style) {
    // Fails without changing anything when the window is already open or the given owner is
    // closed.
    if (open_ || (owner != nullptr && !owner->open_)) {
        return false;
    }
    toolkit_ = &toolkit;
    owner_ = owner;
    if (owner_ != nullptr) {
        // The owner's list is what EndOwnedWindows walks when the owner ends.
        owner_->owned_.push_back(this);
    }
    style_ = style;
    rect_ = rect;
    result_ = 0;
    handle_ = toolkit.GetLoop().CreateWindow(*bridge_);

    std::string error;
    std::optional<WindowSkin> skin = toolkit.GetResources().LoadWindowSkin(GetSkinFile(), error);
    if (skin) {
        root_ = std::move(skin->root);
        // A skin size above zero replaces the requested size and keeps the top-left corner, e.g.
        // rect (10,10)-(110,60) with skin width 300 gets right 310. Zero keeps the requested edge.
        rect_.right = skin->size.width > 0 ? rect_.left + skin->size.width : rect_.right;
        rect_.bottom = skin->size.height > 0 ? rect_.top + skin->size.height : rect_.bottom;
    } else {
        // Without a skin, the window still opens with the empty root and no default or cancel
        // button, and Create returns false.
        platform::Trace(std::string(GetWindowClassName()) + ": " + error);
    }
    defaultButton_ = skin ? std::move(skin->defaultButton) : std::string();
    cancelButton_ = skin ? std::move(skin->cancelButton) : std::string();
    // The tree is attached before WindowCreated, and announced_ is set only after it, so changes
    // made during attachment are not reported one by one.
    root_->AttachTree(bridge_.get());
    open_ = true;
    layoutDirty_ = true;
    toolkit.Register(*this);
    toolkit.GetFrontEnd().WindowCreated(*this);
    announced_ = true;
    InitWindow();
    // Placement runs after InitWindow, so it works on rect_ as InitWindow left it.
    if (const Rect placed = KeptInWorkArea(rect_); placed != rect_) {
        MoveWindow(placed);
    }
    Show();
    return skin.has_value();
}

bool WindowImplBase::Create(WindowImplBase& owner, const Rect& rect, WindowStyle style) {
    // The window uses the owner's toolkit; a closed owner makes this false without touching
    // anything.
    return owner.open_ && Create(*owner.toolkit_, &owner, rect, style);
}

void WindowImplBase::Close(int result) {
    // A second Close before the message arrives is ignored, so the first result stays.
    if (!open_ || closeRequested_) {
        return;
    }
    result_ = result;
    closeRequested_ = true;
    // The close is asynchronous: the window ends only when the loop delivers the message to the
    // Bridge.
    handle_->PostMessage(kCloseMessage);
}

int WindowImplBase::ShowModal() {
    if (!open_) {
        return result_;
    }
    // Such a window would be deleted inside RunUntil while this call still reads modal_ and
    // result_, so it is refused.
    if (deleteOnFinalMessage_) {
        platform::Trace(std::string(GetWindowClassName()) + ": a window that deletes itself cannot run modally");
        return result_;
    }
    Show();
    modal_ = true;
    GetToolkit().GetFrontEnd().ModalStarted(*this);
    // ModalStarted may already have ended the window; in that case no loop is run.
    if (open_) {
        // The nested loop returns once Teardown clears open_; result_ then holds the value given
        // to Close.
        GetToolkit().GetLoop().RunUntil([this] { return !open_; });
    }
    modal_ = false;
    return result_;
}

void WindowImplBase::Show() { ChangeState(visible_, true, WindowChange::Visibility); }

void WindowImplBase::Hide() { ChangeState(visible_, false, WindowChange::Visibility); }

void WindowImplBase::Minimize() { ChangeState(minimized_, true, WindowChange::Minimized); }

void WindowImplBase::Restore() { ChangeState(minimized_, false, WindowChange::Minimized); }

void WindowImplBase::ChangeState(bool& state, bool value, WindowChange change) {
    if (open_ && state != value) {
        // OnSightChanged is called only when IsInSight differs from its value before the change,
        // not on every state change.
        const bool wasInSight = IsInSight();
        state = value;
        Changed(change);
        if (IsInSight() != wasInSight) {
            OnSightChanged();
        }
    }
}

void WindowImplBase::BringToFront() {
    if (open_) {
        Changed(WindowChange::Foreground);
    }
}

void WindowImplBase::ClearFocus() {
    if (focused_ != nullptr) {
        focused_ = nullptr;
        Changed(WindowChange::Focus);
    }
}

void WindowImplBase::SetFocus(Control& control) {
    // Only a focusable control whose host is this bridge can take the focus. No notification is
    // raised and the hover stays, unlike with UserInput::Focus.
    if (focused_ != &control && control.IsFocusable() && control.Host() == bridge_.get()) {
        focused_ = &control;
        Changed(WindowChange::Focus);
    }
}

// The button is looked up by name on each call, so the answer follows the tree as it is now; a
// missing name or a non-Button gives null.
Button* WindowImplBase::DefaultButton() { return defaultButton_.empty() ? nullptr : FindControl<Button>(defaultButton_); }

Button* WindowImplBase::CancelButton() { return cancelButton_.empty() ? nullptr : FindControl<Button>(cancelButton_); }

void WindowImplBase::SetTitle(std::string title) {
    title_ = std::move(title);
    Changed(WindowChange::Title);
}

// The key is resolved in the language current at the time of the call.
void WindowImplBase::SetTitleKey(std::string_view key) { SetTitle(GetToolkit().GetResources().Text(key)); }

void WindowImplBase::SetIcon(std::string icon) {
    icon_ = std::move(icon);
    Changed(WindowChange::Icon);
}

void WindowImplBase::MoveWindow(const Rect& rect) {
    // Only a change of size dirties the layout; a pure move keeps the arrangement.
    if (rect.GetSize() != rect_.GetSize()) {
        InvalidateLayout();
    }
    rect_ = rect;
    Changed(WindowChange::Geometry);
}

void WindowImplBase::CenterWindow() {
    // The window is centred on the owner only when the owner is visible and not minimised,
    // otherwise on the work area. E.g. a 200x100 window over owner (0,0)-(600,400) lands at
    // (200,150).
    const bool overOwner = owner_ != nullptr && owner_->visible_ && !owner_->minimized_;
    const Rect area = overOwner ? owner_->rect_ : GetToolkit().GetFrontEnd().DesktopWorkArea();
    const Size size = rect_.GetSize();
    MoveWindow(KeptInWorkArea(Rect::At({area.left + (area.Width() - size.width) / 2,
                                        area.top + (area.Height() - size.height) / 2},
                                       size)));
}

Rect WindowImplBase::KeptInWorkArea(const Rect& rect) const {
    return KeptInside(rect, GetToolkit().GetFrontEnd().DesktopWorkArea());
}

Toolkit& WindowImplBase::GetToolkit() const { return *toolkit_; }

void WindowImplBase::UpdateLayout() {
    if (layoutDirty_) {
        // The flag is cleared before Arrange, so a layout request made during arranging finds
        // nothing to do. The root gets the client size minus its padding.
        layoutDirty_ = false;
        root_->Arrange(Rect::At({}, rect_.GetSize()).Deflated(root_->Padding()));
    }
}

void WindowImplBase::InvalidateLayout() {
    // The front end is told once for each dirty period, however many invalidations come.
    if (!layoutDirty_) {
        layoutDirty_ = true;
        if (announced_) {
            GetToolkit().GetFrontEnd().LayoutInvalidated(*this);
        }
    }
}

void WindowImplBase::AddVirtualWindow(std::string name, NotificationHandler& handler) {
    // Registering a name again keeps the last handler. Only a pointer is stored, so the handler
    // must live until it is removed or the window ends.
    virtualWindows_.insert_or_assign(std::move(name), &handler);
}

void WindowImplBase::RemoveVirtualWindow(std::string_view name) {
    if (const auto found = virtualWindows_.find(name); found != virtualWindows_.end()) {
        virtualWindows_.erase(found);
    }
}

void WindowImplBase::SetTimer(platform::TimerId id, std::chrono::milliseconds interval) {
    // Before Create and after Teardown there is no handle, and the call does nothing.
    if (handle_) {
        handle_->SetTimer(id, interval);
    }
}

void WindowImplBase::KillTimer(platform::TimerId id) {
    if (handle_) {
        handle_->KillTimer(id);
    }
}

void WindowImplBase::SetControlTimer(Control& control, platform::TimerId id, std::chrono::milliseconds interval) {
    if (!handle_) {
        return;
    }
    // Each entry is keyed by the control and the control's own id. Setting the same pair again
    // sets the timer again under the platform id it already has.
    auto timer = std::find_if(controlTimers_.begin(), controlTimers_.end(),
                              [&](const ControlTimer& candidate) { return candidate.control == &control && candidate.id == id; });
    if (timer == controlTimers_.end()) {
        // A new pair takes the next id from a counter that Teardown does not reset.
        timer = controlTimers_.insert(controlTimers_.end(), ControlTimer{&control, id, nextControlTimer_++});
    }
    handle_->SetTimer(timer->platformId, interval);
}

void WindowImplBase::KillControlTimer(Control& control, platform::TimerId id) {
    std::erase_if(controlTimers_, [&](const ControlTimer& timer) {
        const bool matches = timer.control == &control && timer.id == id;
        if (matches && handle_) {
            handle_->KillTimer(timer.platformId);
        }
        return matches;
    });
}

void WindowImplBase::DeliverTimer(platform::TimerId platformId) {
    // Ids below the control range belong to the window's own timers. A control timer is raised to
    // its control with the control's id in wParam; an id with no entry left is dropped.
    if (platformId < kFirstControlTimer) {
        OnTimer(platformId);
        return;
    }
    const auto timer = std::find_if(controlTimers_.begin(), controlTimers_.end(),
                                    [&](const ControlTimer& candidate) { return candidate.platformId == platformId; });
    if (timer != controlTimers_.end()) {
        timer->control->Raise(notify::kTimer, timer->id);
    }
}

void WindowImplBase::ForgetControl(Control& control) {
    // The walk covers the whole subtree, since removing a container removes every control inside
    // it.
    control.ForEachInTree([this](Control& leaving) {
        focused_ = focused_ == &leaving ? nullptr : focused_;
        hovered_ = hovered_ == &leaving ? nullptr : hovered_;
        std::erase_if(controlTimers_, [&](const ControlTimer& timer) {
            const bool matches = timer.control == &leaving;
            if (matches && handle_) {
                handle_->KillTimer(timer.platformId);
            }
            return matches;
        });
    });
}

void WindowImplBase::Notify(const Notification& notification) {
    // A notification naming a registered virtual window goes only to that handler; an unknown name
    // falls through to the window's own handling.
    if (!notification.virtualWindow.empty()) {
        if (const auto handler = virtualWindows_.find(notification.virtualWindow); handler != virtualWindows_.end()) {
            handler->second->HandleNotification(notification);
            return;
        }
    }
    // Only clicks reach the window's own handler here.
    if (notification.type == notify::kClick) {
        OnClick(notification);
    }
}

void WindowImplBase::RefreshResourceTexts() {
    root_->ForEachInTree([this](Control& control) {
        // Reports every control whose text, item texts, accessible name or hint comes from a
        // resource key.
        if (control.IsResourceText() || HasResourceTextItems(control) || !control.AccessibleNameKey().empty() ||
            !control.HintKey().empty()) {
            GetToolkit().GetFrontEnd().ControlChanged(*this, control, ControlChange::Text);
        }
    });
}

void WindowImplBase::Changed(WindowChange change) {
    if (announced_) {
        GetToolkit().GetFrontEnd().WindowChanged(*this, change);
    }
}

void WindowImplBase::EndOwnedWindows() {
    // Each Destroy reaches Teardown, which takes the window out of this list, so the loop works
    // from the newest owned window back.
    while (!owned_.empty()) {
        owned_.back()->Destroy();
    }
}

void WindowImplBase::Destroy() {
    if (!open_) {
        return;
    }
    // Owned windows end before this window's destroy message, so none outlives its owner.
    EndOwnedWindows();
    bool handled = false;
    // handled is not read; the destroy message only tells the subclass that the window is ending.
    HandleCustomMessage(platform::Message{kDestroyMessage, 0, 0}, handled);
    Teardown();
    OnFinalMessage();
    // Deletion comes last, because the object may not be touched once it is deleted.
    if (deleteOnFinalMessage_) {
        delete this;
    }
}

void WindowImplBase::Teardown() {
    EndOwnedWindows();
    if (announced_) {
        // The front end is told while the window is still whole, before it leaves the registry and
        // loses its handle.
        GetToolkit().GetFrontEnd().WindowDestroyed(*this);
        announced_ = false;
    }
    toolkit_->Unregister(*this);
    if (owner_ != nullptr) {
        std::erase(owner_->owned_, this);
        owner_ = nullptr;
    }
    handle_->Close();
    handle_.reset();
    controlTimers_.clear();
    menuCommands_.Clear();
    virtualWindows_.clear();
    focused_ = nullptr;
    hovered_ = nullptr;
    // The live tree is swapped for an empty layout, so root_ stays non-null and a handler still
    // running keeps its controls until the bridge frees them.
    bridge_->Retire(std::exchange(root_, std::make_unique<VerticalLayout>()));
    // Resetting these flags lets the same object pass Create's open check again.
    open_ = false;
    visible_ = false;
    minimized_ = false;
    closeRequested_ = false;
}

}  // namespace orvex::toolkit
