#include "app/MainWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "device/model/SettingsReports.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ConnectionTracker.h"
#include "platform/Trace.h"
#include "platform/linux/BluezBluetoothLe.h"
#include "platform/linux/LocalSocketInstance.h"
#include "sim/bluez/MockBluez.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "support/LockReleasingClock.h"
#include "support/PrivateSystemBus.h"
#include "support/Profiles.h"
#include "support/ShippedToolkit.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/TrayIcon.h"
#include "transport/FakeBluetoothLe.h"
#include "ui/DisplayName.h"
#include "ui/WindowMessages.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using toolkit::WindowImplBase;

const LocaleEnvironment kEnglishLocale{"", "", "en_US.UTF-8"};
const LocaleEnvironment kChinaLocale{"", "", "zh_CN.UTF-8"};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MainWindowTest : public test::ShippedToolkitTest {
protected:
    [[nodiscard]] MainWindowEnvironment Environment(const LocaleEnvironment& locale = kEnglishLocale) const {
        MainWindowEnvironment environment{data_.path(),  libraries_, locale, test::NewXkbLayout("us"), virtualMouse_,
                                          bluetooth_,    AutostartEntry(autostartFile_, "/opt/orvex/bin/orvex")};
        environment.mouseSearch = mouseSearch_;
        environment.desktopColourScheme = desktopColourScheme_;
        return environment;
    }

    void Start(const LocaleEnvironment& locale = kEnglishLocale) { Start(Environment(locale)); }

    void Start(MainWindowEnvironment environment) {
        window_ = OpenMainWindow(toolkit_, std::move(environment));
        ASSERT_TRUE(window_->IsOpen());
        loop_.RunPending();
    }

    void Post(platform::MessageId id, platform::WParam wParam = 0, platform::LParam lParam = 0) {
        window_->Handle()->PostMessage(id, wParam, lParam);
        loop_.RunPending();
    }

    // As the presence detection reports a change of the connection summary.
    void ConnectMouse(bool connected) {
        window_->Page().Connection().anyConnected = connected ? 1 : 0;
        Post(ui::kConnectionSummaryMessage);
    }

    // Delivers what other threads post, without moving the virtual time, until done holds; false
    // when it did not within a generous real time.
    bool RunPendingUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            loop_.RunPending();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    [[nodiscard]] std::string Config() const { return ReadAll(data_ / "CONFIG.ini"); }
    [[nodiscard]] toolkit::TabLayout& DeviceTabs() { return *window_->FindControl<toolkit::TabLayout>("device_tab_switch"); }

    test::TempDir data_;
    std::filesystem::path libraries_ = data_ / "no-libraries";
    test::TempDir config_;
    std::filesystem::path autostartFile_ = config_ / "autostart/org.orvex.Orvex.desktop";
    bool virtualMouse_ = false;
    BluetoothSystem bluetooth_;
    MouseSearch mouseSearch_;
    DesktopColourPreference desktopColourScheme_;
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(MainWindowTest, StartsCentredWithItsTitleTrayIconLanguageAndStores) {
    Start();
    EXPECT_EQ(window_->WindowRect(), toolkit::Rect::At({560, 234}, CMainWnd::kSize));
    EXPECT_EQ(window_->Title(), "Orvex Wireless Gaming Mouse");
    EXPECT_EQ(window_->Icon(), "images/orvex.png");
    const toolkit::TrayIcon* tray = screen_.ShownTrayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->Tooltip(), "Orvex Wireless Gaming Mouse");
    EXPECT_EQ(tray->Icon(), "images/orvex.png");
    EXPECT_EQ(window_->LanguageId(), kLanguageEnglish);
    EXPECT_EQ(window_->FindControl<toolkit::Combo>("combo_lan")->SelectedIndex(), 1);
    EXPECT_EQ(Config(), "[SETTING]\nlanId=2\n");
    EXPECT_EQ(window_->Page().Profiles().Size(), 1U);
    EXPECT_NE(window_->Page().CurrentProfile(), nullptr);
    // No mouse was found: the window waits in the notification area.
    EXPECT_EQ(window_->Page().Connection().deviceAsleep, 1);
    EXPECT_TRUE(window_->FindControl("ms_1_sleep_label")->IsVisible());
    EXPECT_EQ(DeviceTabs().SelectedIndex(), -1);
    EXPECT_FALSE(window_->IsVisible());
}

// The driver libraries load in a fixed order, the cable's first: a missing one says so in a trace.
TEST_F(MainWindowTest, TheWiredDriverLibraryLoadsBeforeTheReceiverLibrary) {
    std::vector<std::string> libraries;
    platform::SetTraceSink([&libraries](std::string_view line) {
        for (const char* name : {"hiddriver_1", "hiddriver_2"}) {
            if (line.find(name) != std::string_view::npos) {
                libraries.emplace_back(name);
            }
        }
    });
    Start();
    platform::SetTraceSink(nullptr);
    EXPECT_EQ(libraries, (std::vector<std::string>{"hiddriver_2", "hiddriver_1"}));
}

TEST_F(MainWindowTest, AFirstStartInChinaChineseSpeaksChineseAndStoresIt) {
    Start(kChinaLocale);
    EXPECT_EQ(window_->LanguageId(), kLanguageChinese);
    EXPECT_EQ(window_->Title(), "Orvex 无线游戏鼠标");
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_apply_btn"), "应用");
    EXPECT_EQ(window_->FindControl<toolkit::Combo>("combo_lan")->SelectedIndex(), 0);
    EXPECT_EQ(Config(), "[SETTING]\nlanId=1\n");
}

TEST_F(MainWindowTest, StartsWhenNoKeyboardLayoutCanBeBuilt) {
    window_ = OpenMainWindow(toolkit_, {data_.path(), libraries_, kEnglishLocale, nullptr, virtualMouse_, bluetooth_,
                                        AutostartEntry(autostartFile_, "/opt/orvex/bin/orvex")});
    ASSERT_TRUE(window_->IsOpen());
    loop_.RunPending();
    ProfileRecord* profile = window_->Page().CurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->buttons[4].assignment = kKindShortcut;
    profile->buttons[4].shortcutModifiers = kModifierCtrl;
    profile->buttons[4].shortcutKey = 0x04;  // a letter: its name comes from the layout
    window_->Page().RefreshPage();
    EXPECT_EQ(window_->FindControl("ms_1_btn_key_5")->Text().rfind("Ctrl+", 0), 0u);
}

TEST_F(MainWindowTest, TheTitleSaysWhenTheMouseIsVirtual) {
    virtualMouse_ = true;
    Start();
    EXPECT_EQ(window_->Title(), "Orvex Wireless Gaming Mouse (virtual mouse)");
    user_.PickItem(*window_, "combo_lan", 0);
    EXPECT_EQ(window_->Title(), "Orvex 无线游戏鼠标 （虚拟鼠标）");
}

TEST_F(MainWindowTest, AStoredLanguageWinsOverTheLocale) {
    std::ofstream(data_ / "CONFIG.ini") << "[SETTING]\nlanId=2\n";
    Start(kChinaLocale);
    EXPECT_EQ(window_->LanguageId(), kLanguageEnglish);
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_apply_btn"), "Apply");
}

TEST_F(MainWindowTest, TheLanguageComboSwitchesAtOnceAndStoresTheChoice) {
    Start();
    user_.PickItem(*window_, "combo_lan", 0);
    EXPECT_EQ(window_->LanguageId(), kLanguageChinese);
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_apply_btn"), "应用");
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_check_dpi"), "DPI");
    EXPECT_EQ(window_->Title(), "Orvex 无线游戏鼠标");
    EXPECT_EQ(screen_.ShownTrayIcon()->Tooltip(), "Orvex 无线游戏鼠标");
    // The file worker writes the setting, off this thread.
    EXPECT_TRUE(RunPendingUntil([&] { return Config() == "[SETTING]\nlanId=1\n"; })) << Config();

    user_.PickItem(*window_, "combo_lan", 1);
    EXPECT_EQ(window_->LanguageId(), kLanguageEnglish);
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_apply_btn"), "Apply");
    EXPECT_TRUE(RunPendingUntil([&] { return Config() == "[SETTING]\nlanId=2\n"; })) << Config();
}

TEST_F(MainWindowTest, TheExitButtonHidesAndTheMinimiseButtonMinimises) {
    Start();
    user_.Click(*window_, "min_btn");
    EXPECT_TRUE(window_->IsMinimized());
    user_.Click(*window_, "exit_btn");
    EXPECT_FALSE(window_->IsVisible());
    EXPECT_TRUE(window_->IsOpen());
}

TEST_F(MainWindowTest, TheConnectionSummarySelectsThePageOrHidesTheWindow) {
    Start();
    window_->Show();
    ConnectMouse(true);
    EXPECT_TRUE(window_->DevicePresent());
    EXPECT_EQ(DeviceTabs().SelectedIndex(), 0);
    EXPECT_TRUE(window_->IsVisible());

    ConnectMouse(false);
    EXPECT_FALSE(window_->DevicePresent());
    EXPECT_EQ(DeviceTabs().SelectedIndex(), -1);
    EXPECT_FALSE(window_->IsVisible());

    ConnectMouse(true);
    EXPECT_EQ(DeviceTabs().SelectedIndex(), 0);
    EXPECT_FALSE(window_->IsVisible()) << "a mouse arriving later leaves a hidden window hidden";
}

TEST_F(MainWindowTest, WithoutANotificationAreaTheWindowStaysReachable) {
    screen_.SetNotificationArea(false);
    Start();
    ConnectMouse(false);
    EXPECT_TRUE(window_->IsVisible()) << "a hidden window could never be called back";
    EXPECT_EQ(DeviceTabs().SelectedIndex(), -1);
    EXPECT_TRUE(user_.IsDisplayed(*window_, "no_device_hint"));
    ConnectMouse(true);
    EXPECT_FALSE(window_->FindControl<toolkit::Control>("no_device_hint")->IsVisible());
    ConnectMouse(false);

    user_.Click(*window_, "exit_btn");
    loop_.RunPending();
    EXPECT_FALSE(window_->IsOpen()) << "the close button ends the program";
}

