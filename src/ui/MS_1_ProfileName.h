#pragma once

#include <string>
#include <string_view>

#include "storage/ProfileList.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::ui {

// The dialog that asks for a profile's name (new and renamed profiles): the title of its
// command, the edit "edit_name", OK ("btn_ok", result 1), cancel ("btn_cancel") and close
// ("btn_exit"), both result 0. It opens with the focus in the edit, which holds the name given
// (a renamed profile's), selected, so that typing replaces it. OK takes the text as typed, cut
// to what a profile's name holds; an empty name or one that a profile of the list already has
// (in any letter case, the renamed profile's own included) is refused with a message box and
// the dialog stays open; the name it started with, unchanged, ends it as cancel does.
class CMS_1_ProfileName final : public toolkit::WindowImplBase {
public:
    // titleKey: the language key shown as the title; profiles: the names that are taken, read
    // while the dialog runs (on the thread that changes the list); name: the name it starts with.
    CMS_1_ProfileName(std::string titleKey, const storage::ProfileList& profiles, std::u16string name = {});

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "MS_1_ProfileName"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "MS/MS_1/profilename.xml"; }

    // The accepted name, once the dialog ended with 1.
    [[nodiscard]] const std::u16string& Name() const { return name_; }

protected:
    void InitWindow() override;
    void OnClick(const toolkit::Notification& notification) override;

private:
    void TakeName();

    std::string titleKey_;
    const storage::ProfileList& profiles_;
    std::u16string name_;
    toolkit::Button* ok_ = nullptr;
    toolkit::Button* cancel_ = nullptr;
    toolkit::Button* exit_ = nullptr;
    toolkit::Label* title_ = nullptr;
    toolkit::Edit* edit_ = nullptr;
};

}  // namespace orvex::ui
