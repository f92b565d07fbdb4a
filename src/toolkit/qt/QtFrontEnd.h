#pragma once

// QtFrontEnd: the toolkit's model shown with Qt 6 Widgets. Each model window is a frameless
// top-level widget with a widget per control (WindowView), each open menu a QMenu (MenuView),
// the tray icon a QSystemTrayIcon where the desktop has a notification area (TrayView).
//
//   QApplication application(argc, argv);
//   qt::ApplyApplicationStyle(application, resourceFolder);   // the dark scheme until a window picks one
//   platform::QtEventLoop loop;
//   qt::QtFrontEnd screen;
//   Toolkit toolkit(loop, screen, ResourceManager(resourceFolder));
//
// Create it after the QApplication, on its thread; it must outlive the toolkit's windows. The
// program, not Qt, decides when it ends: the application no longer quits with its last window.

#include <filesystem>
#include <memory>
#include <unordered_map>

#include "toolkit/FrontEnd.h"
#include "toolkit/qt/ProgramChange.h"

class QMenu;
class QWidget;

namespace orvex::toolkit {
class ResourceManager;
}

namespace orvex::toolkit::qt {

class MenuView;
class TrayView;
class WindowView;

class QtFrontEnd final : public FrontEnd {
public:
    QtFrontEnd();
    ~QtFrontEnd() override;
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    // Lays out and shows now what waits for the event loop.
    void Flush();
    // Renders the window as it shows, laid out, into a PNG file. False when the window has no
    // view or the file cannot be written.
    bool SaveScreenshot(WindowImplBase& window, const std::filesystem::path& file);

    // The widgets showing a window, a control and a menu; null when there is none.
    [[nodiscard]] QWidget* WidgetOf(const WindowImplBase& window) const;
    [[nodiscard]] QWidget* WidgetOf(const Control& control) const;
    [[nodiscard]] QMenu* MenuOf(const MenuWindow& menu) const;

    void WindowCreated(WindowImplBase& window) override;
    void WindowChanged(WindowImplBase& window, WindowChange change) override;
    void ModalStarted(WindowImplBase& window) override;
    void WindowDestroyed(WindowImplBase& window) override;
    void ControlAdded(WindowImplBase& window, Control& control) override;
    void ControlRemoving(WindowImplBase& window, Control& control) override;
    void ControlChanged(WindowImplBase& window, Control& control, ControlChange change) override;
    void LayoutInvalidated(WindowImplBase& window) override;
    void MenuChanged(MenuWindow& menu) override;
    void TrayIconChanged(TrayIcon& icon) override;
    void ColourSchemeChanged(const ResourceManager& resources) override;
    [[nodiscard]] std::optional<std::filesystem::path> ChooseFile(WindowImplBase& owner,
                                                                  const FileDialogRequest& request) override;
    [[nodiscard]] Rect DesktopWorkArea() const override;
    [[nodiscard]] Rect PrimaryScreen() const override;
    [[nodiscard]] Point CursorPosition() const override;
    [[nodiscard]] bool HasNotificationArea() const override;
    [[nodiscard]] bool DesktopHookSeesWindowInput() const override;

private:
    [[nodiscard]] WindowView* ViewOf(const WindowImplBase& window) const;

    ProgramChange programChange_;
    std::unordered_map<const WindowImplBase*, std::unique_ptr<WindowView>> windows_;
    std::unordered_map<const MenuWindow*, std::unique_ptr<MenuView>> menus_;
    std::unordered_map<const TrayIcon*, std::unique_ptr<TrayView>> trayIcons_;
    // The resource folder of the windows' toolkit, for tray icon pictures (a tray icon belongs
    // to an open window).
    const ResourceManager* resources_ = nullptr;
};

}  // namespace orvex::toolkit::qt