TEST_F(MainWindowTest, WithoutAMouseEveryRequestToShowOpensOneWarningAtATime) {
    Start();
    ConnectMouse(false);
    screen_.AnswerNextModal([&](WindowImplBase& box) {
        EXPECT_EQ(user_.TextOf(box, "warning"), toolkit_.GetResources().Text("no_device_text"));
        // The other ways to ask while the warning is open.
        Post(platform::SingleInstance::kShowWindowMessage);
        user_.ClickTrayIcon(toolkit::kLeftButtonUp);
        loop_.RunPending();
        user_.Click(box, "btn_ok");
    });
    user_.ClickTrayIcon(toolkit::kLeftButtonUp);
    loop_.RunPending();
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"MsgWnd"});
    EXPECT_FALSE(window_->IsVisible());

    screen_.AnswerNextModal([&](WindowImplBase& box) { user_.Click(box, "btn_cancel"); });
    Post(platform::SingleInstance::kShowWindowMessage);
    EXPECT_EQ(screen_.ModalHistory().size(), 2U) << "a closed warning opens again on the next request";
}

TEST_F(MainWindowTest, WithAMouseTheTrayBringsTheWindowBack) {
    Start();
    ConnectMouse(true);
    user_.Click(*window_, "min_btn");
    user_.Click(*window_, "exit_btn");
    user_.ClickTrayIcon(toolkit::kLeftButtonUp);
    loop_.RunPending();
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_FALSE(window_->IsMinimized());
    EXPECT_EQ(screen_.ForegroundWindow(), window_.get());
    EXPECT_TRUE(screen_.ModalHistory().empty());
}

TEST_F(MainWindowTest, TheTrayMenuOpensAboveThePointerAndOnlyOnce) {
    Start();
    ConnectMouse(true);
    user_.Click(*window_, "exit_btn");
    screen_.SetCursorPosition({1700, 1030});
    user_.ClickTrayIcon(toolkit::kRightButtonUp);
    loop_.RunPending();
    user_.ClickTrayIcon(toolkit::kRightButtonUp);
    loop_.RunPending();
    const toolkit::MenuWindow* menu = screen_.OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Position(), (toolkit::Point{1700, 980}));

    user_.ChooseMenuItem("configuration");
    loop_.RunPending();
    EXPECT_EQ(screen_.OpenMenu(), nullptr) << "the first menu was replaced, not left open";
    EXPECT_TRUE(window_->IsVisible());
}

// The tray menu's autostart switch, as the user sees it when opening the menu.
class MainWindowAutostartTest : public MainWindowTest {
protected:
    const toolkit::MenuItem& OpenAutostartItem() {
        user_.ClickTrayIcon(toolkit::kRightButtonUp);
        loop_.RunPending();
        return *screen_.OpenMenu()->FindItem("autostart");
    }

    void ChooseAutostart() {
        OpenAutostartItem();
        user_.ChooseMenuItem("autostart");
        loop_.RunPending();
    }
};

TEST_F(MainWindowAutostartTest, IsOffUntilSwitchedOnAndThenKeptInTheSettingsFile) {
    Start();
    EXPECT_FALSE(window_->AutostartOn());
    const toolkit::MenuItem& item = OpenAutostartItem();
    EXPECT_TRUE(item.visible);
    EXPECT_EQ(item.checked, false);
    EXPECT_EQ(toolkit_.GetResources().TextOf(item.text), "Start with the Desktop");
    EXPECT_FALSE(std::filesystem::exists(autostartFile_));

    user_.ChooseMenuItem("autostart");
    loop_.RunPending();
    EXPECT_TRUE(window_->AutostartOn());
    EXPECT_EQ(OpenAutostartItem().checked, true);
    // The file worker writes the entry and the setting, off this thread.
    EXPECT_TRUE(RunPendingUntil([&] { return Config() == "[SETTING]\nlanId=2\nautostart=1\n"; })) << Config();
    EXPECT_EQ(ReadAll(autostartFile_), AutostartEntryText("/opt/orvex/bin/orvex"));

    // The next start reads it back, and writes a deleted entry again.
    window_.reset();
    std::filesystem::remove(autostartFile_);
    Start();
    EXPECT_TRUE(window_->AutostartOn());
    EXPECT_TRUE(std::filesystem::exists(autostartFile_));

    ChooseAutostart();
    EXPECT_FALSE(window_->AutostartOn());
    EXPECT_TRUE(RunPendingUntil([&] { return Config() == "[SETTING]\nlanId=2\nautostart=0\n"; })) << Config();
    EXPECT_FALSE(std::filesystem::exists(autostartFile_));
    EXPECT_TRUE(screen_.ModalHistory().empty());
}

TEST_F(MainWindowAutostartTest, AnEntryThatCannotBeWrittenIsReportedAndLeavesTheSettingOff) {
    std::ofstream(config_ / "autostart") << "a file where the folder belongs";
    Start();
    screen_.AnswerNextModal([&](WindowImplBase& box) {
        EXPECT_EQ(user_.TextOf(box, "warning"), toolkit_.GetResources().Text("autostart_failed_text"));
        user_.Click(box, "btn_ok");
    });
    ChooseAutostart();
    EXPECT_TRUE(RunPendingUntil([&] { return !screen_.ModalHistory().empty(); })) << "told once the worker failed";
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"MsgWnd"});
    EXPECT_FALSE(window_->AutostartOn());
    EXPECT_EQ(Config(), "[SETTING]\nlanId=2\n");
    EXPECT_EQ(OpenAutostartItem().checked, false);
}

// Without a notification area the title bar's menu button reaches the switch, and a start with
// the desktop shows the window there.
TEST_F(MainWindowAutostartTest, IsOfferedAlsoWithoutANotificationArea) {
    screen_.SetNotificationArea(false);
    Start();
    user_.Click(*window_, "main_menu_btn");
    const toolkit::MenuWindow* menu = screen_.OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->FindItem("autostart")->visible);
    user_.ChooseMenuItem("autostart");
    loop_.RunPending();
    EXPECT_TRUE(window_->AutostartOn());
    EXPECT_TRUE(RunPendingUntil([&] { return std::filesystem::exists(autostartFile_); }));
}

TEST_F(MainWindowAutostartTest, AStartWithTheDesktopWaitsInTheNotificationArea) {
    Start();
    ConnectMouse(true);
    window_->Show();
    window_->StartInNotificationArea();
    EXPECT_FALSE(window_->IsVisible());
    EXPECT_TRUE(window_->IsOpen());

    screen_.SetNotificationArea(false);
    window_->Show();
    window_->StartInNotificationArea();
    EXPECT_TRUE(window_->IsVisible()) << "without a notification area nothing could call the window back";
}

TEST_F(MainWindowTest, ExitFromTheTrayMenuEndsTheProgram) {
    Start();
    user_.ClickTrayIcon(toolkit::kRightButtonUp);
    loop_.RunPending();
    user_.ChooseMenuItem("exit");
    loop_.RunPending();
    EXPECT_FALSE(window_->IsOpen());
    EXPECT_EQ(loop_.Run(), 0) << "the loop was told to quit";
}

// The title bar's menu button opens the tray menu's commands under itself, ending where it ends;
// showing the window, which is in sight already, is left out. Its Exit takes the tray's way out.
TEST_F(MainWindowTest, TheMenuButtonOpensTheTrayMenuBelowItself) {
    Start();
    ConnectMouse(true);
    window_->Show();
    user_.Click(*window_, "main_menu_btn");
    const toolkit::MenuWindow* menu = screen_.OpenMenu();
    ASSERT_NE(menu, nullptr);
    const toolkit::Rect button = window_->FindControl("main_menu_btn")->GetRect();
    const toolkit::Rect window = window_->WindowRect();
    EXPECT_EQ(menu->GetRect().top, window.top + button.bottom);
    EXPECT_EQ(menu->GetRect().right, window.left + button.right);
    std::vector<std::string> offered;
    for (const toolkit::MenuItem& item : menu->Items()) {
        if (item.visible) {
            offered.push_back(toolkit_.GetResources().TextOf(item.text));
        }
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"Start with the Desktop", "Exit"}));
    EXPECT_FALSE(window_->FindControl("btn_website")->IsVisible()) << "the project names no website";

    user_.ChooseMenuItem("exit");
    loop_.RunPending();
    EXPECT_FALSE(window_->IsOpen());
    EXPECT_EQ(loop_.Run(), 0) << "the loop was told to quit";
}

// Until the user picks a scheme the desktop's preference decides at each start; the skin button
// switches at once, and the choice is kept and wins over the desktop from then on.
TEST_F(MainWindowTest, TheSkinButtonSwitchesTheColourSchemeAndKeepsTheChoice) {
    int asked = 0;
    desktopColourScheme_ = [&asked] {
        ++asked;
        return std::optional<toolkit::ColourScheme>(toolkit::ColourScheme::Light);
    };
    Start();
    ConnectMouse(true);
    window_->Show();
    EXPECT_EQ(screen_.ShownColourScheme(), toolkit::ColourScheme::Light);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Config(), "[SETTING]\nlanId=2\n") << "following the desktop is no choice of the user";

    user_.Click(*window_, "skin_btn");
    EXPECT_EQ(screen_.ShownColourScheme(), toolkit::ColourScheme::Dark);
    EXPECT_TRUE(RunPendingUntil([&] { return Config() == "[SETTING]\nlanId=2\nskin=dark\n"; })) << Config();

    window_.reset();
    Start();
    EXPECT_EQ(screen_.ShownColourScheme(), toolkit::ColourScheme::Dark);
    EXPECT_EQ(asked, 1) << "a stored choice needs no question to the desktop";
    ConnectMouse(true);
    window_->Show();
    user_.Click(*window_, "skin_btn");
    EXPECT_EQ(screen_.ShownColourScheme(), toolkit::ColourScheme::Light);
    EXPECT_TRUE(RunPendingUntil([&] { return Config() == "[SETTING]\nlanId=2\nskin=light\n"; })) << Config();
}

