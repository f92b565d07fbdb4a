#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "device/model/DeviceStatus.h"
#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"
#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ReportChannels.h"
#include "macros/HookFunctionTable.h"
#include "platform/DeviceBroadcast.h"
#include "platform/Message.h"
#include "platform/ThreadQueue.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"
#include "toolkit/Notification.h"

namespace orvex {
class ApplyEngine;
class ApplyWorker;
class DriverLibraries;
class HidDriverLibrary;
class ReportSender;
}  // namespace orvex

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

class PageView;
class PostedApplyUi;

// The mouse settings page of the main window: the controls of "MS/MS_1/ms_1.xml" (virtual
// window "MS_1_Page"), the stores in memory, the current and the applied profile, and the
// connection state. The main window owns it, attaches it to itself, runs Init and LoadPageData
// during its initialisation, routes the page's notifications here by type and hands it the
// device messages and timers.
class CMS_1_Page final : public toolkit::NotificationHandler {
public:
    static constexpr std::string_view kVirtualWindow = "MS_1_Page";

    CMS_1_Page();
    ~CMS_1_Page() override;
    CMS_1_Page(const CMS_1_Page&) = delete;
    CMS_1_Page& operator=(const CMS_1_Page&) = delete;

    // The window whose controls, handle and timers the page uses, the hook library's table that
    // the macro editor and the shortcut dialog will call, and the keyboard layout that names the
    // keys of shortcut labels; all outlive the page's use.
    void Attach(toolkit::WindowImplBase& window, const macros::HookFunctionTable& hookTable,
                const platform::KeyboardLayout& keyboardLayout);
    // Starts the apply worker, loads the driver libraries from libraryDirectory, opens the
    // Bluetooth channel over bluetooth and detects the mouse on each channel.
    void Init(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth = {});
    // The start-up load: the stores of dataDirectory, the profile list and the current
    // profile, then the first refresh.
    void LoadPageData(const std::filesystem::path& dataDirectory);
    // Shows the channel sections and the current profile in every control.
    void RefreshPage();
    // From now on, the Bluetooth mouse's interfaces arriving and going away reach the main
    // window as message 537.
    void RegisterDeviceNotifications();
    // The Bluetooth mouse became present or absent.
    void SetBluetoothPresence(bool present);

    // Device messages, already decoded by the main window: 537 (event, data), the receiver's
    // and the wired library's status and presence values.
    void OnDeviceChange(platform::WParam event, platform::LParam data);
    void OnReceiverConnection(std::uint32_t value);
    void OnWiredConnection(std::uint32_t value);
    // A status message the mouse notified over Bluetooth, on the user-interface thread.
    void OnBluetoothStatus(std::uint16_t codeWord, std::uint16_t value);
    // Timers of the main window handed to the page: 512, 515, 516.
    void OnReceiverWatchdog();
    void OnChargeAnimationTick();
    void OnBluetoothRegistrationRetry();
    // Timers 517 and 518: the pause given to a cable or receiver that has just appeared is over.
    void OnWiredAttachSettled();
    void OnReceiverAttachSettled();
    // A command of the button assignment menu: an item whose name begins with "ms_1".
    void OnAssignMenuCommand(std::string_view itemName);

    void HandleNotification(const toolkit::Notification& notification) override;
    // The table from notification type to handler, shared by every page.
    static const toolkit::NotificationMap<CMS_1_Page>& MessageMap();

    [[nodiscard]] ConnectionMode& Connection() { return connection_; }
    [[nodiscard]] std::int32_t AnyConnected() const { return connection_.anyConnected; }
    // The queue of the apply worker: the main window forwards each apply request (1541) as
    // thread message 1536.
    [[nodiscard]] platform::ThreadQueue& ApplyQueue() { return applyQueue_; }

