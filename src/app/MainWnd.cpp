#include "app/MainWnd.h"

#include <memory>
#include <string>
#include <utility>

#include "app/MainWndRules.h"
#include "device/transport/ApplyWorker.h"
#include "platform/SingleInstance.h"
#include "platform/Trace.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/MenuCommand.h"
#include "toolkit/Toolkit.h"
#include "ui/MsgWnd.h"
#include "ui/WindowMessages.h"

namespace orvex::app {
namespace {

// The tray menu opens this far above the pointer.
constexpr int kTrayMenuLift = 50;
// The DPI popup is created this large; it places and sizes itself.
constexpr toolkit::Rect kPopupCreationRect{0, 0, 800, 800};

}  // namespace

void CMainWnd::InstanceRequestSink::OnMessage(const platform::Message& message) {
    bool handled = false;
    window_.HandleCustomMessage(message, handled);
}

CMainWnd::CMainWnd(MainWindowEnvironment environment)
    : environment_(std::move(environment)),
      autostart_(environment_.dataDirectory, environment_.autostart),
      autostartOn_(autostart_.IsOn()) {
    if (environment_.keyboardLayout == nullptr) {
        platform::Trace("no keyboard layout could be built; keys are named without one");
        environment_.keyboardLayout = std::make_shared<platform::NoKeyboardLayout>();
    }
}

CMainWnd::~CMainWnd() { RemoveVirtualWindow(ui::CMS_1_Page::kVirtualWindow); }

void CMainWnd::InitWindow() {
    AddVirtualWindow(std::string(ui::CMS_1_Page::kVirtualWindow), page_);
    page_.Attach(*this, hook_.Table(), *environment_.keyboardLayout);
    if (environment_.recordingClock != nullptr) {
        page_.SetRecordingClock(*environment_.recordingClock);
    }
    page_.Init(environment_.libraryDirectory, environment_.bluetooth, environment_.mouseSearch);
    SetIcon(std::string(kIcon));

    const LanguageChoice language = StartupLanguage(environment_.dataDirectory, environment_.locale);
    languageId_ = language.languageId;
    GetToolkit().LoadLanguage(language.languageFile);
    GetToolkit().SetColourScheme(StartupColourScheme(environment_.dataDirectory, environment_.desktopColourScheme));
    trayIcon_.Create(*this, std::string(kIcon), GetToolkit().GetResources().Text("mouse_name_text"));

    minButton_ = FindControl<toolkit::Button>("min_btn");
    exitButton_ = FindControl<toolkit::Button>("exit_btn");
    skinButton_ = FindControl<toolkit::Button>("skin_btn");
    menuButton_ = FindControl<toolkit::Button>("main_menu_btn");
    languageCombo_ = FindControl<toolkit::Combo>("combo_lan");
    deviceTabs_ = FindControl<toolkit::TabLayout>("device_tab_switch");
    noDeviceHint_ = FindControl<toolkit::Control>("no_device_hint");
    if (languageCombo_ != nullptr) {
        languageCombo_->SelectItem(languageId_ - 1);
    }
    ShowTitle();

    autostart_.Refresh();
    hook_.Load(environment_.libraryDirectory);
    if (environment_.dataFolderHolder) {
        page_.RefuseStoreWrites(*environment_.dataFolderHolder);
    }
    page_.LoadPageData(environment_.dataDirectory);
    page_.RegisterDeviceNotifications();
}

void CMainWnd::Notify(const toolkit::Notification& notification) {
    if (!notification.virtualWindow.empty()) {
        WindowImplBase::Notify(notification);  // the page's controls reach the page
    } else if (notification.type == toolkit::notify::kClick) {
        OnClick(notification);
    } else if (notification.type == toolkit::notify::kItemSelect && languageCombo_ != nullptr &&
               notification.sender == languageCombo_) {
        SwitchLanguage(static_cast<int>(notification.wParam) + 1);
    }
}

// The title bar's website button stays hidden (the skin's): the project names no website.
void CMainWnd::OnClick(const toolkit::Notification& notification) {
    if (notification.sender == nullptr) {
        return;
    }
    if (notification.sender == exitButton_) {
        CloseToNotificationArea();
    } else if (notification.sender == minButton_) {
        Minimize();
    } else if (notification.sender == skinButton_) {
        SwitchColourScheme();
    } else if (notification.sender == menuButton_) {
        OpenTitleBarMenu();
    }
}

void CMainWnd::SwitchLanguage(int languageId) {
    languageId_ = languageId;
    GetToolkit().LoadLanguage(LanguageFileOf(languageId_));
    ShowTitle();
    page_.RefreshPage();
    StoreSetting("language", [languageId](const std::filesystem::path& dataDirectory, std::string& error) {
        return SaveLanguageSetting(dataDirectory, languageId, error);
    });
}

void CMainWnd::SwitchColourScheme() {
    using toolkit::ColourScheme;
    const ColourScheme scheme =
        GetToolkit().GetResources().GetColourScheme() == ColourScheme::Dark ? ColourScheme::Light : ColourScheme::Dark;
    GetToolkit().SetColourScheme(scheme);
    StoreSetting("colour scheme", [scheme](const std::filesystem::path& dataDirectory, std::string& error) {
        return SaveColourSchemeSetting(dataDirectory, scheme, error);
    });
}

void CMainWnd::StoreSetting(std::string what,
                            std::function<bool(const std::filesystem::path& dataDirectory, std::string& error)> save) {
    page_.FileWork().jobs.Post(
        [dataDirectory = environment_.dataDirectory, what = std::move(what), save = std::move(save)] {
            std::string error;
            if (!save(dataDirectory, error)) {
                platform::Trace(what + " setting not saved: " + error);
            }
        });
}

// The product's name in the current language is the window title and the tray tooltip.
void CMainWnd::ShowTitle() {
    const toolkit::ResourceManager& texts = GetToolkit().GetResources();
    std::string name = texts.Text("mouse_name_text");
    if (environment_.virtualMouse) {
        name += " " + texts.Text("virtual_mouse_text");
    }
    SetTitle(name);
    trayIcon_.SetTooltip(name);
}

void CMainWnd::HandleCustomMessage(const platform::Message& message, bool& handled) {
    handled = true;
    switch (message.id) {
        case toolkit::kDestroyMessage:
            handled = false;
            OnDestroy();
            break;
        case toolkit::kTrayMessage:
            OnTrayIcon(message.lParam);
            break;
        case toolkit::kMenuCommandMessage:
            OnMenuCommand(message.wParam);
            break;
        case ui::kEndRequestMessage:  // the system's request to end takes the tray menu's Exit
            Close();
            break;
        case platform::SingleInstance::kShowWindowMessage:
            ShowMainWindow();
            break;
        case ui::kConnectionSummaryMessage:
            OnConnectionSummary();
            break;
        case ui::kMouseAbsenceMessage:
            ShowNoDeviceHint();
            break;
        case ui::kDpiStageMessage:
            ShowDpiPopup(static_cast<int>(message.lParam));
            break;
        case ui::kApplyRequestMessage:
            page_.ApplyQueue().Post(platform::Message{ApplyWorker::kApplyNowMessage, message.wParam, message.lParam});
            break;
        case ui::kHookEventMessage:  // the macro editor and the shortcut dialog take the hook's events
            break;
        default:
            handled = page_.OnDeviceMessage(message);
            break;
    }
}

void CMainWnd::OnSightChanged() { page_.OnWindowSightChanged(); }

void CMainWnd::OnTimer(platform::TimerId id) {
    switch (id) {
        case ui::kDpiPopupTimer:
            KillTimer(id);
            CloseDpiPopup();
            break;
        case ui::kDelayedApplyTimer:
            KillTimer(id);
            Handle()->PostMessage(ui::kApplyRequestMessage);
            break;
        case ui::kSettingsScrollTimer:
            KillTimer(id);
            if (auto* settings = FindControl<toolkit::Container>("ms_1_ver_setting")) {
                settings->ScrollToEnd();
            }
            break;
        default:
            page_.OnDeviceTimer(id);
            break;
    }
}

void CMainWnd::ShowMainWindow() {
    if (!devicePresent_) {
        ShowNoDeviceWarning();
        return;
    }
    Show();
    if (IsMinimized()) {
        Restore();
    }
    BringToFront();
}

// Runs a nested loop while the warning is open; requests meanwhile find it open and return.
void CMainWnd::ShowNoDeviceWarning() {
    if (warningOpen_) {
        return;
    }
    warningOpen_ = true;
    ui::ShowWarning(*this, std::string(page_.AbsenceTextKey()));
    warningOpen_ = false;
}

void CMainWnd::ShowNoDeviceHint() {
    if (noDeviceHint_ != nullptr) {
        noDeviceHint_->SetText(std::string(page_.AbsenceTextKey()));
    }
}

void CMainWnd::OnTrayIcon(platform::LParam mouseMessage) {
    if (mouseMessage == toolkit::kLeftButtonUp) {
        ShowMainWindow();
    } else if (mouseMessage == toolkit::kRightButtonUp) {
        OpenTrayMenu();
    }
}

void CMainWnd::OpenTrayMenu() {
    const toolkit::Point cursor = GetToolkit().GetFrontEnd().CursorPosition();
    OpenShellMenu({cursor.x, cursor.y - kTrayMenuLift}, true);
}

// Below the menu button, ending where the button ends. It reaches the same commands as the tray
// icon, so a desktop without a notification area still reaches them all.
void CMainWnd::OpenTitleBarMenu() {
    const toolkit::Rect window = WindowRect();
    const toolkit::Rect button = menuButton_->GetRect();
    OpenShellMenu({window.left + button.left, window.top + button.bottom}, false);
    if (trayMenu_->IsOpen()) {
        trayMenu_->MoveTo({window.left + button.right - trayMenu_->GetRect().Width(), window.top + button.bottom});
    }
}

// The autostart switch is offered on every desktop: without a notification area, a start with
// the desktop shows the window.
void CMainWnd::OpenShellMenu(toolkit::Point position, bool offerShowingTheWindow) {
    trayMenu_.reset();
    trayMenu_ = std::make_unique<toolkit::MenuWindow>(*this);
    trayMenu_->Open("traymenu.xml", position,
                    {{"configuration", {.visible = offerShowingTheWindow}}, {"autostart", {.checked = autostartOn_}}});
}

void CMainWnd::OnMenuCommand(platform::WParam commandKey) {
    const std::optional<toolkit::MenuCommand> command = TakeMenuCommand(commandKey);
    if (!command) {
        return;
    }
    switch (RouteMenuCommand(command->name)) {
        case MenuCommandTarget::ShowWindow:
            ShowMainWindow();
            break;
        case MenuCommandTarget::Exit:
            Close();
            break;
        case MenuCommandTarget::Autostart:
            SwitchAutostart();
            break;
        case MenuCommandTarget::Page:
            page_.OnAssignMenuCommand(command->name);
            break;
        case MenuCommandTarget::Ignored:
            break;
    }
}

// The switch turns at once; when the worker cannot make the files follow, it turns back to what
// the files say and the user is told.
void CMainWnd::SwitchAutostart() {
    autostartOn_ = !autostartOn_;
    const ui::FileWorker worker = page_.FileWork();
    worker.jobs.Post([this, &results = worker.results, on = autostartOn_] {
        std::string error;
        if (!autostart_.Switch(on, error)) {
            results.Post([this, error, kept = autostart_.IsOn()] {
                platform::Trace("autostart not switched: " + error);
                autostartOn_ = kept;
                ui::ShowWarning(*this, "autostart_failed_text");
            });
        }
    });
}

void CMainWnd::StartInNotificationArea() {
    if (GetToolkit().GetFrontEnd().HasNotificationArea()) {
        Hide();
    }
}

// Without a mouse the window goes out of sight (only into a notification area: without one it
// could not be called back); a mouse arriving later selects the page but leaves a hidden window
// hidden.
void CMainWnd::OnConnectionSummary() {
    devicePresent_ = page_.AnyConnected() == 1;
    if (deviceTabs_ != nullptr) {
        deviceTabs_->SelectItem(devicePresent_ ? 0 : -1);
    }
    // Where the window stays in sight without a mouse, it says why the page is missing.
    if (noDeviceHint_ != nullptr) {
        noDeviceHint_->SetVisible(!devicePresent_);
    }
    if (!devicePresent_ && GetToolkit().GetFrontEnd().HasNotificationArea()) {
        Hide();
    }
}

// The window lives on in the notification area. A desktop without one could never call a
// hidden window back, so there the window's own close button ends the program instead.
void CMainWnd::CloseToNotificationArea() {
    if (GetToolkit().GetFrontEnd().HasNotificationArea()) {
        Hide();
    } else {
        Close();
    }
}

void CMainWnd::ShowDpiPopup(int sliderUnits) {
    std::string text = DpiPopupText(sliderUnits);
    KillTimer(ui::kDpiPopupTimer);
    SetTimer(ui::kDpiPopupTimer, ui::kDpiPopupDuration);
    if (dpiPopup_ != nullptr) {
        dpiPopup_->SetText(std::move(text));
        return;
    }
    auto* popup = new ui::CDPIMsg(std::move(text));
    popup->SetDeleteOnFinalMessage(true);
    popup->SetClosedCallback([this, popup, alive = std::weak_ptr<const int>(lifetime_)] {
        if (!alive.expired() && dpiPopup_ == popup) {
            dpiPopup_ = nullptr;
        }
    });
    popup->Create(*this, kPopupCreationRect, toolkit::WindowStyle{.toolWindow = true, .topmost = true});
    if (popup->IsOpen()) {
        dpiPopup_ = popup;
    } else {
        delete popup;  // never opened, so it cannot delete itself
    }
}

void CMainWnd::CloseDpiPopup() {
    if (ui::CDPIMsg* popup = std::exchange(dpiPopup_, nullptr)) {
        popup->Close();
    }
}

// The owned windows (the DPI popup, a message box) have ended already.
void CMainWnd::OnDestroy() {
    trayMenu_.reset();
    hook_.Release();
    GetToolkit().GetLoop().Quit(0);
}

}  // namespace orvex::app