struct DpiPopupCase {
    platform::LParam units;
    const char* text;
};

class MainWindowDpiPopupTest : public MainWindowTest, public ::testing::WithParamInterface<DpiPopupCase> {};

TEST_P(MainWindowDpiPopupTest, ShowsTheStagesResolution) {
    Start();
    Post(ui::kDpiStageMessage, 0, GetParam().units);
    const ui::CDPIMsg* popup = window_->DpiPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(screen_.FindWindow("DPIWnd"), popup);
    EXPECT_EQ(user_.TextOf(*window_->DpiPopup(), "dpi_label"), GetParam().text);
    EXPECT_EQ(popup->WindowRect(), toolkit::Rect::At({1710, 980}, {200, 50}));
    EXPECT_TRUE(popup->Style().topmost);
}

INSTANTIATE_TEST_SUITE_P(Stages, MainWindowDpiPopupTest,
                         ::testing::Values(DpiPopupCase{16, "DPI :800"}, DpiPopupCase{200, "DPI :10000"},
                                           DpiPopupCase{201, "DPI :10100"}));

TEST_F(MainWindowTest, TheDpiPopupStaysOneAndClosesTwoSecondsAfterTheLastChange) {
    Start();
    Post(ui::kDpiStageMessage, 0, 16);
    ui::CDPIMsg* first = window_->DpiPopup();
    loop_.AdvanceBy(1500ms);
    Post(ui::kDpiStageMessage, 0, 201);
    EXPECT_EQ(window_->DpiPopup(), first);
    EXPECT_EQ(user_.TextOf(*first, "dpi_label"), "DPI :10100");

    loop_.AdvanceBy(1999ms);
    EXPECT_NE(screen_.FindWindow("DPIWnd"), nullptr);
    loop_.AdvanceBy(1ms);
    EXPECT_EQ(screen_.FindWindow("DPIWnd"), nullptr);
    EXPECT_EQ(window_->DpiPopup(), nullptr);
    EXPECT_FALSE(loop_.TimerInterval(*window_->Handle(), ui::kDpiPopupTimer));

    Post(ui::kDpiStageMessage, 0, 32);
    ASSERT_NE(window_->DpiPopup(), nullptr);
    EXPECT_EQ(user_.TextOf(*window_->DpiPopup(), "dpi_label"), "DPI :1600");
}

// Names a parameterised test after its row.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

// The stored current profile, as the last save left it.
ProfileRecord StoredCurrentProfile(const std::filesystem::path& data) {
    storage::ProfileList profiles;
    storage::ProfileStore(data).LoadProfileStore(profiles, u"Profile");
    return *profiles.Current();
}

std::int32_t StoredDpiStage(const std::filesystem::path& data) { return StoredCurrentProfile(data).dpiStage; }

// The colour the picker's fourth swatch ("mouse_dpi_color_4") gives.
constexpr std::uint32_t kPickedColour = FromRgb({0x00, 0x7F, 0xFF});

struct ApplyRequestCase {
    const char* name;
    std::int32_t wiredState;
    std::int32_t deviceAsleep;
    bool delayed;  // through timer 513 instead of message 1541
    bool applied;
};

class MainWindowApplyTest : public MainWindowTest, public ::testing::WithParamInterface<ApplyRequestCase> {};

// The apply worker takes each request in turn; ending the window waits for it, so the store on
// disk then tells whether the apply ran.
TEST_P(MainWindowApplyTest, TheWorkerAppliesOnlyToAnAwakeAttachedMouse) {
    const ApplyRequestCase& row = GetParam();
    Start();
    ConnectionMode& connection = window_->Page().Connection();
    connection.wiredState = row.wiredState;
    connection.deviceAsleep = row.deviceAsleep;
    const std::int32_t stored = StoredDpiStage(data_.path());
    ASSERT_NE(stored, 5);
    window_->Page().CurrentProfile()->dpiStage = 5;
    if (row.delayed) {
        window_->SetTimer(ui::kDelayedApplyTimer, 200ms);
        loop_.AdvanceBy(200ms);
        EXPECT_FALSE(loop_.TimerInterval(*window_->Handle(), ui::kDelayedApplyTimer)) << "fires once";
    } else {
        Post(ui::kApplyRequestMessage);
    }
    if (row.applied) {
        // The apply restarts the receiver watchdog and hides its busy indicator on this thread.
        // The virtual time stands still meanwhile, so the watchdog cannot expire before it is seen.
        const toolkit::Control& ring = *window_->FindControl("apply_ring");
        ASSERT_TRUE(RunPendingUntil([&] {
            return loop_.TimerInterval(*window_->Handle(), ui::kReceiverWatchdogTimer) == 6000ms && !ring.IsVisible();
        }));
    }
    window_.reset();
    EXPECT_EQ(StoredDpiStage(data_.path()), row.applied ? 5 : stored);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, MainWindowApplyTest,
    ::testing::Values(ApplyRequestCase{"Cable", ConnectionMode::kAttached, 0, false, true},
                      ApplyRequestCase{"DelayedRequest", ConnectionMode::kAttached, 0, true, true},
                      ApplyRequestCase{"NoConnection", ConnectionMode::kNeverAttached, 0, false, false},
                      ApplyRequestCase{"DetachedCable", ConnectionMode::kDetached, 0, false, false},
                      ApplyRequestCase{"Asleep", ConnectionMode::kAttached, 1, false, false}),
    CaseName<ApplyRequestCase>);

// The driver libraries' messages as the main window receives them: presence (wParam 1 attached,
// 0 detached) and status (code word, value).
// The window in sight, as the user has it while watching the mouse.
// What the HID device lists answer: the receiver as given, the cable never listed.
HidAccessQuery ReceiverAccess(std::optional<platform::HidAccess> receiver) {
    return [receiver](std::uint16_t /*vendorId*/, std::uint16_t productId) {
        return productId == kReceiverDriverIds.productId ? receiver : platform::HidAccess::NotListed;
    };
}

struct NotFoundCase {
    const char* name;
    std::optional<platform::HidAccess> receiver;
    std::vector<platform::BluetoothDeviceNode> bluetoothDevices;
    std::optional<bool> adapterPowered;
    bool installedProgram;
    LocaleEnvironment locale;
    const char* says;  // a piece of what the window says
};

const platform::BluetoothDeviceNode kPairedMouseAway{
    platform::BluetoothDeviceNode::kDisconnected, "Mouse", {"BLUEZ\\DEV_D6E2B5D2C3A1", "BLUEZ\\VID&02045E_PID&0086_REV&0100"}};

class MainWindowNotFoundTest : public MainWindowTest, public ::testing::WithParamInterface<NotFoundCase> {};

// Without a notification area the window stays in sight and says in place of the page why no
// mouse can be reached and what to do; a request to show the window warns with the same words.
TEST_P(MainWindowNotFoundTest, TheWindowSaysWhyNoMouseCanBeReached) {
    const NotFoundCase& row = GetParam();
    auto stack = std::make_shared<test::FakeBluetoothLe>();
    stack->SetDevices(row.bluetoothDevices);
    stack->SetAdapterPowered(row.adapterPowered);
    bluetooth_.stack = stack;
    mouseSearch_ = {ReceiverAccess(row.receiver), row.installedProgram};
    screen_.SetNotificationArea(false);
    Start(row.locale);

    const auto hintSays = [&] { return user_.TextOf(*window_, "no_device_hint").find(row.says) != std::string::npos; };
    EXPECT_TRUE(RunPendingUntil(hintSays)) << user_.TextOf(*window_, "no_device_hint");
    EXPECT_TRUE(user_.IsDisplayed(*window_, "no_device_hint"));
    std::string warning;
    screen_.AnswerNextModal([&](WindowImplBase& box) {
        warning = user_.TextOf(box, "warning");
        user_.Click(box, "btn_ok");
    });
    Post(platform::SingleInstance::kShowWindowMessage);
    EXPECT_EQ(warning, user_.TextOf(*window_, "no_device_hint"));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, MainWindowNotFoundTest,
    ::testing::Values(
        NotFoundCase{"NothingPluggedIn", platform::HidAccess::NotListed, {}, true, false, kEnglishLocale,
                     "No mouse found. Connect the mouse"},
        NotFoundCase{"ReceiverThatMayNotBeOpenedFromASourceBuild", platform::HidAccess::Refused, {}, true, false,
                     kEnglishLocale,
                     "In the Orvex source folder, run \"sudo cp packaging/60-orvex.rules /etc/udev/rules.d/ && sudo "
                     "udevadm control --reload-rules\", then unplug the cable or the receiver and plug it in again."},
        NotFoundCase{"ReceiverThatMayNotBeOpenedWhenInstalled", platform::HidAccess::Refused, {}, true, true,
                     kEnglishLocale,
                     "Run \"sudo udevadm control --reload-rules && sudo udevadm trigger --action=change "
                     "--subsystem-match=hidraw\", then unplug"},
        NotFoundCase{"ReceiverThatMayNotBeOpenedInChinese", platform::HidAccess::Refused, {}, true, false,
                     kChinaLocale, "无权打开它"},
        NotFoundCase{"PairedMouseAway", platform::HidAccess::NotListed, {kPairedMouseAway}, true, false,
                     kEnglishLocale, "The mouse is paired over Bluetooth but not connected."},
        NotFoundCase{"PairedMouseWithBluetoothOff", std::nullopt, {kPairedMouseAway}, false, false, kEnglishLocale,
                     "but Bluetooth is off on this computer. Turn Bluetooth on"}),
    CaseName<NotFoundCase>);

