#pragma once

// TrayIcon: the program's icon in the notification area. The user's clicks on it post message
// 1025 (kTrayMessage) to its window, with the mouse message in lParam: 514 (kLeftButtonUp) or
// 517 (kRightButtonUp). Where the desktop has no notification area the front end shows nothing
// and the program goes on without it.

#include <memory>
#include <string>

#include "platform/Message.h"
#include "platform/Window.h"

namespace orvex::toolkit {

class FrontEnd;
class UserInput;
class WindowImplBase;

inline constexpr platform::MessageId kTrayMessage = 1025;
inline constexpr platform::LParam kLeftButtonUp = 514;
inline constexpr platform::LParam kRightButtonUp = 517;

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon (a picture file of the resource folder) with its tooltip; clicks go to
    // window, which must be open. Creating it again replaces the first.
    void Create(WindowImplBase& window, std::string icon, std::string tooltip);
    // Takes the icon out of the notification area.
    void Remove();
    [[nodiscard]] bool IsShown() const { return frontEnd_ != nullptr; }

    [[nodiscard]] const std::string& Icon() const { return icon_; }
    void SetIcon(std::string icon);
    [[nodiscard]] const std::string& Tooltip() const { return tooltip_; }
    void SetTooltip(std::string tooltip);

private:
    friend class UserInput;

    // The user released a mouse button over the icon.
    void Clicked(platform::LParam mouseMessage);
    void Changed();

    FrontEnd* frontEnd_ = nullptr;
    std::shared_ptr<platform::WindowHandle> window_;
    std::string icon_;
    std::string tooltip_;
};

}  // namespace orvex::toolkit
