#include "ui/MS_1_Page.h"

#include <string>

#include "device/model/TextField.h"
#include "platform/Trace.h"
#include "storage/RecordNames.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/PageView.h"

namespace orvex::ui {
namespace {

constexpr int kProfileRowHeight = 22;
constexpr int kChargeAnimationStep = 2;
constexpr int kChargeAnimationEnd = 100;

// A damaged store keeps what it could; a missing one starts afresh, which needs no trace.
void TraceLoad(std::string_view store, const storage::StoreLoadReport& report) {
    if (report.condition == storage::StoreCondition::Repaired || report.condition == storage::StoreCondition::Unusable) {
        platform::Trace(std::string(store) + " damaged: kept " + std::to_string(report.recordsKept) + " records");
    }
    if (!report.error.empty()) {
        platform::Trace(std::string(store) + ": " + report.error);
    }
}

}  // namespace

CMS_1_Page::CMS_1_Page() : appliedProfile_(std::make_unique<ProfileRecord>()) {}

CMS_1_Page::~CMS_1_Page() = default;

void CMS_1_Page::Attach(toolkit::WindowImplBase& window, const macros::HookFunctionTable& hookTable,
                        const platform::KeyboardLayout& keyboardLayout) {
    window_ = &window;
    hookTable_ = &hookTable;
    keyboardLayout_ = &keyboardLayout;
}

// Filled by the settings page (control binding), the apply engine and the transport.
void CMS_1_Page::Init() {}

void CMS_1_Page::LoadPageData(const std::filesystem::path& dataDirectory) {
    fullApplyPending_ = true;
    profileStore_ = std::make_unique<storage::ProfileStore>(dataDirectory);
    macroStore_ = std::make_unique<storage::MacroLibraryStore>(dataDirectory);
    const std::string& addProfileText = window_->GetToolkit().GetResources().Text("add_profile_text");
    TraceLoad("profile store", profileStore_->LoadProfileStore(profiles_, ToUtf16(addProfileText)));
    TraceLoad("macro library", macroStore_->LoadMacroLibrary(macros_));
    ListProfiles();
    currentProfile_ = profiles_.Current();
    if (currentProfile_ != nullptr) {
        *appliedProfile_ = *currentProfile_;
    }
    // The Bluetooth presence found at start-up is applied here once the transport exists.
    RefreshPage();
}

void CMS_1_Page::RefreshPage() {
    if (window_ == nullptr) {
        return;
    }
    const PageView view(*window_, *keyboardLayout_);
    view.ShowChannelSections(connection_, currentProfile_);
    if (currentProfile_ != nullptr) {
        view.ShowProfile(*currentProfile_);
    }
}

void CMS_1_Page::ListProfiles() {
    auto* list = window_->FindControl<toolkit::List>("ms_1_list_profile");
    if (list == nullptr) {
        return;
    }
    for (std::size_t index = 0; index < profiles_.Size(); ++index) {
        list->AddTextRow(ToUtf8(storage::NameOf(profiles_.At(index))), kProfileRowHeight);
    }
    list->SelectItem(static_cast<int>(profiles_.CurrentIndex()));
}

// The presence detection fills the device handlers and the receiver watchdog.
void CMS_1_Page::OnDeviceChange(platform::WParam /*event*/, platform::LParam /*data*/) {}
void CMS_1_Page::OnReceiverConnection(std::uint32_t /*value*/) {}
void CMS_1_Page::OnWiredConnection(std::uint32_t /*value*/) {}
void CMS_1_Page::OnReceiverWatchdog() {}

// The battery status starts the charging display (chargeAnimStep_ from 0, timer 515); each tick
// sweeps the power bar 0, 2, ... 100 and starts again.
void CMS_1_Page::OnChargeAnimationTick() {
    if (auto* power = window_->FindControl<toolkit::ProgressBar>("ms_1_progress_power")) {
        power->SetValue(chargeAnimStep_);
    }
    chargeAnimStep_ += kChargeAnimationStep;
    if (chargeAnimStep_ > kChargeAnimationEnd) {
        chargeAnimStep_ = 0;
    }
}

// The Bluetooth LE channel fills the registration retry.
void CMS_1_Page::OnBluetoothRegistrationRetry() {}

// The button assignment menu fills this.
void CMS_1_Page::OnAssignMenuCommand(std::string_view /*itemName*/) {}

const toolkit::NotificationMap<CMS_1_Page>& CMS_1_Page::MessageMap() {
    namespace notify = toolkit::notify;
    static const toolkit::NotificationMap<CMS_1_Page> kMap{
        {notify::kClick, &CMS_1_Page::OnClick},
        {notify::kSelectChanged, &CMS_1_Page::OnSelectChanged},
        {notify::kItemSelect, &CMS_1_Page::OnItemSelect},
        {notify::kCheckClick, &CMS_1_Page::OnCheckClick},
        {notify::kKillFocus, &CMS_1_Page::OnKillFocus},
        {notify::kReturn, &CMS_1_Page::OnKillFocus},
        {notify::kTimer, &CMS_1_Page::OnTimer},
        {notify::kValueChanged, &CMS_1_Page::OnValueChanged},
        {notify::kMouseEnter, &CMS_1_Page::OnMouseHover},
        {notify::kMouseLeave, &CMS_1_Page::OnMouseHover},
        {notify::kTextChanged, &CMS_1_Page::OnTextChanged},
    };
    return kMap;
}

void CMS_1_Page::HandleNotification(const toolkit::Notification& notification) {
    MessageMap().Dispatch(*this, notification);
}

// The settings page, the DPI and lighting controls and the profile list fill these handlers.
void CMS_1_Page::OnClick(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnSelectChanged(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnItemSelect(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnCheckClick(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnKillFocus(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnValueChanged(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnTextChanged(const toolkit::Notification& /*notification*/) {}

// The page runs no control timers and has no hover behaviour.
void CMS_1_Page::OnTimer(const toolkit::Notification& /*notification*/) {}
void CMS_1_Page::OnMouseHover(const toolkit::Notification& /*notification*/) {}

}  // namespace orvex::ui
