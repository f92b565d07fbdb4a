/*
 * Keeps one view per model window, open menu and shown tray icon, keyed by the model object's
 * address, and creates, updates and drops them as the model reports changes through the FrontEnd
 * calls. Window, control and layout notices go to the window's WindowView and are ignored for
 * windows without one. Every view is handed the same ProgramChange, so a scope opened for any one
 * of them is seen by all that check it. The remaining calls answer the model's questions about
 * screens, the pointer and the platform straight from Qt.
 */
#include "toolkit/qt/QtFrontEnd.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include "toolkit/MenuWindow.h"
#include "toolkit/Toolkit.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/AccessibleWidgets.h"
#include "toolkit/qt/ApplicationStyle.h"
#include "toolkit/qt/FileDialogs.h"
#include "toolkit/qt/MenuView.h"
#include "toolkit/qt/QtConversions.h"
#include "toolkit/qt/TrayView.h"
#include "toolkit/qt/WindowView.h"

namespace orvex::toolkit::qt {
namespace {

// The far edges are taken as left + width and top + height rather than Qt's right() and bottom(),
// which lie one pixel inside: QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}.
Rect ToRect(const QRect& rect) { return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

}  // namespace

QtFrontEnd::QtFrontEnd() {
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleWidgets();
}

// Frees at once what the event loop was left to free.
QtFrontEnd::~QtFrontEnd() {
    // Menus are dropped before the windows whose top-level widgets they were given as owners; a
    // MenuView's destructor only hides its popup and leaves the freeing to the event loop.
    trayIcons_.clear();
    menus_.clear();
    windows_.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtFrontEnd::Flush() {
    for (const auto& [window, view] : windows_) {
        view->Flush();
    }
}

bool QtFrontEnd::SaveScreenshot(WindowImplBase& window, const std::filesystem::path& file) {
    WindowView* view = ViewOf(window);
    if (view == nullptr) {
        return false;
    }
    // Flushing first makes the grab show pending layout and changes rather than what was last
    // painted.
    view->Flush();
    return view->TopLevel().grab().save(ToQString(file.string()), "PNG");
}

QWidget* QtFrontEnd::WidgetOf(const WindowImplBase& window) const {
    const WindowView* view = ViewOf(window);
    return view != nullptr ? &view->TopLevel() : nullptr;
}

QWidget* QtFrontEnd::WidgetOf(const Control& control) const {
    // A linear search through every window's views; the first view found that shows the control
    // wins.
    for (const auto& [window, view] : windows_) {
        if (const ControlView* controlView = view->ViewOf(control)) {
            return &controlView->Widget();
        }
    }
    return nullptr;
}

QMenu* QtFrontEnd::MenuOf(const MenuWindow& menu) const {
    const auto found = menus_.find(&menu);
    return found == menus_.end() ? nullptr : &found->second->Popup();
}

WindowView* QtFrontEnd::ViewOf(const WindowImplBase& window) const {
    const auto found = windows_.find(&window);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::optional<std::filesystem::path> QtFrontEnd::ChooseFile(WindowImplBase& owner, const FileDialogRequest& request) {
    return RunFileDialog(WidgetOf(owner), request);
}

void QtFrontEnd::WindowCreated(WindowImplBase& window) {
    // Each created window records its toolkit's resources; tray icons need them, so none can be
    // shown before the first window exists.
    resources_ = &window.GetToolkit().GetResources();
    // An owner's view exists only if the owner window was created first; otherwise the new view
    // gets a null owner.
    const WindowView* owner = window.Owner() != nullptr ? ViewOf(*window.Owner()) : nullptr;
    // A second notice for the same address replaces the earlier view and destroys it.
    windows_[&window] = std::make_unique<WindowView>(window, owner != nullptr ? &owner->TopLevel() : nullptr, programChange_);
}

void QtFrontEnd::WindowChanged(WindowImplBase& window, WindowChange change) {
    if (WindowView* view = ViewOf(window)) {
        view->ShowWindow(change);
    }
}

void QtFrontEnd::ModalStarted(WindowImplBase& window) {
    if (WindowView* view = ViewOf(window)) {
        view->BeginModal();
    }
}

// May run in the base destructor of the window: only the address is used.
void QtFrontEnd::WindowDestroyed(WindowImplBase& window) { windows_.erase(&window); }

void QtFrontEnd::ControlAdded(WindowImplBase& window, Control& control) {
    if (WindowView* view = ViewOf(window)) {
        view->AddControls(control);
    }
}

void QtFrontEnd::ControlRemoving(WindowImplBase& window, Control& control) {
    if (WindowView* view = ViewOf(window)) {
        view->RemoveControls(control);
    }
}

void QtFrontEnd::ControlChanged(WindowImplBase& window, Control& control, ControlChange change) {
    if (WindowView* view = ViewOf(window)) {
        view->ShowControl(control, change);
    }
}

void QtFrontEnd::LayoutInvalidated(WindowImplBase& window) {
    if (WindowView* view = ViewOf(window)) {
        view->ScheduleLayout();
    }
}

// A closed menu may be destroyed right after this call: its view goes with the closing.
void QtFrontEnd::MenuChanged(MenuWindow& menu) {
    if (!menu.IsOpen()) {
        // Erasing destroys the MenuView, which hides its popup; erasing a menu that has no view
        // does nothing.
        menus_.erase(&menu);
    } else if (const auto found = menus_.find(&menu); found != menus_.end()) {
        // An open menu that already has a view is only moved to the model's position.
        found->second->Move();
    } else {
        const WindowView* owner = ViewOf(menu.Owner());
        menus_.emplace(&menu, std::make_unique<MenuView>(menu, programChange_, owner != nullptr ? &owner->TopLevel() : nullptr));
    }
}

void QtFrontEnd::TrayIconChanged(TrayIcon& icon) {
    if (!icon.IsShown() || !QSystemTrayIcon::isSystemTrayAvailable() || resources_ == nullptr) {
        // The icon loses its view when hidden, when the desktop has no notification area or when
        // no window has recorded resources yet; a later change with all three met creates a new
        // view.
        trayIcons_.erase(&icon);
    } else if (const auto found = trayIcons_.find(&icon); found != trayIcons_.end()) {
        found->second->Show();
    } else {
        trayIcons_.emplace(&icon, std::make_unique<TrayView>(icon, *resources_));
    }
}

void QtFrontEnd::ColourSchemeChanged(const ResourceManager& resources) {
    // The style is applied to the whole application first; then every window view is asked to show
    // its pictures again for the new scheme.
    ApplyApplicationStyle(*qApp, resources.Folder(), resources.GetColourScheme());
    for (const auto& [window, view] : windows_) {
        view->ShowPictures();
    }
}

// Both screen calls read the primary screen only; the work area is its geometry less what the
// desktop reserves, such as panels.
Rect QtFrontEnd::DesktopWorkArea() const { return ToRect(QGuiApplication::primaryScreen()->availableGeometry()); }

Rect QtFrontEnd::PrimaryScreen() const { return ToRect(QGuiApplication::primaryScreen()->geometry()); }

Point QtFrontEnd::CursorPosition() const {
    const QPoint position = QCursor::pos();
    return {position.x(), position.y()};
}

bool QtFrontEnd::HasNotificationArea() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

// On the xcb platform the windows live on the X server the hook records, whether the desktop
// is X11 or Wayland (XWayland); on Wayland's own platform or offscreen they do not.
bool QtFrontEnd::DesktopHookSeesWindowInput() const { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace orvex::toolkit::qt
