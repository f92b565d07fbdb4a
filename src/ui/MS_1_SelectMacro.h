#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "storage/MacroButtons.h"
#include "storage/MacroLibrary.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::ui {

// The macro selection dialog ("MS/MS_1/selectmacro.xml"): the library's macros as rows of
// "list_macro", the repeat options "repeat_1".."repeat_3" (repeat mode 0..2) and the loop count
// "edit_loop_time" in the row "hor_loop_time", shown for repeat mode 0 only. OK ("btn_ok")
// gives 1; "btn_cancel" and "btn_exit" give 0. The caller reads the selection and the playback
// after OK; a selection past the library's end stands for none.
class CMS_1_SelectMacro final : public toolkit::WindowImplBase {
public:
    static constexpr int kMinLoopCount = 1;
    static constexpr int kMaxLoopCount = 255;

    // selected: the library position to start at, -1 none.
    CMS_1_SelectMacro(const storage::MacroLibrary& macros, int selected, storage::MacroPlayback playback);

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "MS_1_SelectMacro"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "MS/MS_1/selectmacro.xml"; }

    [[nodiscard]] int Selected() const { return selected_; }
    [[nodiscard]] const storage::MacroPlayback& Playback() const { return playback_; }

protected:
    void InitWindow() override;
    void Notify(const toolkit::Notification& notification) override;

private:
    static constexpr std::size_t kRepeatModes = 3;

    void ShowLoopRow() const;
    // The loop count typed is held within 1..255 when the field is left.
    void TakeLoopCount();

    const storage::MacroLibrary& macros_;
    int selected_;
    storage::MacroPlayback playback_;
    std::array<toolkit::Option*, kRepeatModes> repeatOptions_{};
    toolkit::List* list_ = nullptr;
    toolkit::Control* loopRow_ = nullptr;
    toolkit::Edit* loopField_ = nullptr;
};

}  // namespace orvex::ui