// The receiver is in, but its mouse says nothing: the page's connection line says so in a few
// words, and its hint (tooltip and description) says what to do.
TEST_F(MainWindowTest, APageWithASilentMouseBehindTheReceiverSaysItMaySleepOrBeOutOfRange) {
    mouseSearch_.hidAccess = ReceiverAccess(platform::HidAccess::Opens);
    Start();
    Post(ui::kReceiverPresenceMessage, 1);
    loop_.AdvanceBy(ConnectionTracker::kAttachSettleTime);
    ASSERT_TRUE(window_->DevicePresent());

    EXPECT_TRUE(RunPendingUntil([&] { return user_.TextOf(*window_, "ms_1_sleep_label") == "Asleep or out of range"; }))
        << user_.TextOf(*window_, "ms_1_sleep_label");
    const toolkit::Control& label = *window_->FindControl("ms_1_sleep_label");
    EXPECT_TRUE(label.IsVisible());
    EXPECT_EQ(toolkit_.GetResources().Text(label.HintKey()),
              "The 2.4 GHz receiver is plugged in, but the mouse does not answer: it is asleep, switched off or out of "
              "range. Move the mouse or press one of its buttons to wake it, check that it is switched on and "
              "charged, and keep it near the receiver.");
}

class MainWindowDeviceTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        window_->Show();
    }

    void Attach(platform::MessageId presence) {
        Post(presence, 1);
        loop_.AdvanceBy(ConnectionTracker::kAttachSettleTime);
    }
    [[nodiscard]] ConnectionMode& Connection() { return window_->Page().Connection(); }
    [[nodiscard]] toolkit::Control& ControlNamed(const char* name) { return *window_->FindControl(name); }
    [[nodiscard]] bool TimerArmed(platform::TimerId id) { return loop_.TimerInterval(*window_->Handle(), id).has_value(); }
};

class MainWindowEndTest;

// A way the program ends.
struct EndingCase {
    const char* name;
    bool notificationArea;
    std::function<void(MainWindowEndTest& test)> end;
};

void PrintTo(const EndingCase& row, std::ostream* out) { *out << row.name; }

class MainWindowEndTest : public MainWindowTest, public ::testing::WithParamInterface<EndingCase> {
public:
    toolkit::headless::ScriptedUser& User() { return user_; }
    CMainWnd& Window() { return *window_; }
    platform::fake::ManualEventLoop& Loop() { return loop_; }
    using MainWindowTest::Post;
};

// The user opens the colour picker of stage 1 with the cable in, the cable goes, and the user
// picks a colour: the mouse never gets it, and the page says so. The program then ends; the colour
// is kept all the same, whichever way the program ends.
TEST_P(MainWindowEndTest, KeepsAnEditTheMouseNeverGot) {
    const EndingCase& row = GetParam();
    screen_.SetNotificationArea(row.notificationArea);
    Start();
    window_->Show();
    Post(ui::kWiredPresenceMessage, 1);
    loop_.AdvanceBy(ConnectionTracker::kAttachSettleTime);
    ASSERT_TRUE(window_->DevicePresent());
    ASSERT_NE(StoredCurrentProfile(data_.path()).dpiColor[0], kPickedColour);

    screen_.AnswerNextModal([&](WindowImplBase& picker) {
        Post(ui::kWiredPresenceMessage, 0);
        user_.Click(picker, "mouse_dpi_color_4");
        user_.Click(picker, "confirm_btn");
    });
    user_.Click(*window_, "ms_1_btn_dpi_color_1");
    loop_.RunPending();
    ASSERT_EQ(window_->Page().Connection().wiredState, ConnectionMode::kDetached);
    EXPECT_EQ(window_->Page().CurrentProfile()->dpiColor[0], kPickedColour);
    EXPECT_TRUE(window_->FindControl("ms_1_label_unsent")->IsVisible());

    row.end(*this);
    loop_.RunPending();
    EXPECT_FALSE(window_->IsOpen());
    EXPECT_EQ(loop_.Run(), 0) << "the loop was told to quit";
    window_.reset();
    EXPECT_EQ(StoredCurrentProfile(data_.path()).dpiColor[0], kPickedColour);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainWindowEndTest,
    ::testing::Values(EndingCase{"TheTrayMenusExit", true,
                                 [](MainWindowEndTest& test) {
                                     test.User().ClickTrayIcon(toolkit::kRightButtonUp);
                                     test.Loop().RunPending();
                                     test.User().ChooseMenuItem("exit");
                                 }},
                      EndingCase{"TheCloseButtonWithoutATray", false,
                                 [](MainWindowEndTest& test) { test.User().Click(test.Window(), "exit_btn"); }},
                      // As the termination watch posts a SIGTERM (a logout, `kill`).
                      EndingCase{"TheSystemsRequest", true,
                                 [](MainWindowEndTest& test) { test.Post(ui::kEndRequestMessage, SIGTERM); }}),
    CaseName<EndingCase>);

struct BatteryCase {
    const char* name;
    bool wired;
    platform::LParam value;
    const char* label;
    bool labelIsKey;
    bool charging;
};

class MainWindowBatteryTest : public MainWindowDeviceTest, public ::testing::WithParamInterface<BatteryCase> {};

