#include "app/MainWnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "platform/linux/LocalSocketInstance.h"
#include "support/ShippedToolkit.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/TrayIcon.h"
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
    void Start(const LocaleEnvironment& locale = kEnglishLocale) {
        window_ = OpenMainWindow(toolkit_, {data_.path(), libraries_, locale, test::NewXkbLayout("us")});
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

    [[nodiscard]] std::string Config() const { return ReadAll(data_ / "CONFIG.ini"); }
    [[nodiscard]] toolkit::TabLayout& DeviceTabs() { return *window_->FindControl<toolkit::TabLayout>("device_tab_switch"); }

    test::TempDir data_;
    std::filesystem::path libraries_ = data_ / "no-libraries";
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(MainWindowTest, StartsCentredWithItsTitleTrayIconLanguageAndStores) {
    Start();
    EXPECT_EQ(window_->WindowRect(), toolkit::Rect::At({560, 234}, CMainWnd::kSize));
    EXPECT_TRUE(window_->IsVisible());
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
    EXPECT_EQ(DeviceTabs().SelectedIndex(), 0);
}

TEST_F(MainWindowTest, AFirstStartInChinaChineseSpeaksChineseAndStoresIt) {
    Start(kChinaLocale);
    EXPECT_EQ(window_->LanguageId(), kLanguageChinese);
    EXPECT_EQ(window_->Title(), "Orvex 无线游戏鼠标");
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_apply_btn"), "应用");
    EXPECT_EQ(window_->FindControl<toolkit::Combo>("combo_lan")->SelectedIndex(), 0);
    EXPECT_EQ(Config(), "[SETTING]\nlanId=1\n");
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
    EXPECT_EQ(Config(), "[SETTING]\nlanId=1\n");

    user_.PickItem(*window_, "combo_lan", 1);
    EXPECT_EQ(window_->LanguageId(), kLanguageEnglish);
    EXPECT_EQ(user_.TextOf(*window_, "ms_1_apply_btn"), "Apply");
    EXPECT_EQ(Config(), "[SETTING]\nlanId=2\n");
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

TEST_F(MainWindowTest, ExitFromTheTrayMenuEndsTheProgram) {
    Start();
    user_.ClickTrayIcon(toolkit::kRightButtonUp);
    loop_.RunPending();
    user_.ChooseMenuItem("exit");
    loop_.RunPending();
    EXPECT_FALSE(window_->IsOpen());
    EXPECT_EQ(loop_.Run(), 0) << "the loop was told to quit";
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

TEST_F(MainWindowTest, ApplyRequestsGoToTheWorkersQueue) {
    Start();
    Post(ui::kApplyRequestMessage, 7, 9);
    const std::optional<platform::Message> now = window_->Page().ApplyQueue().Wait();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->id, 1536U);  // the apply worker's "apply now"
    EXPECT_EQ(now->wParam, 7U);
    EXPECT_EQ(now->lParam, 9);

    // A delayed apply: timer 513 fires once and requests the apply.
    window_->SetTimer(ui::kDelayedApplyTimer, 200ms);
    loop_.AdvanceBy(200ms);
    EXPECT_FALSE(loop_.TimerInterval(*window_->Handle(), ui::kDelayedApplyTimer));
    const std::optional<platform::Message> delayed = window_->Page().ApplyQueue().Wait();
    ASSERT_TRUE(delayed);
    EXPECT_EQ(delayed->id, 1536U);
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
class SecondInstanceTest : public MainWindowTest {
protected:
    // Runs the second instance's start on its own thread while this loop serves the first.
    int StartSecondInstance() {
        const std::unique_ptr<platform::SingleInstance> second = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
        EXPECT_TRUE(second->AnotherInstanceRuns());
        std::future<std::optional<int>> exitCode =
            std::async(std::launch::async, [&] { return HandOverToRunningInstance(*second); });
        loop_.RunUntil([&] { return exitCode.wait_for(0s) == std::future_status::ready; });
        const std::optional<int> code = exitCode.get();
        return code.value_or(0);
    }

    test::TempDir runtime_;
};

TEST_F(SecondInstanceTest, WithAMouseTheFirstShowsItsWindowAndTheSecondEndsWithOne) {
    Start();
    const auto first = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
    ASSERT_FALSE(first->AnotherInstanceRuns());
    first->Listen(loop_, window_->InstanceRequests());
    ConnectMouse(true);
    user_.Click(*window_, "exit_btn");

    EXPECT_EQ(StartSecondInstance(), kExitAnotherInstance);
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_EQ(screen_.ForegroundWindow(), window_.get());
}

TEST_F(SecondInstanceTest, WithoutAMouseTheFirstWarnsOnceBeforeTheSecondEnds) {
    Start();
    const auto first = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
    first->Listen(loop_, window_->InstanceRequests());
    screen_.AnswerNextModal([&](WindowImplBase& box) { user_.Click(box, "btn_ok"); });

    EXPECT_EQ(StartSecondInstance(), kExitAnotherInstance);
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"MsgWnd"});
    EXPECT_TRUE(window_->IsVisible()) << "nothing connected was reported, so the window stays as it was";
}

TEST(HandOverTest, TheFirstInstanceGoesOn) {
    test::TempDir runtime;
    const auto first = platform::LocalSocketInstance::Acquire(runtime.path(), "ORVEX");
    EXPECT_EQ(HandOverToRunningInstance(*first), std::nullopt);
}

}  // namespace
}  // namespace orvex::app
