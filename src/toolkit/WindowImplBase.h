#pragma once

// WindowImplBase: the base of every window of the program (main window, dialogs, popups).
//
// A derived class names its window class and skin file and overrides the hooks it needs:
//
//   class CMsgWnd : public toolkit::WindowImplBase {
//       std::string_view GetWindowClassName() const override { return "MsgWnd"; }
//       std::string_view GetSkinFile() const override { return "msg.xml"; }
//       void InitWindow() override { ok_ = FindControl<Button>("btn_ok"); ... }
//       void Notify(const Notification& n) override {
//           if (n.type == notify::kClick && n.sender == ok_) Close(1); ...
//       }
//   };
//   CMsgWnd box;  box.Create(owner, {}, {.toolWindow = true});  box.CenterWindow();
//   const int result = box.ShowModal();   // 1 for OK, 0 otherwise
//
// Life: Create loads the skin (a skin that cannot be read leaves an empty window, traced), tells
// the front end, runs InitWindow, moves the window into the desktop's work area where it lies
// partly outside (see KeptInside) and shows it. Close(result) asks the window to end: it
// posts message 16 (kCloseMessage) to itself; HandleCustomMessage may consume it, otherwise the
// window ends when the loop delivers it: its owned windows end first, HandleCustomMessage gets
// message 2 (kDestroyMessage), the front end forgets it, its controls are freed, OnFinalMessage
// runs and, when SetDeleteOnFinalMessage(true) was called, the object deletes itself. Because
// Close only posts, it is safe inside any notification handler. ShowModal shows the window and
// runs the event loop (RunUntil) until the window has ended - posted messages and timers keep
// flowing to every window meanwhile - and returns the result given to Close. Destroying the
// object of a window that is still open ends it without the hooks.
//
// Messages and timers: Handle() is the platform window handle; messages posted to it go to
// HandleCustomMessage. SetTimer/KillTimer are window timers, delivered to OnTimer(id).
// SetControlTimer/KillControlTimer are timers of a control, delivered as a "timer"
// notification from that control with the timer id in wParam.
//
// Notifications: a control's notification goes to Notify. The default Notify hands a
// notification whose control names a registered virtual window (AddVirtualWindow, the skin's
// "virtualwnd") to that handler, and otherwise calls OnClick for "click". A derived Notify that
// wants the routing calls WindowImplBase::Notify for such notifications.
//
// Keys and mouse buttons: an observer set with SetInputObserver sees every key and mouse button
// that reaches the window before its controls do (see WindowInput.h); the window keeps only the
// pointer, so the observer clears it before it goes.
//
// Menu commands: a popup menu posts message 1027 (kMenuCommandMessage) to its owner window,
// whose wParam TakeMenuCommand turns into the clicked item's record, once; records nobody takes
// are freed with the window.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Message.h"
#include "platform/Window.h"
#include "toolkit/Containers.h"
#include "toolkit/FrontEnd.h"
#include "toolkit/Geometry.h"
#include "toolkit/MenuCommand.h"
#include "toolkit/Notification.h"
#include "toolkit/WindowInput.h"

namespace orvex::toolkit {

class Button;
class Toolkit;
class UserInput;

inline constexpr platform::MessageId kDestroyMessage = 2;
inline constexpr platform::MessageId kCloseMessage = 16;

// How the window system treats a window: a tool window has no task-bar entry; a topmost one
// stays above the others.
struct WindowStyle {
    bool toolWindow = false;
    bool topmost = false;
};

class WindowImplBase {
public:
    WindowImplBase();
    virtual ~WindowImplBase();
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;

    [[nodiscard]] virtual std::string_view GetWindowClassName() const = 0;
    // The skin file, relative to the resource folder.
    [[nodiscard]] virtual std::string_view GetSkinFile() const = 0;

    // Creates the window at rect (screen coordinates; the skin's size replaces the size), owned
    // by owner when given (an owned window ends before its owner and is centred over it).
    // False when the window is already open or the owner is not (nothing is created), or when
    // its skin could not be read (the window is then created empty).
    bool Create(Toolkit& toolkit, WindowImplBase* owner, const Rect& rect = {}, WindowStyle style = {});
    // The same, in the owner's toolkit.
    bool Create(WindowImplBase& owner, const Rect& rect = {}, WindowStyle style = {});

    [[nodiscard]] bool IsOpen() const { return open_; }
    void Close(int result = 0);
    int ShowModal();
    [[nodiscard]] bool IsModal() const { return modal_; }
    void SetDeleteOnFinalMessage(bool deleteOnFinalMessage) { deleteOnFinalMessage_ = deleteOnFinalMessage; }

    void Show();
    void Hide();
    [[nodiscard]] bool IsVisible() const { return visible_; }
    void Minimize();
    void Restore();
    [[nodiscard]] bool IsMinimized() const { return minimized_; }
    // Shown and not minimized: what the window draws can be seen.
    [[nodiscard]] bool IsInSight() const { return visible_ && !minimized_; }
    void BringToFront();

