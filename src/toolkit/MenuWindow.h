#pragma once

// MenuWindow: a popup menu built from a menu skin file. When the user clicks an item, the menu
// closes and posts message 1027 (kMenuCommandMessage) to its owner window; the message's wParam
// gives the item's record through the owner's TakeMenuCommand:
//
//   menu_ = std::make_unique<MenuWindow>(*this);          // replaces (and closes) the old one
//   menu_->Open("traymenu.xml", {cursor.x, cursor.y - 50});
//   ...
//   void HandleCustomMessage(const platform::Message& m, bool& handled) override {
//       if (m.id == kMenuCommandMessage) {
//           if (std::optional<MenuCommand> command = TakeMenuCommand(m.wParam)) { ... command->name ... }
//           handled = true;
//       }
//   }
//
// Menu skin format: the root element <Menu> (attributes width, the menu's width in pixels,
// default 160, and itemheight, default 22) holds <MenuItem> elements with the attributes name,
// text or textkey (a language key), userdata, visible and enabled (true | false, default true);
// a MenuItem holding MenuItems opens a submenu instead of raising a command. Unknown elements and
// attributes are checked as in window skins (SkinParser.h).
//
// The menu's top-left corner is at the point it was opened at (screen coordinates); its height
// is itemheight for each visible item plus a 2-pixel border above and below.
//
// The program may change items for one opening, by name: hide or show them, or make them check
// items with their state (a switch the user turns by choosing the item):
//
//   menu_->Open("traymenu.xml", position, {{"autostart", {.checked = autostartOn}}});

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Geometry.h"
#include "toolkit/MenuCommand.h"

namespace orvex::toolkit {

class UserInput;
class WindowImplBase;

struct MenuItem {
    std::string name;
    TextSource text;
    std::string userData;
    bool visible = true;
    bool enabled = true;
    std::optional<bool> checked;  // set for a check item: whether it shows its check mark
    std::vector<MenuItem> children;
};

// What the program changes of an item for one opening of its menu; unset fields keep the skin's.
struct MenuItemState {
    std::optional<bool> visible = std::nullopt;
    std::optional<bool> checked = std::nullopt;
};
using MenuItemStates = std::map<std::string, MenuItemState, std::less<>>;

class MenuWindow {
public:
    static constexpr int kBorder = 2;

    // owner receives the commands; it must outlive the menu (keep the menu in the owner or in an
    // object the owner holds).
    explicit MenuWindow(WindowImplBase& owner);
    ~MenuWindow();
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    // Loads the items of skinFile (relative to the resource folder), gives the items named in
    // states their state, and opens the menu at position. False, with a trace, when the file
    // cannot be used or the owner is not open; the menu stays closed.
    bool Open(std::string_view skinFile, Point position, const MenuItemStates& states = {});
    [[nodiscard]] bool IsOpen() const { return open_; }
    void Close();

    [[nodiscard]] const std::vector<MenuItem>& Items() const { return items_; }
    // The item called name at any depth, or null.
    [[nodiscard]] const MenuItem* FindItem(std::string_view name) const;
    // The visible items of the menu's first level.
    [[nodiscard]] int VisibleItemCount() const;
    [[nodiscard]] int ItemHeight() const { return itemHeight_; }

    [[nodiscard]] Point Position() const { return position_; }
    void MoveTo(Point position);
    [[nodiscard]] Rect GetRect() const;
    [[nodiscard]] WindowImplBase& Owner() const { return owner_; }

private:
    friend class UserInput;

    // The user clicked item: the menu closes and its command goes to the owner.
    void Choose(const MenuItem& item);
    void Changed();

    WindowImplBase& owner_;
    std::vector<MenuItem> items_;
    int width_ = 160;
    int itemHeight_ = 22;
    Point position_;
    bool open_ = false;
};

}  // namespace orvex::toolkit