    [[nodiscard]] const macros::HookFunctionTable* HookTable() const { return hookTable_; }
    [[nodiscard]] const storage::ProfileList& Profiles() const { return profiles_; }
    [[nodiscard]] const storage::MacroLibrary& Macros() const { return macros_; }
    // The profile the controls edit (the selected one of the list); null before LoadPageData.
    [[nodiscard]] ProfileRecord* CurrentProfile() { return session_.Lock().Current(); }
    // What the mouse was last sent, or what it is taken to hold after start-up.
    [[nodiscard]] const ProfileRecord& AppliedProfile() { return session_.Lock().Applied(); }
    // Set until the first apply, which sends every section.
    [[nodiscard]] bool FullApplyPending() { return session_.Lock().FullApplyPending(); }

private:
    void OnClick(const toolkit::Notification& notification);
    void OnSelectChanged(const toolkit::Notification& notification);
    void OnItemSelect(const toolkit::Notification& notification);
    void OnCheckClick(const toolkit::Notification& notification);
    void OnKillFocus(const toolkit::Notification& notification);
    void OnTimer(const toolkit::Notification& notification);
    void OnValueChanged(const toolkit::Notification& notification);
    void OnMouseHover(const toolkit::Notification& notification);
    void OnTextChanged(const toolkit::Notification& notification);

    void ListProfiles();
    void SaveProfileStore();

    [[nodiscard]] PageView View() const;
    // Shows the sections the channels allow and the lighting rows of the current effect.
    void RefreshChannelControls();
    // The presence of the mouse on each channel at start-up.
    void DetectDevices();
    void DetectCableAndReceiver();

    // A value of the wired or the receiver library: presence or a status message.
    void OnConnection(TransportChannel channel, std::uint32_t value);
    // An attach waits kAttachSettleTime on the channel's timer; a second one meanwhile, or one
    // while attached, is ignored. A detach cancels a waiting attach.
    void RequestAttach(TransportChannel channel);
    void Detach(TransportChannel channel);
    void AttachWired();
    void DetachWired();
    void AttachReceiver();
    void DetachReceiver();
    // anyConnected follows a change of one channel unless another channel holds the mouse.
    void PublishConnection(bool connected, bool otherChannelConnected);
    void PostConnectionSummary();

    // A status message of the mouse over channel.
    void OnStatus(const StatusAction& action, TransportChannel channel);
    void OnBattery(const BatteryStatus& status);
    void OnBluetoothBattery(const BatteryStatus& status);
    void StartChargingDisplay();
    void StopChargingDisplay();

    HidDriverLibrary& Library(TransportChannel channel) const;

    toolkit::WindowImplBase* window_ = nullptr;
    const macros::HookFunctionTable* hookTable_ = nullptr;
    const platform::KeyboardLayout* keyboardLayout_ = nullptr;
    ConnectionMode connection_;
    platform::ThreadQueue applyQueue_;

    std::unique_ptr<storage::ProfileStore> profileStore_;
    std::unique_ptr<storage::MacroLibraryStore> macroStore_;
    storage::ProfileList profiles_;
    storage::MacroLibrary macros_;
    // The current profile, the applied copy and the store file, shared with the apply worker.
    ProfileSession session_{[this] { SaveProfileStore(); }};
    // The charging display's progress value, 0..100, advanced by timer 515.
    int chargeAnimStep_ = 0;
    // An attach message waits for its timer (517 cable, 518 receiver).
    bool wiredAttachPending_ = false;
    bool receiverAttachPending_ = false;

    // The transport, created by Init. The worker is stopped before the libraries and the
    // Bluetooth link it calls go.
    BluetoothSystem bluetoothSystem_;
    // Device-change messages carry their interface names through it; shared with the stack's
    // thread that posts them.
    std::shared_ptr<platform::DeviceBroadcastMailbox> deviceBroadcasts_ =
        std::make_shared<platform::DeviceBroadcastMailbox>();
    std::unique_ptr<BluetoothLink> bluetooth_;
    std::unique_ptr<DriverLibraries> drivers_;
    std::unique_ptr<ReportSender> sender_;
    std::unique_ptr<PostedApplyUi> applyUi_;
    std::unique_ptr<ApplyEngine> engine_;
    std::unique_ptr<ApplyWorker> worker_;
};

}  // namespace orvex::ui
