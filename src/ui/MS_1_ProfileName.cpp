/*
 * Runs the profile name dialog. InitWindow puts the starting name, fully selected, into the
 * focused edit. OK goes through TakeName, while cancel or close end the dialog with 0. TakeName
 * accepts only a name that is non-empty and not already in the list.
 */
#include "ui/MS_1_ProfileName.h"

#include <utility>

#include "device/model/TextField.h"
#include "storage/RecordNames.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {

CMS_1_ProfileName::CMS_1_ProfileName(std::string titleKey, const storage::ProfileList& profiles, std::u16string name)
    : titleKey_(std::move(titleKey)), profiles_(profiles), name_(std::move(name)) {}

void CMS_1_ProfileName::InitWindow() {
    SetTitleKey(titleKey_);
    ok_ = FindControl<toolkit::Button>("btn_ok");
    cancel_ = FindControl<toolkit::Button>("btn_cancel");
    exit_ = FindControl<toolkit::Button>("btn_exit");
    title_ = FindControl<toolkit::Label>("title_string");
    edit_ = FindControl<toolkit::Edit>("edit_name");
    if (title_ != nullptr) {
        title_->SetText(titleKey_);
        title_->SetResourceText(true);
    }
    if (edit_ != nullptr) {
        const std::string name = ToUtf8(name_);
        edit_->SetText(name);
        // The selection's end counts characters rather than the bytes of the UTF-8 text, so a name
        // with non-ASCII letters is selected whole.
        edit_->SetSelection(0, toolkit::CharacterCount(name));
        SetFocus(*edit_);
    }
}

// The default notification routing hands every click here.
void CMS_1_ProfileName::OnClick(const toolkit::Notification& notification) {
    if (notification.sender == nullptr) {
        return;
    }
    if (notification.sender == ok_) {
        TakeName();
    } else if (notification.sender == cancel_ || notification.sender == exit_) {
        Close(0);
    }
}

void CMS_1_ProfileName::TakeName() {
    const std::u16string typed = edit_ != nullptr ? ToUtf16(edit_->Text()) : std::u16string();
    // The name is cut to the record's capacity before any check, so a typed name longer than that
    // is judged, and kept, in its cut form.
    const std::u16string name(FitText(typed, storage::kNameCapacity<ProfileRecord>));
    if (!name.empty() && name == name_) {
        Close(0);  // a rename kept as it was: nothing to change, and nothing to refuse
    } else if (name.empty()) {
        ShowWarning(*this, "warn_name_1_text");
    } else if (storage::NameExists(profiles_, name)) {
        ShowWarning(*this, "warn_name_2_text");
    } else {
        // name_ changes only here, so after a cancel Name() still gives the starting name.
        name_ = name;
        Close(1);
    }
}

}  // namespace orvex::ui
