#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Autostart.h"
#include "app/ColourSchemeSetting.h"
#include "app/HookLibrary.h"
#include "app/LanguageSetting.h"
#include "device/transport/MouseAbsence.h"
#include "platform/KeyboardLayout.h"
#include "platform/Window.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/WindowImplBase.h"
#include "ui/DPIMsg.h"
#include "ui/MS_1_Page.h"

namespace orvex::app {

// Where the main window finds what lies outside the resource folder.
struct MainWindowEnvironment {
    std::filesystem::path dataDirectory;     // the stores and CONFIG.ini
    std::filesystem::path libraryDirectory;  // the hook and the driver libraries
    LocaleEnvironment locale;                // the first-run language choice
    // Names the keys of shortcut labels; null when no layout could be built (keys are then
    // named without one).
    std::shared_ptr<const platform::KeyboardLayout> keyboardLayout;
    // The driver libraries talk to the virtual mouse (ORVEX_SIM is set); the title says so.
    bool virtualMouse = false;
    // The Bluetooth stack and the start-up presence of the Bluetooth mouse; none in tests that
    // leave it out.
    BluetoothSystem bluetooth;
    // The entry that starts the program with the desktop while the tray menu's switch is on.
    AutostartEntry autostart = {};
    // Times the pauses the macro editor records; null: the event loop's clock.
    std::shared_ptr<const platform::Clock> recordingClock = nullptr;
    // What the system is asked, with bluetooth's stack, when no mouse can be reached; none in
    // tests that leave it out.
    MouseSearch mouseSearch = {};
    // Set when another program held the data folder's lock all through the start's wait: the
    // name it gave (empty when it gave none). The window then writes no store and says why.
    std::optional<std::string> dataFolderHolder = std::nullopt;
    // What the desktop prefers, asked at a start while the user has chosen no colour scheme;
    // empty: no preference.
    DesktopColourPreference desktopColourScheme = {};
};

// The program's main window (class "ORVEX", skin "main.xml", 800 x 572): the settings page,
// the language, the colour scheme, the tray icon and its menu (also opened by the title bar's
// menu button), the DPI popup, the no-device warning, and every custom message and timer of the
// program. Closing it with its own button only hides it; the program ends through the menu's
// "exit", which destroys the window and ends the event loop.
// The system's request to end the program (message 1545, a logout or `kill`) takes that way too.
class CMainWnd final : public toolkit::WindowImplBase {
public:
    static constexpr toolkit::Size kSize{800, 572};
    // The window's and the tray's icon, a picture of the resource folder.
    static constexpr std::string_view kIcon = "images/orvex.png";

    explicit CMainWnd(MainWindowEnvironment environment);
    ~CMainWnd() override;

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "ORVEX"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "main.xml"; }

    [[nodiscard]] ui::CMS_1_Page& Page() { return page_; }
    // 1 Chinese, 2 English; 0 before the initialisation.
    [[nodiscard]] int LanguageId() const { return languageId_; }
    [[nodiscard]] bool DevicePresent() const { return devicePresent_; }
    [[nodiscard]] const HookLibrary& Hook() const { return hook_; }
    // The open DPI popup, or null.
    [[nodiscard]] ui::CDPIMsg* DpiPopup() const { return dpiPopup_; }

    // Receives the single-instance requests: each is handled as message 1037 before it returns.
    [[nodiscard]] platform::MessageSink& InstanceRequests() { return instanceRequests_; }

    // Hides the window into the notification area, as a start with the desktop does; where there
    // is none the window stays in sight.
    void StartInNotificationArea();
    // The switch as the user left it; its files follow on the file worker.
    [[nodiscard]] bool AutostartOn() const { return autostartOn_; }

protected:
    void InitWindow() override;
    void Notify(const toolkit::Notification& notification) override;
    void OnClick(const toolkit::Notification& notification) override;
    void HandleCustomMessage(const platform::Message& message, bool& handled) override;
    void OnTimer(platform::TimerId id) override;
    void OnSightChanged() override;

private:
    class InstanceRequestSink final : public platform::MessageSink {
    public:
        explicit InstanceRequestSink(CMainWnd& window) : window_(window) {}
        void OnMessage(const platform::Message& message) override;
        void OnTimer(platform::TimerId /*id*/) override {}

    private:
        CMainWnd& window_;
    };

    void SwitchLanguage(int languageId);
    void ShowTitle();
    // The tray click, the "configuration" command and a second start: the window comes back
    // when a mouse is connected, otherwise the no-device warning opens.
    void ShowMainWindow();
    // The warning, and the line the window shows in place of the page, say why no mouse can be
    // reached and what to do.
    void ShowNoDeviceWarning();
    void ShowNoDeviceHint();
    void SwitchColourScheme();
    // Writes a setting on the file worker; a failure is traced, and the choice stays in effect
    // until the program ends.
    void StoreSetting(std::string what,
                      std::function<bool(const std::filesystem::path& dataDirectory, std::string& error)> save);
    void OnTrayIcon(platform::LParam mouseMessage);
    void OpenTrayMenu();
    void OpenTitleBarMenu();
    // The tray menu's commands at position; "configuration" only where the window may be out of sight.
    void OpenShellMenu(toolkit::Point position, bool offerShowingTheWindow);
    void OnMenuCommand(platform::WParam commandKey);
    void SwitchAutostart();
    void OnConnectionSummary();
    void CloseToNotificationArea();
    void ShowDpiPopup(int sliderUnits);
    void CloseDpiPopup();
    void OnDestroy();

    MainWindowEnvironment environment_;
    toolkit::Button* minButton_ = nullptr;
    toolkit::Button* exitButton_ = nullptr;
    toolkit::Button* skinButton_ = nullptr;
    toolkit::Button* menuButton_ = nullptr;
    toolkit::Combo* languageCombo_ = nullptr;
    toolkit::TabLayout* deviceTabs_ = nullptr;
    toolkit::Control* noDeviceHint_ = nullptr;
    // The tray menu, opened from the tray icon or the menu button.
    std::unique_ptr<toolkit::MenuWindow> trayMenu_;
    HookLibrary hook_;
    toolkit::TrayIcon trayIcon_;
    bool devicePresent_ = false;
    int languageId_ = 0;
    // Read at construction and refreshed by the initialisation; from then on only the file
    // worker's jobs touch it (it writes CONFIG.ini, as the language does), and autostartOn_
    // shows its state on this thread.
    AutostartSetting autostart_;
    bool autostartOn_ = false;
    ui::CMS_1_Page page_;
    // Not owned: the popup deletes itself once its window has ended.
    ui::CDPIMsg* dpiPopup_ = nullptr;
    bool warningOpen_ = false;
    InstanceRequestSink instanceRequests_{*this};
    // Expires with the object, before the base class ends an open window's popup: the popup's
    // closed callback then no longer touches this object.
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace orvex::app