TEST_P(MainWindowBatteryTest, ABatteryStatusShowsTheLevelOrTheChargingDisplay) {
    const BatteryCase& row = GetParam();
    if (row.wired) {
        Attach(ui::kWiredPresenceMessage);
    }
    Post(row.wired ? ui::kWiredStatusMessage : ui::kReceiverStatusMessage, 0x4086, row.value);

    EXPECT_EQ(ControlNamed("ms_1_label_power").Text(), row.label);
    EXPECT_EQ(ControlNamed("ms_1_label_power").IsResourceText(), row.labelIsKey);
    EXPECT_EQ(TimerArmed(ui::kChargeAnimationTimer), row.charging);
    EXPECT_EQ(loop_.TimerInterval(*window_->Handle(), ui::kReceiverWatchdogTimer), 6000ms);
    EXPECT_EQ(Connection().deviceAsleep, 0);
    EXPECT_EQ(Connection().receiverOnline, row.wired ? 0 : 1) << "over the cable the receiver is not what talks";
    EXPECT_EQ(ControlNamed("ms_1_wireless").IsVisible(), !row.wired);
    EXPECT_FALSE(ControlNamed("ms_1_sleep_label").IsVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MainWindowBatteryTest,
    ::testing::Values(BatteryCase{"ReceiverLevel", false, 0x3A01, "58%", false, false},
                      BatteryCase{"ReceiverAbove100", false, 0x6501, "100%", false, false},
                      BatteryCase{"ReceiverCharging", false, 0x0003, "charging_text", true, true},
                      BatteryCase{"CableCharged", true, 0x0002, "100%", false, false},
                      BatteryCase{"CableCharging", true, 0x3A01, "charging_text", true, true}),
    CaseName<BatteryCase>);

struct FollowCase {
    const char* name;
    platform::WParam codeWord;
    platform::LParam value;
    std::int32_t ProfileRecord::*field;
    std::int32_t expected;
    const char* selectedOption;  // null: the lighting combo
};

class MainWindowFollowTest : public MainWindowDeviceTest, public ::testing::WithParamInterface<FollowCase> {};

// A change made with the mouse's own buttons becomes the current and the applied profile, is
// saved, and the page shows it without raising notifications.
TEST_P(MainWindowFollowTest, TheProfileAndThePageFollowTheMouse) {
    const FollowCase& row = GetParam();
    Post(ui::kReceiverStatusMessage, row.codeWord, row.value);

    ProfileRecord& current = *window_->Page().CurrentProfile();
    EXPECT_EQ(current.*row.field, row.expected);
    const ProfileRecord applied = window_->Page().AppliedProfile();
    EXPECT_EQ(std::memcmp(&current, &applied, sizeof(ProfileRecord)), 0) << "the next apply sends nothing back";
    // The apply worker saves it, off this thread.
    EXPECT_TRUE(RunPendingUntil([&] {
        storage::ProfileList stored;
        storage::ProfileStore(data_.path()).LoadProfileStore(stored, u"Profile");
        return stored.Current() != nullptr && stored.Current()->*row.field == row.expected;
    }));
    if (row.selectedOption != nullptr) {
        EXPECT_TRUE(window_->FindControl<toolkit::Option>(row.selectedOption)->IsSelected());
    } else {
        EXPECT_EQ(window_->FindControl<toolkit::Combo>("ms_1_combo_light")->SelectedIndex(), row.expected);
        EXPECT_TRUE(ControlNamed("ms_1_ver_breathspeed").IsVisible());
        EXPECT_FALSE(ControlNamed("ms_1_hor_light_color").IsVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MainWindowFollowTest,
    ::testing::Values(FollowCase{"DpiStage", 0x1086, 3, &ProfileRecord::dpiStage, 2, "ms_1_option_dpi_step_3"},
                      FollowCase{"PollingRate", 0x2086, 4, &ProfileRecord::pollingRate, 1, "ms_1_btn_prate_2"},
                      FollowCase{"LightEffect", 0x7086, 0x0035, &ProfileRecord::lightMode, 3, nullptr}),
    CaseName<FollowCase>);

TEST_F(MainWindowDeviceTest, ADpiStageChangeOpensThePopupWithThatStagesValue) {
    window_->Page().CurrentProfile()->dpiValue[2] = 32;
    Post(ui::kReceiverStatusMessage, 0x1086, 3);
    ASSERT_NE(window_->DpiPopup(), nullptr);
    EXPECT_EQ(user_.TextOf(*window_->DpiPopup(), "dpi_label"), "DPI :1600");
}

TEST_F(MainWindowDeviceTest, MalformedStatusChangesNothing) {
    const std::int32_t stage = window_->Page().CurrentProfile()->dpiStage;
    for (const auto& [codeWord, value] : std::vector<std::pair<platform::WParam, platform::LParam>>{
             {0x1086, 9}, {0x1087, 3}, {0x9086, 3}, {0x7F00, 3}}) {
        Post(ui::kReceiverStatusMessage, codeWord, value);
    }
    EXPECT_EQ(window_->Page().CurrentProfile()->dpiStage, stage);
    EXPECT_EQ(window_->DpiPopup(), nullptr);
    EXPECT_EQ(Connection().receiverState, ConnectionMode::kNeverAttached);
}

// The attach pause runs on a timer: the loop goes on meanwhile, and a second attach during the
// pause is ignored like one while attached.
TEST_F(MainWindowDeviceTest, AnAttachTakesEffectOneSecondAfterTheFirstMessage) {
    Post(ui::kReceiverPresenceMessage, 1);
    loop_.AdvanceBy(500ms);
    Post(ui::kReceiverStatusMessage, 0x7F00, 1);  // the same attach through the data message
    Post(ui::kReceiverStatusMessage, 0x4086, 0x3A01);
    EXPECT_EQ(ControlNamed("ms_1_label_power").Text(), "58%") << "the loop keeps running during the pause";
    EXPECT_EQ(Connection().receiverState, ConnectionMode::kNeverAttached);

    loop_.AdvanceBy(499ms);
    EXPECT_EQ(Connection().receiverState, ConnectionMode::kNeverAttached);
    loop_.AdvanceBy(1ms);
    EXPECT_EQ(Connection().receiverState, ConnectionMode::kAttached);
    EXPECT_EQ(Connection().anyConnected, 1);
    EXPECT_TRUE(window_->DevicePresent());
    EXPECT_TRUE(ControlNamed("ms_1_wireless").IsVisible());
    EXPECT_FALSE(TimerArmed(ui::kReceiverAttachTimer)) << "the second attach did not start another pause";

    Post(ui::kReceiverPresenceMessage, 1);
    EXPECT_FALSE(TimerArmed(ui::kReceiverAttachTimer)) << "an attach while attached is ignored";
}

// The cable's own battery status can come before its attach pause is over: it is the cable's,
// and says nothing about a receiver.
TEST_F(MainWindowDeviceTest, BatteryOverACableStillSettlingIsNotTheReceivers) {
    Post(ui::kWiredPresenceMessage, 1);
    Post(ui::kWiredStatusMessage, 0x4086, 0x3A01);
    EXPECT_EQ(Connection().receiverOnline, 0);
    EXPECT_FALSE(ControlNamed("ms_1_wireless").IsVisible());
    EXPECT_EQ(ControlNamed("ms_1_label_power").Text(), "charging_text");

    loop_.AdvanceBy(ConnectionTracker::kAttachSettleTime);
    EXPECT_EQ(Connection().wiredState, ConnectionMode::kAttached);
    EXPECT_FALSE(ControlNamed("ms_1_wireless").IsVisible());
}

TEST_F(MainWindowDeviceTest, ADetachDuringThePauseCancelsTheAttach) {
    Post(ui::kWiredPresenceMessage, 1);
    Post(ui::kWiredPresenceMessage, 0);
    loop_.AdvanceBy(ConnectionTracker::kAttachSettleTime);
    EXPECT_EQ(Connection().wiredState, ConnectionMode::kDetached);
    EXPECT_EQ(Connection().deviceAsleep, 1);
    EXPECT_FALSE(ControlNamed("ms_1_wired").IsVisible());
}

TEST_F(MainWindowDeviceTest, SixSilentSecondsTakeTheReceiverOfflineButLeaveItAttached) {
    Attach(ui::kReceiverPresenceMessage);
    Post(ui::kReceiverStatusMessage, 0x4086, 0x3A01);
    ASSERT_EQ(Connection().receiverOnline, 1);
    loop_.AdvanceBy(5999ms);
    EXPECT_EQ(Connection().receiverOnline, 1);
    loop_.AdvanceBy(1ms);
    EXPECT_EQ(Connection().receiverOnline, 0);
    EXPECT_EQ(Connection().receiverState, ConnectionMode::kAttached);
    EXPECT_FALSE(ControlNamed("ms_1_wireless").IsVisible());
    EXPECT_TRUE(ControlNamed("ms_1_sleep_label").IsVisible());
    EXPECT_EQ(Connection().deviceAsleep, 0) << "the watchdog leaves deviceAsleep alone";
    EXPECT_FALSE(TimerArmed(ui::kReceiverWatchdogTimer));
}

// Nobody sees the charging animation of a hidden or minimized window: it pauses, and goes on
// when the window comes back.
TEST_F(MainWindowDeviceTest, TheChargingAnimationRunsOnlyWhileTheWindowIsInSight) {
    Attach(ui::kWiredPresenceMessage);
    ASSERT_TRUE(TimerArmed(ui::kChargeAnimationTimer));
    const std::pair<std::function<void()>, bool> steps[] = {
        {[&] { window_->Hide(); }, false},     {[&] { window_->Show(); }, true},
        {[&] { window_->Minimize(); }, false}, {[&] { window_->Hide(); }, false},
        {[&] { window_->Restore(); }, false},  {[&] { window_->Show(); }, true},
    };
    for (const auto& [step, animating] : steps) {
        step();
        EXPECT_EQ(TimerArmed(ui::kChargeAnimationTimer), animating);
    }

    // Charged: the charging display ends, and showing the window starts nothing.
    window_->Hide();
    Post(ui::kWiredStatusMessage, 0x4086, 0x6402);
    window_->Show();
    EXPECT_FALSE(TimerArmed(ui::kChargeAnimationTimer));
}

TEST_F(MainWindowDeviceTest, TheCableChargesUntilItIsPulled) {
    Attach(ui::kWiredPresenceMessage);
    EXPECT_EQ(Connection().wiredState, ConnectionMode::kAttached);
    EXPECT_EQ(Connection().deviceAsleep, 0);
    EXPECT_TRUE(ControlNamed("ms_1_wired").IsVisible());
    EXPECT_EQ(ControlNamed("ms_1_label_power").Text(), "charging_text");
    EXPECT_TRUE(TimerArmed(ui::kChargeAnimationTimer));
    EXPECT_TRUE(window_->DevicePresent());

    Post(ui::kWiredPresenceMessage, 0);
    EXPECT_EQ(Connection().wiredState, ConnectionMode::kDetached);
    EXPECT_EQ(Connection().deviceAsleep, 1);
    EXPECT_EQ(ControlNamed("ms_1_label_power").Text(), "");
    EXPECT_FALSE(ControlNamed("ms_1_label_power").IsResourceText());
    EXPECT_FALSE(TimerArmed(ui::kChargeAnimationTimer));
    EXPECT_TRUE(ControlNamed("ms_1_sleep_label").IsVisible());
    EXPECT_FALSE(window_->DevicePresent());
}

// The Bluetooth mouse on an in-memory stack, which lists its interface and its device.
class MainWindowBluetoothTest : public MainWindowDeviceTest {
protected:
    static constexpr char kAddress[] = "d6e2b5d2c3a1";

    void SetUp() override {
        MainWindowTest::SetUp();
        stack_->AddInterface(test::MouseInterface(kAddress));
        stack_->SetDevices({test::ConnectedDevice(kAddress)});
    }

    void StartWithMouse(bool listed) {
        bluetooth_ = {stack_, [listed] { return std::optional<bool>(listed); }};
        Start();
    }

    // The stack's thread reporting an interface of the Bluetooth mouse.
    void ReportInterface(platform::DeviceInterfaceEvent event, const std::string& name) {
        stack_->ReportInterface(event, name);
        loop_.RunPending();
    }

    [[nodiscard]] bool Registered() const {
        const auto registrations = stack_->Registrations();
        return !registrations.empty() && registrations.back().active;
    }

    // The user opens the colour picker of stage 1, the mouse goes, and the user picks
    // kPickedColour: the mouse misses it.
    void PickColourWhileTheMouseGoes() {
        screen_.AnswerNextModal([&](WindowImplBase& picker) {
            ReportInterface(platform::DeviceInterfaceEvent::Removal, kInterface);
            user_.Click(picker, "mouse_dpi_color_4");
            user_.Click(picker, "confirm_btn");
        });
        user_.Click(*window_, "ms_1_btn_dpi_color_1");
        loop_.RunPending();
        ASSERT_EQ(Connection().bleConnected, 0);
        ASSERT_EQ(window_->Page().CurrentProfile()->dpiColor[0], kPickedColour);
    }

    // Whether the mouse was sent the current profile's DPI report, and the apply is over.
    [[nodiscard]] bool MouseGotTheDpiStages() {
        const Report dpiReport = BuildDpiReport(*window_->Page().CurrentProfile());
        const auto writes = stack_->Writes();
        return std::any_of(writes.begin(), writes.end(), [&](const auto& write) { return write.value == dpiReport; }) &&
               !ControlNamed("apply_ring").IsVisible();
    }

    static constexpr char kInterface[] = "/dev_vid&02045e_pid&0086_d6e2b5d2c3a1";

    std::shared_ptr<test::FakeBluetoothLe> stack_ = std::make_shared<test::FakeBluetoothLe>();
};

TEST_F(MainWindowBluetoothTest, AMouseListedAtStartShowsItsChannelAndRegistersTwoSecondsLater) {
    StartWithMouse(true);
    EXPECT_EQ(Connection().bleConnected, 1);
    EXPECT_EQ(Connection().anyConnected, 1);
    EXPECT_EQ(Connection().deviceAsleep, 0);
    EXPECT_TRUE(window_->DevicePresent());
    EXPECT_TRUE(ControlNamed("ms_1_BLE").IsVisible());
    EXPECT_FALSE(ControlNamed("ms_1_sleep_label").IsVisible());
    EXPECT_FALSE(ControlNamed("ms_1_check_prate").IsVisible()) << "Bluetooth never carries the polling rate";

    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay - 1ms);
    EXPECT_FALSE(Registered());
    loop_.AdvanceBy(1ms);
    EXPECT_FALSE(TimerArmed(ui::kBluetoothRegistrationTimer)) << "fires once";
    EXPECT_TRUE(RunPendingUntil([&] { return Registered(); }));
}

TEST_F(MainWindowBluetoothTest, NotifiedStatusShowsTheBatteryAndFollowsTheMouse) {
    StartWithMouse(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));
    const toolkit::Control& power = ControlNamed("ms_1_label_power");

    stack_->Notify(std::vector<std::uint8_t>{0x86, 0x40, 0x01, 57});
    EXPECT_TRUE(RunPendingUntil([&] { return power.Text() == "57%"; }));
    EXPECT_EQ(Connection().receiverOnline, 0) << "the receiver's watchdog is not involved";

    stack_->Notify(std::vector<std::uint8_t>{0x86, 0x40, 0x03, 0x00});
    EXPECT_TRUE(RunPendingUntil([&] { return power.Text() == "charging_text"; }));
    EXPECT_TRUE(TimerArmed(ui::kChargeAnimationTimer));

    const std::int32_t shownRate = window_->Page().CurrentProfile()->pollingRate;
    stack_->Notify(std::vector<std::uint8_t>{0x86, 0x20, 0x04, 0x00});
    EXPECT_TRUE(RunPendingUntil([&] { return window_->Page().CurrentProfile()->pollingRate == 4; }))
        << "the mouse's own value is kept";
    EXPECT_EQ(window_->Page().AppliedProfile().pollingRate, 4);
    EXPECT_NE(shownRate, 4);

    stack_->Notify(std::vector<std::uint8_t>{0x86, 0x10, 0x03});
    stack_->Notify(std::vector<std::uint8_t>{});
    stack_->Notify(std::vector<std::uint8_t>{0x86, 0x10, 0x03, 0x00});
    EXPECT_TRUE(RunPendingUntil([&] { return window_->Page().CurrentProfile()->dpiStage == 2; }));
    EXPECT_NE(window_->DpiPopup(), nullptr);
}

// A mouse that notifies its status far faster than the window's thread handles it: what waits
// for the window stays one message per kind, and the last battery level and DPI stage win.
TEST_F(MainWindowBluetoothTest, AStatusFloodWaitsAsOneMessagePerKindAndTheLastValuesWin) {
    StartWithMouse(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));

    constexpr int kFlood = 20003;
    for (int status = 1; status <= kFlood; ++status) {
        stack_->Notify(std::vector<std::uint8_t>{0x86, 0x40, 0x01, static_cast<std::uint8_t>(status % 100)});
        stack_->Notify(std::vector<std::uint8_t>{0x86, 0x10, static_cast<std::uint8_t>(1 + status % 8), 0x00});
    }
    EXPECT_EQ(loop_.QueuedMessages(*window_->Handle()), 2u);

    loop_.RunPending();
    EXPECT_EQ(ControlNamed("ms_1_label_power").Text(), std::to_string(kFlood % 100) + "%");
    EXPECT_EQ(window_->Page().CurrentProfile()->dpiStage, kFlood % 8);
    EXPECT_EQ(window_->Page().AppliedProfile().dpiStage, kFlood % 8);
    EXPECT_TRUE(window_->FindControl<toolkit::Option>("ms_1_option_dpi_step_" + std::to_string(1 + kFlood % 8))
                    ->IsSelected());
}

