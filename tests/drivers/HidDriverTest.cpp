// The driver libraries as the program uses them: loaded with dlopen from the program folder,
// against the fake hidapi (the test runs with its folder first on LD_LIBRARY_PATH).

#include <dlfcn.h>
#include <link.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/model/SettingsReports.h"
#include "drivers/hiddriver/hiddriver.h"
#include "support/PostedMessages.h"
#include "support/SimulatedMouse.h"

namespace orvex {
namespace {

using ::testing::Contains;
using ::testing::Field;
using ::testing::Not;

constexpr auto kPatience = std::chrono::seconds(10);

constexpr std::uint32_t kReceiverData = 1537;
constexpr std::uint32_t kReceiverPresence = 1538;
constexpr std::uint32_t kWiredData = 1539;
constexpr std::uint32_t kWiredPresence = 1540;

using test::Posted;
using test::PostedMessages;

// One driver library loaded from the program folder, with its seven entry points.
class DriverLibrary : public hiddriver::EntryPoints {
public:
    explicit DriverLibrary(const std::string& file)
        : handle_(::dlopen((std::string(ORVEX_OUTPUT_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            ADD_FAILURE() << ::dlerror();
            return;
        }
        static_cast<hiddriver::EntryPoints&>(*this) = hiddriver::ResolveEntryPoints([this](const char* name) {
            void* const symbol = ::dlsym(handle_, name);
            EXPECT_NE(symbol, nullptr) << name;
            return symbol;
        });
    }
    ~DriverLibrary() {
        if (handle_ != nullptr) {
            closeFeatureDevice();
            closeDevMonitor();
            ::dlclose(handle_);
        }
    }
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    [[nodiscard]] bool Loaded() const { return getFeature != nullptr; }

    // Chooses the device and starts following it, as the program does at start.
    void Start(std::uint16_t productId, PostedMessages& window, std::uint32_t data, std::uint32_t presence) {
        setVidPid(0x1D57, productId);
        const auto handle = window.Window<HidDriverWindow>();
        openDevMonitor(&handle, data, presence);
    }

    bool Send(const Report& report) const {
        return setFeature(report.data(), static_cast<std::uint32_t>(report.size())) != 0;
    }

private:
    void* handle_;
};

// The hidapi library the drivers were linked with at load time; nothing when none is loaded.
std::optional<std::filesystem::path> LoadedHidapi() {
    void* const hidapi = ::dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (hidapi == nullptr) {
        return std::nullopt;
    }
    link_map* map = nullptr;
    ::dlinfo(hidapi, RTLD_DI_LINKMAP, &map);
    std::filesystem::path path = map->l_name;
    ::dlclose(hidapi);
    return path;
}

class HidDriver : public ::testing::Test {
protected:
    // Plugs in channels ("wired,receiver"), loads both libraries and starts their monitors.
    void Start(const char* channels, const char* batteryIntervalMs = "3600000") {
        mouse_.emplace(channels, batteryIntervalMs);
        receiver_ = std::make_unique<DriverLibrary>("hiddriver_1.so");
        wired_ = std::make_unique<DriverLibrary>("hiddriver_2.so");
        ASSERT_TRUE(receiver_->Loaded() && wired_->Loaded());

        const std::optional<std::filesystem::path> hidapi = LoadedHidapi();
        ASSERT_TRUE(hidapi.has_value());
        ASSERT_TRUE(std::filesystem::equivalent(hidapi->parent_path(), ORVEX_SIM_LIB_DIR))
            << "the drivers loaded " << *hidapi << "; run through ctest, which puts the fake first";

        receiver_->Start(0xFA60, receiverWindow_, kReceiverData, kReceiverPresence);
        wired_->Start(0x2056, wiredWindow_, kWiredData, kWiredPresence);
    }

    void TearDown() override {
        if (receiver_) {
            receiver_->closeFeatureDevice();
            receiver_->closeDevMonitor();
        }
        if (wired_) {
            wired_->closeFeatureDevice();
            wired_->closeDevMonitor();
        }
        receiver_.reset();
        wired_.reset();
        mouse_.reset();
    }

    std::string Control(const std::string& command) const { return mouse_->Control(command); }
    std::vector<std::string> LogLines() const { return mouse_->LogLines(); }

    // Made first and ended last: the driver libraries live inside its life.
    std::optional<test::SimulatedMouse> mouse_;
    PostedMessages receiverWindow_;
    PostedMessages wiredWindow_;
    std::unique_ptr<DriverLibrary> receiver_;
    std::unique_ptr<DriverLibrary> wired_;
};

// hidapi's initialisation, enumeration and opening keep global state, so both libraries enter
// them under their shared lock: the fake hidapi ends the process on a call made without it.
// Starting the monitors and opening the devices makes each of those calls.
TEST_F(HidDriver, BothLibrariesEnterHidapiUnderTheSharedLock) {
    Start("wired,receiver");
    EXPECT_EQ(receiver_->openFeatureDevice(), 1);
    EXPECT_EQ(wired_->openFeatureDevice(), 1);
}

TEST_F(HidDriver, EachLibraryFollowsItsOwnChannel) {
    Start("wired");
    EXPECT_EQ(receiver_->openFeatureDevice(), 0);
    EXPECT_NE(wired_->openFeatureDevice(), 0);

    ASSERT_EQ(Control("plug receiver"), "ok");
    ASSERT_TRUE(receiverWindow_.WaitFor({kReceiverPresence, 1, 0}));
    EXPECT_NE(receiver_->openFeatureDevice(), 0);

    ASSERT_EQ(Control("unplug receiver"), "ok");
    ASSERT_TRUE(receiverWindow_.WaitFor({kReceiverPresence, 0, 0}));
    EXPECT_EQ(receiver_->openFeatureDevice(), 0);
    EXPECT_NE(wired_->openFeatureDevice(), 0);
    EXPECT_THAT(wiredWindow_.All(), Not(Contains(Field(&Posted::message, kWiredPresence))));
}

TEST_F(HidDriver, ReportsReachTheMouseOverTheirChannel) {
    Start("wired,receiver");
    ASSERT_NE(receiver_->openFeatureDevice(), 0);
    ASSERT_NE(wired_->openFeatureDevice(), 0);
    ProfileRecord profile{};
    ApplyDefaults(profile);
    profile.pollingRate = 0;
    profile.lightColor = 0x00FF00;

    EXPECT_TRUE(receiver_->Send(BuildPollingRateReport(profile)));
    EXPECT_TRUE(receiverWindow_.WaitFor({kReceiverData, 0x5086, 0}));
    EXPECT_TRUE(wired_->Send(BuildLightingReport(profile)));

    EXPECT_EQ(LogLines(), (std::vector<std::string>{"06 09 01 08 F7 00 00 00 00",
                                                    "05 0F 01 70 03 A8 00 FF 00 01 04 02 1F 00 00"}));
    EXPECT_EQ(mouse_->Compare(profile), "ok");

    ASSERT_EQ(Control("unplug wired"), "ok");
    ASSERT_TRUE(wiredWindow_.WaitFor({kWiredPresence, 0, 0}));
    EXPECT_FALSE(wired_->Send(BuildLightingReport(profile)));
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(HidDriver, ForwardsTheMousesStatusMessages) {
    Start("receiver", "50");
    ASSERT_TRUE(receiverWindow_.WaitFor({kReceiverData, 0x4086, 0x5001})) << "the periodic battery status, 80 %";

    ASSERT_EQ(Control("battery 58"), "ok");
    ASSERT_EQ(Control("dpi-stage 3"), "ok");
    ASSERT_EQ(Control("light-effect 4"), "ok");
    EXPECT_TRUE(receiverWindow_.WaitFor({kReceiverData, 0x4086, 0x3A01}));
    EXPECT_TRUE(receiverWindow_.WaitFor({kReceiverData, 0x1086, 3}));
    EXPECT_TRUE(receiverWindow_.WaitFor({kReceiverData, 0x7086, 0x40}));

    // The cable charges the mouse, which then talks over it.
    ASSERT_EQ(Control("plug wired"), "ok");
    EXPECT_TRUE(wiredWindow_.WaitFor({kWiredPresence, 1, 0}));
    EXPECT_TRUE(wiredWindow_.WaitUntil([](const Posted& posted) {
        return posted.message == kWiredData && posted.wParam == 0x4086 && (posted.lParam & 0xFF) == 3;
    }));
}

TEST_F(HidDriver, CloseDevMonitorReturnsWhileTheDeviceIsQuiet) {
    Start("receiver");
    std::future<void> closing = std::async(std::launch::async, receiver_->closeDevMonitor);
    EXPECT_EQ(closing.wait_for(kPatience), std::future_status::ready);
}

TEST_F(HidDriver, WithoutAnOpenDeviceNothingIsSent) {
    Start("receiver");
    EXPECT_FALSE(receiver_->Send(BuildFullResendReport()));
    std::uint8_t buffer[16]{0x05};
    EXPECT_EQ(receiver_->getFeature(buffer, sizeof buffer), 0);
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace orvex
