#pragma once

#include <string>

#include "platform/Message.h"
#include "platform/MessageRecords.h"

namespace orvex::toolkit {

// The message a popup menu posts to its owner window when the user clicks an item; its wParam
// names a MenuCommand record, taken with WindowImplBase::TakeMenuCommand.
inline constexpr platform::MessageId kMenuCommandMessage = 1027;

// The clicked item: its name (what the program compares), user data and displayed text.
struct MenuCommand {
    std::string name;
    std::string userData;
    std::string text;
    friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

// The records of a window's menu command messages until the window takes them.
using MenuCommandStore = platform::MessageRecords<platform::WParam, MenuCommand>;

}  // namespace orvex::toolkit