// Pulling the cable leaves the Bluetooth mouse awake: later edits are still applied and saved.
TEST_F(MainWindowBluetoothTest, ACablePulledBesideBluetoothLeavesTheMouseAwake) {
    StartWithMouse(true);
    Attach(ui::kWiredPresenceMessage);
    Post(ui::kWiredPresenceMessage, 0);
    EXPECT_EQ(Connection().wiredState, ConnectionMode::kDetached);
    EXPECT_EQ(Connection().deviceAsleep, 0);
    EXPECT_FALSE(ControlNamed("ms_1_sleep_label").IsVisible());
    EXPECT_TRUE(window_->DevicePresent());

    window_->Page().CurrentProfile()->dpiStage = 5;
    Post(ui::kApplyRequestMessage);
    const toolkit::Control& ring = *window_->FindControl("apply_ring");
    ASSERT_TRUE(RunPendingUntil([&] {
        return loop_.TimerInterval(*window_->Handle(), ui::kReceiverWatchdogTimer).has_value() && !ring.IsVisible();
    })) << "the apply ran";
    window_.reset();
    EXPECT_EQ(StoredDpiStage(data_.path()), 5);
}

// The receiver in front of Bluetooth, its mouse online but never acknowledging (its driver
// library is missing, so no try goes out): the page says that the mouse did not confirm the
// change, and once the receiver is gone the next apply sends the unconfirmed section again,
// over Bluetooth, and the page stops saying so.
TEST_F(MainWindowBluetoothTest, AnUnconfirmedChangeIsShownAndSentAgainWithTheNextApply) {
    StartWithMouse(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));
    Post(ui::kApplyRequestMessage);
    const toolkit::Control& ring = ControlNamed("apply_ring");
    ASSERT_TRUE(RunPendingUntil([&] { return stack_->Writes().size() == 4 && !ring.IsVisible(); }))
        << "0C, 04, 05 and 08, and the apply is over";
    const toolkit::Control& notConfirmed = ControlNamed("ms_1_label_not_confirmed");
    EXPECT_FALSE(notConfirmed.IsVisible());

    Connection().receiverState = ConnectionMode::kAttached;
    Connection().receiverOnline = 1;
    window_->Page().CurrentProfile()->lightColor = 0x00FF00;
    Post(ui::kApplyRequestMessage);
    ASSERT_TRUE(RunPendingUntil([&] { return notConfirmed.IsVisible(); }));
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_label_not_confirmed"), "The mouse did not confirm the change");
    const toolkit::Control& unsent = ControlNamed("ms_1_label_unsent");
    EXPECT_TRUE(RunPendingUntil([&] { return unsent.IsVisible(); })) << "the change is not on the mouse yet";
    EXPECT_EQ(window_->Page().AppliedProfile().lightColor, 0x00FF00U) << "what was sent";
    EXPECT_EQ(stack_->Writes().size(), 4U);

    Connection().receiverState = ConnectionMode::kDetached;
    Post(ui::kApplyRequestMessage);
    ASSERT_TRUE(RunPendingUntil([&] { return !notConfirmed.IsVisible(); }));
    EXPECT_TRUE(RunPendingUntil([&] { return !unsent.IsVisible(); })) << "confirmed";
    const auto writes = stack_->Writes();
    ASSERT_EQ(writes.size(), 5U);
    EXPECT_EQ(writes.back().value, BuildLightingReport(*window_->Page().CurrentProfile()));
}

// Whatever the user imports, no report reaches the mouse that leaves it without a left click: a
// stored profile that lost its left click is mended (and the user told) before the first apply,
// and files that are not one whole, sound profile are refused with a message, join nothing and
// send nothing.
TEST_F(MainWindowBluetoothTest, NoReportThatReachesTheMouseLeavesItWithoutALeftClick) {
    {
        storage::ProfileList profiles;
        test::TurnEveryButtonOff(storage::CreateDefaultProfile(profiles, u"Game"));
        std::string error;
        ASSERT_TRUE(storage::ProfileStore(data_.path()).SaveProfileStore(profiles, error)) << error;
    }
    std::vector<std::string> messages;
    const auto readMessage = [&] {
        screen_.AnswerNextModal([&](WindowImplBase& box) {
            messages.push_back(user_.TextOf(box, "warning"));
            user_.Click(box, "btn_ok");
        });
    };
    readMessage();
    StartWithMouse(true);
    window_->Show();
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].rfind(toolkit_.GetResources().Text("profiles_mended_text"), 0), 0U) << messages[0];

    auto noLeftClick = test::DefaultProfile();
    test::TurnEveryButtonOff(*noLeftClick);
    for (const std::string& content : {test::RandomBytes(100), test::RandomBytes(sizeof(ProfileRecord)),
                                       test::ProfileFileBytes(*noLeftClick)}) {
        const std::filesystem::path file = data_ / "imported.pro";
        std::ofstream(file, std::ios::binary) << content;
        const std::size_t shown = messages.size();
        readMessage();
        screen_.AnswerNextFileDialog([file](const toolkit::FileDialogRequest&) { return file; });
        user_.Click(*window_, "ms_1_profile_import_btn");
        ASSERT_TRUE(RunPendingUntil([&] { return messages.size() > shown; }));
        EXPECT_EQ(messages.back().find(toolkit_.GetResources().Text("import_failed_text")), 0U) << messages.back();
    }
    EXPECT_EQ(window_->Page().Profiles().Size(), 1U);

    Post(ui::kApplyRequestMessage);
    const toolkit::Control& ring = ControlNamed("apply_ring");
    ASSERT_TRUE(RunPendingUntil([&] { return stack_->Writes().size() == 4 && !ring.IsVisible(); }))
        << "0C, 04, 05 and 08, and the apply is over";
    const auto writes = stack_->Writes();
    const auto buttons = std::find_if(writes.begin(), writes.end(), [](const auto& write) {
        return HasCommand(write.value, ReportCommand::Buttons);
    });
    ASSERT_NE(buttons, writes.end());
    EXPECT_EQ(std::vector<std::uint8_t>(buttons->value.begin() + 3, buttons->value.begin() + 6),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x00}))
        << "button 1 does the left click";
}

// The Bluetooth mouse goes while the colour picker is open, and the colour picked misses it; when
// it comes back and is registered for, it is sent what it lacks, and the page stops saying that
// something waits for it.
TEST_F(MainWindowBluetoothTest, AChangeTheMouseMissedReachesItWhenItComesBack) {
    StartWithMouse(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));
    PickColourWhileTheMouseGoes();
    const toolkit::Control& unsent = ControlNamed("ms_1_label_unsent");
    EXPECT_TRUE(unsent.IsVisible());

    ReportInterface(platform::DeviceInterfaceEvent::Arrival, kInterface);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    EXPECT_TRUE(RunPendingUntil([&] { return MouseGotTheDpiStages() && !unsent.IsVisible(); }))
        << "the returning mouse gets the colour";
    EXPECT_EQ(window_->Page().AppliedProfile().dpiColor[0], kPickedColour);
}

