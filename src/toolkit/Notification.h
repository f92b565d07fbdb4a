#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Message.h"

namespace orvex::toolkit {

class Control;

// A notification a control raises to its window: what happened (type), to which control
// (sender), two parameters, and the virtual window named by the sender's skin (its own
// "virtualwnd" attribute or the nearest ancestor's; empty when none names one).
//
// Notifications are delivered synchronously to the owning window's Notify, only for what a user
// did (see UserInput.h for which action raises which types, in which order), and for the few
// program calls that ask for it with NotifyMode::Raise. Setters called by the program are
// silent by default: a selection made by the program raises no notification.
struct Notification {
    std::string type;
    Control* sender = nullptr;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
    std::string virtualWindow;
};

// Whether a program-made change raises the notification a user's change would raise.
enum class NotifyMode { Silent, Raise };

// The notification types the controls raise.
namespace notify {
inline constexpr std::string_view kClick = "click";                // buttons, options, check boxes
inline constexpr std::string_view kSelectChanged = "selectchanged";  // an option became selected; a check box toggled
inline constexpr std::string_view kCheckClick = "checkclick";      // a check box toggled (after "selectchanged")
inline constexpr std::string_view kItemSelect = "itemselect";      // combo item or list row; wParam new, lParam old index
inline constexpr std::string_view kValueChanged = "valuechanged";  // slider; wParam the new value
inline constexpr std::string_view kTextChanged = "textchanged";    // edit
inline constexpr std::string_view kReturn = "return";              // Enter pressed in an edit
inline constexpr std::string_view kSetFocus = "setfocus";
inline constexpr std::string_view kKillFocus = "killfocus";
inline constexpr std::string_view kMouseEnter = "mouseenter";
inline constexpr std::string_view kMouseLeave = "mouseleave";
inline constexpr std::string_view kTimer = "timer";                // control timer; wParam the timer id
inline constexpr std::string_view kColorChanged = "colorchanged";  // colour palette; wParam the colour
}  // namespace notify

// An object registered with a window under a virtual-window name (WindowImplBase::
// AddVirtualWindow): it receives the notifications of the controls that name that virtual window.
class NotificationHandler {
public:
    virtual ~NotificationHandler() = default;
    virtual void HandleNotification(const Notification& notification) = 0;
};

// A table from notification type to a member function of Target, built once and shared:
//
//   const NotificationMap<CMS_1_Page> kMap{{notify::kClick, &CMS_1_Page::OnClick}, ...};
//   void CMS_1_Page::HandleNotification(const Notification& n) { kMap.Dispatch(*this, n); }
//
// Several types may lead to the same member function.
template <class Target>
class NotificationMap {
public:
    using Handler = void (Target::*)(const Notification&);

    NotificationMap(std::initializer_list<std::pair<std::string_view, Handler>> entries) {
        for (const auto& [type, handler] : entries) {
            entries_.emplace_back(std::string(type), handler);
        }
    }

    // Calls the member function mapped to the notification's type; false when none is.
    bool Dispatch(Target& target, const Notification& notification) const {
        for (const auto& [type, handler] : entries_) {
            if (type == notification.type) {
                (target.*handler)(notification);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::pair<std::string, Handler>> entries_;
};

}  // namespace orvex::toolkit
