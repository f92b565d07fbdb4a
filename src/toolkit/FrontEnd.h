#pragma once

// The front end: what shows the model on a screen and feeds the user's input back into it.
// Two implement it: the Qt 6 Widgets view (toolkit/qt) and the headless one of the tests
// (toolkit/headless). The model calls it on the user-interface thread; a front end forwards
// the user's input through UserInput (UserInput.h) and never changes the model otherwise.
//
// Calls a window makes, in its life:
//   WindowCreated           the skin is loaded, before InitWindow: build the view of the whole
//                           tree (window.Root()); the window is not shown yet
//   WindowChanged           visibility, minimised state, position and size, title, icon, the
//                           program moved the focus to a control or off every control, or a
//                           request to come to the foreground
//   ModalStarted            ShowModal is about to run its nested loop for the window
//   ControlAdded            a control with its subtree joined the tree (list rows)
//   ControlRemoving         a control with its subtree is about to leave the tree and be freed
//   ControlChanged          a property of a control changed (ControlChange says which)
//   LayoutInvalidated       rectangles are stale; call window.UpdateLayout() before reading them
//                           (reported once until the next layout pass)
//   WindowDestroyed         the window ends; its controls are freed right after
// A change of the colour scheme reaches the front end through ColourSchemeChanged: it redraws
// every window, and the pictures in their variants of the scheme (ResourceManager::PicturePathOf).
// File dialogs are the front end's as well: ChooseFile runs the system's dialog for a window.
// Menus and tray icons report every change of their state through MenuChanged and
// TrayIconChanged (read IsOpen / IsShown and the rest from the object); the last call for an
// object comes before it is destroyed.

#include <filesystem>
#include <optional>

#include "toolkit/Control.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Geometry.h"

namespace orvex::toolkit {

class MenuWindow;
class ResourceManager;
class TrayIcon;
class WindowImplBase;

enum class WindowChange { Visibility, Minimized, Geometry, Title, Icon, Focus, Foreground };

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    virtual void WindowCreated(WindowImplBase& window) = 0;
    virtual void WindowChanged(WindowImplBase& window, WindowChange change) = 0;
    virtual void ModalStarted(WindowImplBase& window) = 0;
    virtual void WindowDestroyed(WindowImplBase& window) = 0;

    virtual void ControlAdded(WindowImplBase& window, Control& control) = 0;
    virtual void ControlRemoving(WindowImplBase& window, Control& control) = 0;
    virtual void ControlChanged(WindowImplBase& window, Control& control, ControlChange change) = 0;
    virtual void LayoutInvalidated(WindowImplBase& window) = 0;

    virtual void MenuChanged(MenuWindow& menu) = 0;
    virtual void TrayIconChanged(TrayIcon& icon) = 0;
    // resources hold the new scheme.
    virtual void ColourSchemeChanged(const ResourceManager& resources) = 0;

    // Runs the system's file dialog for request, owned by owner (open), and waits for the user:
    // the file chosen, or nothing when the user cancelled.
    [[nodiscard]] virtual std::optional<std::filesystem::path> ChooseFile(WindowImplBase& owner,
                                                                          const FileDialogRequest& request) = 0;

    // The desktop without the task bar and the primary screen, in screen coordinates.
    [[nodiscard]] virtual Rect DesktopWorkArea() const = 0;
    [[nodiscard]] virtual Rect PrimaryScreen() const = 0;
    [[nodiscard]] virtual Point CursorPosition() const = 0;
    // Whether the desktop shows tray icons; without it a hidden window cannot be called back.
    [[nodiscard]] virtual bool HasNotificationArea() const = 0;
    // Whether the keys and mouse buttons of the windows pass through the display server where
    // the desktop-wide hook library watches (an X11 desktop, or XWayland): then the hook already
    // reports them, and a window must not report them a second time.
    [[nodiscard]] virtual bool DesktopHookSeesWindowInput() const = 0;
};

}  // namespace orvex::toolkit