// The program ends while the mouse is away, with a colour it never got. The next start says at
// once that edits wait for the mouse, and sends them as soon as the mouse is registered for.
TEST_F(MainWindowBluetoothTest, AnEditLeftUnsentAtTheEndReachesTheMouseAfterTheNextStart) {
    StartWithMouse(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));
    PickColourWhileTheMouseGoes();
    window_.reset();
    const std::filesystem::path mark = data_ / "ms_1" / "unsent";
    EXPECT_TRUE(std::filesystem::exists(mark));

    Start();
    const toolkit::Control& unsent = ControlNamed("ms_1_label_unsent");
    EXPECT_TRUE(unsent.IsVisible());
    EXPECT_EQ(window_->Page().CurrentProfile()->dpiColor[0], kPickedColour);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    EXPECT_TRUE(RunPendingUntil([&] { return MouseGotTheDpiStages() && !unsent.IsVisible(); }));
    EXPECT_TRUE(RunPendingUntil([&] { return !std::filesystem::exists(mark); }))
        << "nothing is left for a later start, the polling rate that Bluetooth never carries included";
}

// Names are compared in upper case; only a name with both identifiers counts, and a removal
// always runs the absence.
TEST_F(MainWindowBluetoothTest, TheMouseComesAndGoesWithItsInterface) {
    using platform::DeviceInterfaceEvent;
    StartWithMouse(false);
    EXPECT_EQ(Connection().bleConnected, 0);
    EXPECT_TRUE(ControlNamed("ms_1_sleep_label").IsVisible());

    ReportInterface(DeviceInterfaceEvent::Arrival, "/dev_vid&02045e_pid&0087_d6e2b5d2c3a1");
    EXPECT_EQ(Connection().bleConnected, 0);

    ReportInterface(DeviceInterfaceEvent::Arrival, "/dev_vid&02045e_pid&0086_d6e2b5d2c3a1");
    EXPECT_EQ(Connection().bleConnected, 1);
    EXPECT_EQ(Connection().anyConnected, 1);
    EXPECT_TRUE(ControlNamed("ms_1_BLE").IsVisible());
    EXPECT_TRUE(window_->DevicePresent());
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    ASSERT_TRUE(RunPendingUntil([&] { return Registered(); }));

    ReportInterface(DeviceInterfaceEvent::Removal, "/DEV_VID&02045E_PID&0086_D6E2B5D2C3A1");
    EXPECT_EQ(Connection().bleConnected, 0);
    EXPECT_EQ(Connection().anyConnected, 0);
    EXPECT_FALSE(ControlNamed("ms_1_BLE").IsVisible());
    EXPECT_TRUE(ControlNamed("ms_1_sleep_label").IsVisible());
    EXPECT_FALSE(window_->DevicePresent());
    EXPECT_TRUE(RunPendingUntil([&] { return !Registered(); })) << "the registration is removed";

    ReportInterface(DeviceInterfaceEvent::Removal, "/dev_vid&02045e_pid&0086_d6e2b5d2c3a1");
    EXPECT_EQ(Connection().bleConnected, 0);
}

// The window on the system's Bluetooth stack, talking to a BlueZ of the test's own on a private
// system bus; the mouse is listed at start and registered for two seconds later.
class MainWindowBlueZTest : public MainWindowDeviceTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        bluetooth_ = {platform::ConnectSystemBluetooth(), [] { return std::optional<bool>(true); }};
        Start();
        loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
        ASSERT_TRUE(RunPendingUntil([&] { return bluez_.Activity().notifying; }));
    }
    // The window goes before the bus it talks to.
    void TearDown() override { window_.reset(); }

    test::PrivateSystemBus bus_;
    sim::MockBluez bluez_{bus_.Address()};
};

TEST_F(MainWindowBlueZTest, AppliesShowsTheBatteryAndLetsTheMouseGo) {
    const Report dpiReport = BuildDpiReport(*window_->Page().CurrentProfile());
    Post(ui::kApplyRequestMessage);
    EXPECT_TRUE(RunPendingUntil([&] {
        const std::vector<sim::GattValue> writes = bluez_.Activity().writes;
        return std::find(writes.begin(), writes.end(), dpiReport) != writes.end();
    })) << "the DPI report reaches the mouse as its bytes";

    bluez_.WithMouse([](sim::VirtualMouse& mouse) { mouse.SetBatteryPercent(57); });
    EXPECT_TRUE(RunPendingUntil([&] { return ControlNamed("ms_1_label_power").Text() == "57%"; }));

    bluez_.Disconnect();
    EXPECT_TRUE(RunPendingUntil([&] { return Connection().bleConnected == 0 && !bluez_.Activity().notifying; }));
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 1);
    EXPECT_FALSE(ControlNamed("ms_1_BLE").IsVisible());
    EXPECT_FALSE(window_->DevicePresent());
}

// The window on BlueZ without the mouse at start: it comes through BlueZ's signals, here on its
// first connection, when BlueZ resolves its services before it has read the Modalias that
// carries the mouse's identifiers.
class MainWindowBluetoothArrivalTest : public MainWindowDeviceTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        bluetooth_ = {platform::ConnectSystemBluetooth(), [] { return std::optional<bool>(false); }};
        Start();
    }
    // The window goes before the bus it talks to.
    void TearDown() override { window_.reset(); }

    void ExpectMouseShown(bool shown) {
        EXPECT_TRUE(RunPendingUntil([&] { return Connection().bleConnected == (shown ? 1 : 0); }));
        EXPECT_EQ(ControlNamed("ms_1_BLE").IsVisible(), shown);
        EXPECT_EQ(window_->DevicePresent(), shown);
    }

    test::PrivateSystemBus bus_;
    std::optional<sim::MockBluez> bluez_{std::in_place, bus_.Address(),
                                         sim::MockDeviceOptions{.connected = false, .modaliasAfterServices = true}};
};

TEST_F(MainWindowBluetoothArrivalTest, TheMouseIsFoundOnceItsIdentifiersFollowItsServices) {
    EXPECT_EQ(Connection().bleConnected, 0);

    bluez_->Connect();

    ExpectMouseShown(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    EXPECT_TRUE(RunPendingUntil([&] { return bluez_->Activity().notifying; }));
    bluez_->WithMouse([](sim::VirtualMouse& mouse) { mouse.SetBatteryPercent(57); });
    EXPECT_TRUE(RunPendingUntil([&] { return ControlNamed("ms_1_label_power").Text() == "57%"; }));
}

// BlueZ stopping says nothing about its devices; the mouse goes with it all the same.
TEST_F(MainWindowBluetoothArrivalTest, TheMouseGoesWhenBluezStopsAndComesBackWithIt) {
    bluez_->Connect();
    ExpectMouseShown(true);

    bluez_.reset();
    ExpectMouseShown(false);

    bluez_.emplace(bus_.Address());
    ExpectMouseShown(true);
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    EXPECT_TRUE(RunPendingUntil([&] { return bluez_->Activity().notifying; }));
}

// A BlueZ that does not answer while the window starts, with the mouse linked: the HID
// enumeration does not list it, so only BlueZ's answer can tell the window about it.
class MainWindowSilentBluezTest : public MainWindowDeviceTest {
protected:
    void SetUp() override { MainWindowTest::SetUp(); }
    // The window goes before the bus it talks to.
    void TearDown() override { window_.reset(); }

    test::PrivateSystemBus bus_;
    sim::MockBluez bluez_{bus_.Address()};
};

// BlueZ answers only after the window's initialisation has returned, so the mouse it shows
// came from an answer the initialisation did not wait for; it arrives as the presence messages
// of the other channels do, through the window's queue.
TEST_F(MainWindowSilentBluezTest, TheWindowStartsWithoutWaitingAndTheMouseComesOnceBluezAnswers) {
    bluetooth_ = {platform::ConnectSystemBluetooth(), [] { return std::optional<bool>(false); }};
    bluez_.StopAnswering();
    Start();
    EXPECT_EQ(Connection().bleConnected, 0);
    EXPECT_FALSE(ControlNamed("ms_1_BLE").IsVisible());

    bluez_.ResumeAnswering();

    EXPECT_TRUE(RunPendingUntil([&] { return Connection().bleConnected == 1; }));
    EXPECT_TRUE(ControlNamed("ms_1_BLE").IsVisible());
    EXPECT_TRUE(window_->DevicePresent());
    loop_.AdvanceBy(ConnectionTracker::kBluetoothRegistrationDelay);
    EXPECT_TRUE(RunPendingUntil([&] { return bluez_.Activity().notifying; }));
}

TEST_F(MainWindowTest, TheScrollTimerBringsTheEndOfTheSettingsIntoView) {
    Start();
    auto& settings = *window_->FindControl<toolkit::Container>("ms_1_ver_setting");
    ASSERT_EQ(settings.ScrollPosition(), 0);
    window_->SetTimer(ui::kSettingsScrollTimer, 10ms);
    loop_.AdvanceBy(10ms);
    EXPECT_GT(settings.ScrollPosition(), 0);
    const int end = settings.ScrollPosition();
    settings.ScrollToEnd();
    EXPECT_EQ(settings.ScrollPosition(), end);
    EXPECT_FALSE(loop_.TimerInterval(*window_->Handle(), ui::kSettingsScrollTimer));
}

TEST_F(MainWindowTest, TheChargingTimerKeepsRunning) {
    Start();
    window_->SetTimer(ui::kChargeAnimationTimer, 30ms);
    loop_.AdvanceBy(90ms);
    EXPECT_EQ(window_->FindControl<toolkit::ProgressBar>("ms_1_progress_power")->Value(), 4);
    EXPECT_EQ(loop_.TimerInterval(*window_->Handle(), ui::kChargeAnimationTimer), 30ms);
}

class MainWindowHookTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        libraries_ = ORVEX_FAKE_HOOK_DIR;
    }
};

