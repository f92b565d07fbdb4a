#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "device/model/ProfileRecord.h"
#include "device/transport/ConnectionMode.h"
#include "macros/HookFunctionTable.h"
#include "platform/Message.h"
#include "platform/ThreadQueue.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"
#include "toolkit/Notification.h"

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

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
    // Control binding, the apply worker, the driver libraries and the first device detection
    // come with the settings page, the apply engine and the transport.
    void Init();
    // The start-up load: the stores of dataDirectory, the profile list and the current
    // profile, then the first refresh.
    void LoadPageData(const std::filesystem::path& dataDirectory);
    // Shows the channel sections and the current profile in every control.
    void RefreshPage();

    // Device messages, already decoded by the main window: 537 (event, data), the receiver's
    // and the wired library's status and presence values.
    void OnDeviceChange(platform::WParam event, platform::LParam data);
    void OnReceiverConnection(std::uint32_t value);
    void OnWiredConnection(std::uint32_t value);
    // Timers of the main window handed to the page: 512, 515, 516.
    void OnReceiverWatchdog();
    void OnChargeAnimationTick();
    void OnBluetoothRegistrationRetry();
    // A command of the button assignment menu: an item whose name begins with "ms_1".
    void OnAssignMenuCommand(std::string_view itemName);

    void HandleNotification(const toolkit::Notification& notification) override;
    // The table from notification type to handler, shared by every page.
    static const toolkit::NotificationMap<CMS_1_Page>& MessageMap();

    [[nodiscard]] ConnectionMode& Connection() { return connection_; }
    [[nodiscard]] std::int32_t AnyConnected() const { return connection_.anyConnected; }
    // The queue of the apply worker: the main window forwards each apply request (1541) as
    // thread message 1536. The worker that reads it comes with the transport.
    [[nodiscard]] platform::ThreadQueue& ApplyQueue() { return applyQueue_; }

    [[nodiscard]] const macros::HookFunctionTable* HookTable() const { return hookTable_; }
    [[nodiscard]] const storage::ProfileList& Profiles() const { return profiles_; }
    [[nodiscard]] const storage::MacroLibrary& Macros() const { return macros_; }
    // The profile the controls edit (the selected one of the list); null before LoadPageData.
    [[nodiscard]] ProfileRecord* CurrentProfile() { return currentProfile_; }
    // What the mouse was last sent, or what it is taken to hold after start-up.
    [[nodiscard]] const ProfileRecord& AppliedProfile() const { return *appliedProfile_; }
    // Set until the first apply, which sends every section.
    [[nodiscard]] bool FullApplyPending() const { return fullApplyPending_; }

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

    toolkit::WindowImplBase* window_ = nullptr;
    const macros::HookFunctionTable* hookTable_ = nullptr;
    const platform::KeyboardLayout* keyboardLayout_ = nullptr;
    ConnectionMode connection_;
    platform::ThreadQueue applyQueue_;

    std::unique_ptr<storage::ProfileStore> profileStore_;
    std::unique_ptr<storage::MacroLibraryStore> macroStore_;
    storage::ProfileList profiles_;
    storage::MacroLibrary macros_;
    ProfileRecord* currentProfile_ = nullptr;
    std::unique_ptr<ProfileRecord> appliedProfile_;
    std::atomic<bool> fullApplyPending_{false};
    // The charging display's progress value, 0..100, advanced by timer 515.
    int chargeAnimStep_ = 0;
};

}  // namespace orvex::ui
