/*
 * Runs the macro selection dialog. InitWindow fills the list with the library's names in library
 * order, selects the starting repeat option and row, and writes the loop count. Notify then keeps
 * selected_ and playback_ in step with the controls until OK or cancel closes the dialog. The loop
 * count row is visible only while repeat mode 0 is chosen.
 */
#include "ui/MS_1_SelectMacro.h"

#include <algorithm>
#include <string>

#include "device/model/DpiUnits.h"
#include "storage/RecordNames.h"
#include "ui/DisplayName.h"
#include "ui/SettingsControls.h"

namespace orvex::ui {
namespace {

constexpr int kMacroRowHeight = 22;

}  // namespace

CMS_1_SelectMacro::CMS_1_SelectMacro(const storage::MacroLibrary& macros, int selected,
                                     storage::MacroPlayback playback)
    : macros_(macros), selected_(selected), playback_(playback) {}

void CMS_1_SelectMacro::InitWindow() {
    SetTitleKey("select_macro_title_text");
    list_ = FindControl<toolkit::List>("list_macro");
    loopRow_ = FindControl("hor_loop_time");
    loopField_ = FindControl<toolkit::Edit>("edit_loop_time");
    // Option k+1 stands for repeat mode k. An option missing from the skin stays null and can
    // never match a notification's sender.
    for (std::size_t mode = 0; mode < kRepeatModes; ++mode) {
        repeatOptions_[mode] = FindControl<toolkit::Option>("repeat_" + std::to_string(mode + 1));
    }
    if (list_ != nullptr) {
        for (std::size_t index = 0; index < macros_.Size(); ++index) {
            list_->AddTextRow(DisplayName(storage::NameOf(macros_.At(index))), kMacroRowHeight);
        }
    }
    // Selected with its notification, so that the loop row follows the mode.
    if (playback_.repeatMode >= 0 && playback_.repeatMode < static_cast<int>(kRepeatModes)) {
        if (toolkit::Option* option = repeatOptions_[static_cast<std::size_t>(playback_.repeatMode)]) {
            option->SetSelected(true, toolkit::NotifyMode::Raise);
        }
    }
    if (list_ != nullptr) {
        list_->SelectItem(selected_);
    }
    if (loopField_ != nullptr) {
        loopField_->SetText(std::to_string(playback_.loopCount));
    }
    ShowLoopRow();
}

void CMS_1_SelectMacro::Notify(const toolkit::Notification& notification) {
    namespace notify = toolkit::notify;
    if (notification.sender == nullptr) {
        return;
    }
    const std::string& name = notification.sender->Name();
    if (notification.type == notify::kClick) {
        if (name == "btn_ok") {
            Close(1);
        } else if (name == "btn_cancel" || name == "btn_exit") {
            Close(0);
        }
    } else if (notification.type == notify::kItemSelect && notification.sender == list_) {
        // The row index is taken as the library position, which holds because InitWindow added one
        // row per macro in library order.
        selected_ = static_cast<int>(notification.wParam);
    } else if (notification.type == notify::kSelectChanged) {
        const auto option = std::ranges::find(repeatOptions_, notification.sender);
        if (option != repeatOptions_.end()) {
            // The option's place in the array is its repeat mode, so picking "repeat_2" gives mode
            // 1.
            playback_.repeatMode = static_cast<int>(option - repeatOptions_.begin());
            ShowLoopRow();
        }
    } else if (notification.sender == loopField_) {
        if (notification.type == notify::kKillFocus) {
            TakeLoopCount();
        } else if (notification.type == notify::kTextChanged) {
            KeepDigitsOnly(*loopField_);
        }
    }
}

void CMS_1_SelectMacro::ShowLoopRow() const {
    if (loopRow_ != nullptr) {
        loopRow_->SetVisible(playback_.repeatMode == 0);
    }
}

// A loop count the user did not change stays as it was.
void CMS_1_SelectMacro::TakeLoopCount() {
    if (!loopField_->UserChangedText()) {
        return;
    }
    const int typed = LeadingDecimalValue(loopField_->Text());
    // For example, typing 300 stores 255 and typing 0 stores 1; in both cases the field is
    // rewritten below so that it shows the stored count.
    playback_.loopCount = std::clamp(typed, kMinLoopCount, kMaxLoopCount);
    if (playback_.loopCount != typed) {
        loopField_->SetText(std::to_string(playback_.loopCount));
    }
}

}  // namespace orvex::ui