TEST_F(MainWindowHookTest, TheHookTableReachesThePageAndTheHooksAreRemovedAtTheEnd) {
    Start();
    ASSERT_TRUE(window_->Hook().IsLoaded());
    const macros::HookFunctionTable& table = window_->Hook().Table();
    EXPECT_EQ(window_->Page().HookTable(), &table);
    for (const void* entry : {reinterpret_cast<const void*>(table.installmousehook),
                              reinterpret_cast<const void*>(table.removemousehook),
                              reinterpret_cast<const void*>(table.enablemousehook),
                              reinterpret_cast<const void*>(table.installhook),
                              reinterpret_cast<const void*>(table.removehook),
                              reinterpret_cast<const void*>(table.enablehook),
                              reinterpret_cast<const void*>(table.mousewheelenable)}) {
        EXPECT_NE(entry, nullptr);
    }
    // Read the log through a handle of our own, which keeps the library loaded after the window.
    platform::SharedLibrary library =
        platform::SharedLibrary::Load(libraries_ / platform::SharedLibraryFileName("Hook"));
    const auto calls = library.ResolveFunction<const char*()>("fake_hook_calls");
    ASSERT_NE(calls, nullptr);
    const std::string before = calls();

    user_.ClickTrayIcon(toolkit::kRightButtonUp);
    loop_.RunPending();
    user_.ChooseMenuItem("exit");
    loop_.RunPending();
    EXPECT_EQ(std::string(calls()).substr(before.size()), (before.empty() ? "" : ",") + std::string("removemousehook,removehook"));
    EXPECT_FALSE(window_->Hook().IsLoaded());
    EXPECT_EQ(window_->Page().HookTable()->removehook, nullptr);
}

// Two instances on one rendezvous folder, as two programs of one user.
// Every file of folder by name, with its content.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadAll(entry.path());
    }
    return files;
}

// An orvexctl command holds the data folder's lock as the window starts. Its name is file
// content, here one that would clear a terminal and turn the text after it around.
class MainWindowDataFolderTest : public MainWindowTest {
protected:
    static constexpr const char* kHolder = "orvexctl \x1b[2J\u202Eevil";

    // Stores a profile and a macro, lets the tool hold the lock until releaseAfter has passed on
    // the start's virtual clock, and starts the window as the program does.
    void StartWhileTheToolHoldsTheLock(std::chrono::milliseconds releaseAfter) {
        storage::ProfileList profiles;
        storage::CreateDefaultProfile(profiles, u"Work");
        storage::MacroLibrary macros;
        storage::MacroLibraryStore macroStore(data_.path());
        std::string error;
        ASSERT_TRUE(storage::ProfileStore(data_.path()).SaveProfileStore(profiles, error)) << error;
        storage::CreateMacro(macros, u"Combo", macroStore, error);
        ASSERT_EQ(error, "");
        tool_ = platform::DataFolderLock::TryAcquire(data_.path(), kHolder);
        ASSERT_TRUE(tool_->IsHeld());
        stored_ = FilesIn(data_ / "ms_1");

        test::LockReleasingClock clock(tool_, releaseAfter);
        MainWindowEnvironment environment = Environment();
        dataLock_.emplace(LockDataFolder(environment, clock));
        Start(std::move(environment));
        ConnectMouse(true);  // the page shows
    }

    // Picks DPI stage 5 of the current profile, adds the profile "Office", and imports a profile
    // "Game" whose macro button brings a macro the library lacks.
    void EditAddAndImport() {
        user_.Click(*window_, "ms_1_option_dpi_step_5");
        screen_.AnswerNextModal([&](WindowImplBase& dialog) {
            user_.TypeText(dialog, "edit_name", "Office");
            user_.Click(dialog, "btn_ok");
        });
        user_.Click(*window_, "ms_1_profile_add_btn");

        auto game = test::DefaultProfile();
        WriteTextField(game->name, u"Game");
        test::AssignMacro(*game, 4, test::kExampleMacro);
        WriteTextField(game->buttons[3].macroName, u"Played");
        const std::filesystem::path file = data_ / "game.pro";
        std::ofstream(file, std::ios::binary) << test::ProfileFileBytes(*game);
        screen_.AnswerNextFileDialog([file](const toolkit::FileDialogRequest&) { return file; });
        user_.Click(*window_, "ms_1_profile_import_btn");
    }

    // Answers the next modal window, a message box, with OK, keeping its text.
    void ReadMessage() {
        screen_.AnswerNextModal([this](WindowImplBase& box) {
            messages_.push_back(user_.TextOf(box, "warning"));
            user_.Click(box, "btn_ok");
        });
    }

    std::optional<platform::DataFolderLock> tool_;
    std::optional<platform::DataFolderLock> dataLock_;
    std::map<std::string, std::string> stored_;
    std::vector<std::string> messages_;
};

// The window does not write over what the tool does: it opens without the lock, says who holds
// the data folder (the name isolated, its controls shown as pictures) and that nothing is saved,
// and leaves the store files as they were through an edit, a new profile and an import.
TEST_F(MainWindowDataFolderTest, AWindowStartedWhileAToolHoldsTheDataFolderWritesNoStore) {
    ReadMessage();
    StartWhileTheToolHoldsTheLock(std::chrono::minutes(1));
    ASSERT_FALSE(dataLock_->IsHeld());
    const toolkit::ResourceManager& texts = toolkit_.GetResources();
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0], texts.Text("data_folder_busy_text") + "\n" + texts.Text("data_folder_holder_text") + " " +
                                ui::DisplayName(ToUtf16(kHolder)));
    EXPECT_EQ(messages_[0].find('\x1b'), std::string::npos);

    EditAddAndImport();
    ReadMessage();
    ASSERT_TRUE(RunPendingUntil([&] { return messages_.size() == 2; }));
    EXPECT_EQ(messages_[1].rfind(texts.Text("import_failed_text"), 0), 0U) << messages_[1];
    EXPECT_EQ(window_->Page().Profiles().Size(), 2U) << "the new profile stays in the window";
    EXPECT_TRUE(RunPendingUntil([&] { return window_->FindControl("ms_1_label_not_saved")->IsVisible(); }));
    window_.reset();  // writes what is still to be written
    EXPECT_EQ(FilesIn(data_ / "ms_1"), stored_);
    EXPECT_EQ(messages_.size(), 2U);
}

// A tool that lets go while the start waits leaves the lock to the window, which saves.
TEST_F(MainWindowDataFolderTest, AToolThatLetsGoWhileTheStartWaitsLeavesTheWindowTheLock) {
    StartWhileTheToolHoldsTheLock(std::chrono::seconds(1));
    ASSERT_TRUE(dataLock_->IsHeld());
    EXPECT_FALSE(platform::DataFolderLock::TryAcquire(data_.path(), "orvexctl").IsHeld());

    EditAddAndImport();
    ASSERT_TRUE(RunPendingUntil([&] { return window_->Page().Profiles().Size() == 3; }));
    window_.reset();
    storage::ProfileList profiles;
    storage::ProfileStore(data_.path()).LoadProfileStore(profiles, u"Profile");
    ASSERT_EQ(profiles.Size(), 3U);
    EXPECT_EQ(profiles.At(0).dpiStage, 4);
    EXPECT_EQ(storage::NameOf(profiles.At(1)), u"Office");
    EXPECT_EQ(storage::NameOf(profiles.At(2)), u"Game");
    storage::MacroLibrary macros;
    storage::MacroLibraryStore(data_.path()).LoadMacroLibrary(macros);
    EXPECT_EQ(macros.Size(), 2U);
}

class SecondInstanceTest : public MainWindowTest {
protected:
    // Runs the second instance's start on its own thread while this loop serves the first.
    int StartSecondInstance() {
        const std::unique_ptr<platform::SingleInstance> second = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
        EXPECT_TRUE(second->AnotherInstanceRuns());
        std::future<std::optional<int>> exitCode =
            std::async(std::launch::async, [&] { return HandOverToRunningInstance(*second, kInstanceAnswerTimeout, err_); });
        loop_.RunUntil([&] { return exitCode.wait_for(0s) == std::future_status::ready; });
        const std::optional<int> code = exitCode.get();
        return code.value_or(0);
    }

    test::TempDir runtime_;
    std::ostringstream err_;
};

TEST_F(SecondInstanceTest, WithAMouseTheFirstShowsItsWindowAndTheSecondEndsWithOne) {
    Start();
    const auto first = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
    ASSERT_FALSE(first->AnotherInstanceRuns());
    first->Listen(loop_, window_->InstanceRequests());
    ConnectMouse(true);
    user_.Click(*window_, "exit_btn");

    EXPECT_EQ(StartSecondInstance(), kExitAnotherInstance);
    EXPECT_TRUE(RunPendingUntil([&] { return window_->IsVisible(); }));
    EXPECT_EQ(screen_.ForegroundWindow(), window_.get());
}

TEST_F(SecondInstanceTest, WithoutAMouseTheSecondEndsAtOnceAndTheFirstWarnsAfterwards) {
    Start();
    const auto first = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
    first->Listen(loop_, window_->InstanceRequests());
    screen_.AnswerNextModal([&](WindowImplBase& box) { user_.Click(box, "btn_ok"); });

    EXPECT_EQ(StartSecondInstance(), kExitAnotherInstance);
    EXPECT_EQ(err_.str(), "");
    EXPECT_TRUE(RunPendingUntil([&] { return !screen_.ModalHistory().empty(); }));
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"MsgWnd"});
    EXPECT_FALSE(window_->IsVisible()) << "without a mouse the window stays in the notification area";
}

TEST(HandOverTest, TheFirstInstanceGoesOn) {
    test::TempDir runtime;
    const auto first = platform::LocalSocketInstance::Acquire(runtime.path(), "ORVEX");
    std::ostringstream err;
    EXPECT_EQ(HandOverToRunningInstance(*first, kInstanceAnswerTimeout, err), std::nullopt);
}

}  // namespace
}  // namespace orvex::app