    // What the desktop and assistive technology call the window.
    [[nodiscard]] const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    // The title as the text of a language key in the current language.
    void SetTitleKey(std::string_view key);
    // A picture file of the resource folder.
    [[nodiscard]] const std::string& Icon() const { return icon_; }
    void SetIcon(std::string icon);
    [[nodiscard]] const Rect& WindowRect() const { return rect_; }
    void MoveWindow(const Rect& rect);
    // Centres the window over its owner, or on the desktop work area when it has none, keeping
    // it inside the work area.
    void CenterWindow();
    [[nodiscard]] WindowImplBase* Owner() const { return owner_; }
    [[nodiscard]] WindowStyle Style() const { return style_; }

    [[nodiscard]] Toolkit& GetToolkit() const;
    // The window's controls; an empty root before Create and after the window ended.
    [[nodiscard]] VerticalLayout& Root() { return *root_; }
    template <class T = Control>
    [[nodiscard]] T* FindControl(std::string_view name) {
        return root_->FindControl<T>(name);
    }
    // Lays the controls out when something changed since the last pass.
    void UpdateLayout();
    [[nodiscard]] Control* FocusedControl() const { return focused_; }
    [[nodiscard]] Control* HoveredControl() const { return hovered_; }
    // The program gives the keyboard focus to a focusable control of the window (a dialog's
    // first field); like every program change it raises nothing.
    void SetFocus(Control& control);
    // The program takes the keyboard focus off every control; the window itself keeps it. Like
    // every program change it raises nothing: no "killfocus" for the control that had it.
    void ClearFocus();

    // The buttons that Return and Escape click when no control takes them (UserInput::
    // PressReturnKey, PressEscapeKey), as the skin names them; null where it names none.
    [[nodiscard]] Button* DefaultButton();
    [[nodiscard]] Button* CancelButton();

    // One observer at a time; null removes it.
    void SetInputObserver(WindowInputObserver* observer) { inputObserver_ = observer; }
    [[nodiscard]] WindowInputObserver* InputObserver() const { return inputObserver_; }

    void AddVirtualWindow(std::string name, NotificationHandler& handler);
    void RemoveVirtualWindow(std::string_view name);

    // The platform handle (null before Create and after the window ended); others keep a copy
    // to post to the window from any thread.
    [[nodiscard]] const std::shared_ptr<platform::WindowHandle>& Handle() const { return handle_; }
    void SetTimer(platform::TimerId id, std::chrono::milliseconds interval);
    void KillTimer(platform::TimerId id);
    void SetControlTimer(Control& control, platform::TimerId id, std::chrono::milliseconds interval);
    void KillControlTimer(Control& control, platform::TimerId id);

    // The record of the menu command message whose wParam is given; nothing when there is none
    // (already taken, or not a menu command of this window).
    std::optional<MenuCommand> TakeMenuCommand(platform::WParam wParam) { return menuCommands_.Take(wParam); }

protected:
    // After the skin is loaded, before the window is shown.
    virtual void InitWindow() {}
    virtual void Notify(const Notification& notification);
    virtual void OnClick(const Notification& /*notification*/) {}
    // Every message posted to the window, and kDestroyMessage while it ends. Set handled to
    // consume the message (only kCloseMessage has a default handling: ending the window).
    virtual void HandleCustomMessage(const platform::Message& /*message*/, bool& /*handled*/) {}
    virtual void OnTimer(platform::TimerId /*id*/) {}
    // The window came into sight or went out of it (IsInSight changed).
    virtual void OnSightChanged() {}
    // After the window ended; the object may be deleted here by the deriving class, or by the
    // base when SetDeleteOnFinalMessage(true) was called.
    virtual void OnFinalMessage() {}

private:
    friend class MenuWindow;
    friend class Toolkit;
    friend class UserInput;
    class Bridge;
    struct ControlTimer {
        Control* control;
        platform::TimerId id;
        platform::TimerId platformId;
    };

    void Destroy();
    void EndOwnedWindows();
    // What ending the window and destroying an open window's object share.
    void Teardown();
    void DeliverTimer(platform::TimerId platformId);
    void ForgetControl(Control& control);
    void InvalidateLayout();
    void RefreshResourceTexts();
    void ChangeState(bool& state, bool value, WindowChange change);
    [[nodiscard]] Rect KeptInWorkArea(const Rect& rect) const;
    void Changed(WindowChange change);

    std::unique_ptr<Bridge> bridge_;
    Toolkit* toolkit_ = nullptr;
    WindowImplBase* owner_ = nullptr;
    std::vector<WindowImplBase*> owned_;
    std::shared_ptr<platform::WindowHandle> handle_;
    std::unique_ptr<VerticalLayout> root_;
    std::map<std::string, NotificationHandler*, std::less<>> virtualWindows_;
    std::vector<ControlTimer> controlTimers_;
    platform::TimerId nextControlTimer_;
    MenuCommandStore menuCommands_;
    Control* focused_ = nullptr;
    Control* hovered_ = nullptr;
    WindowInputObserver* inputObserver_ = nullptr;
    std::string defaultButton_;
    std::string cancelButton_;
    std::string title_;
    std::string icon_;
    Rect rect_;
    WindowStyle style_;
    int result_ = 0;
    bool open_ = false;
    bool announced_ = false;
    bool closeRequested_ = false;
    bool visible_ = false;
    bool minimized_ = false;
    bool modal_ = false;
    bool layoutDirty_ = true;
    bool deleteOnFinalMessage_ = false;
};

}  // namespace orvex::toolkit
