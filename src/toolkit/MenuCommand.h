#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Message.h"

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

// The records of a window's menu command messages until the window takes them. A record lives
// in the store, never behind a pointer in the message, so a record nobody takes is freed with
// the window and a stale or forged wParam finds nothing.
class MenuCommandStore {
public:
    platform::WParam Store(MenuCommand command) {
        const platform::WParam key = nextKey_++;
        commands_.emplace(key, std::move(command));
        return key;
    }

    std::optional<MenuCommand> Take(platform::WParam key) {
        const auto found = commands_.find(key);
        if (found == commands_.end()) {
            return std::nullopt;
        }
        MenuCommand command = std::move(found->second);
        commands_.erase(found);
        return command;
    }

    void Clear() { commands_.clear(); }

private:
    std::map<platform::WParam, MenuCommand> commands_;
    platform::WParam nextKey_ = 1;
};

}  // namespace orvex::toolkit
