/*
 * Tests the menu window and the tray icon against the headless front end. The fixture opens a main
 * window whose onMessage handler redeems each kMenuCommandMessage. It passes the message's wParam
 * to TakeMenuCommand and stores the resulting optional record in commands_. Choosing an item posts
 * that message instead of sending it, so nothing reaches commands_ until loop_.RunPending runs.
 * The tests cover a menu's size and place, the per-opening overrides of items, which items can be
 * chosen, commands left for a closed window, and the messages tray clicks post.
 */
#include "ToolkitFixture.h"

#include "toolkit/MenuWindow.h"
#include "toolkit/TrayIcon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace orvex::toolkit::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using headless::ScriptError;

class MenuAndTrayTest : public ToolkitTest {
protected:
    void SetUp() override {
        // Loads language A so the text in a chosen item's record resolves, e.g. "Settings".
        ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
        Open(main_);
        // Marks the menu message as handled and leaves every other message alone.
        main_.onMessage = [this](const platform::Message& message, bool& handled) {
            if (message.id == kMenuCommandMessage) {
                // Taking the command here means each record can be redeemed once; a later take of
                // the same wParam gives nullopt.
                commands_.push_back(main_.TakeMenuCommand(message.wParam));
                handled = true;
            }
        };
    }

    RecordingWindow main_{"plain.xml", "ORVEX"};
    std::vector<std::optional<MenuCommand>> commands_;
};

TEST_F(MenuAndTrayTest, AMenuOpensAtItsPointSizedByItsVisibleItems) {
    MenuWindow menu(main_);
    ASSERT_TRUE(menu.Open("menu.xml", {1800, 970}));
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(screen_.OpenMenu(), &menu);
    EXPECT_EQ(menu.Items().size(), 5U);
    EXPECT_EQ(menu.VisibleItemCount(), 4);
    // Four visible items at 22 each plus 4 gives 92 tall, 180 wide, with the top-left corner at
    // the given point.
    EXPECT_EQ(menu.GetRect(), Rect::At({1800, 970}, {180, 22 * 4 + 4}));
    menu.MoveTo({1800, 900});
    EXPECT_EQ(menu.GetRect().top, 900);
    // A failed Open leaves the menu closed and the front end without an open menu.
    EXPECT_FALSE(menu.Open("absent.xml", {0, 0}));
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(screen_.OpenMenu(), nullptr);
}

TEST_F(MenuAndTrayTest, TheProgramShowsHidesAndChecksItemsForOneOpening) {
    MenuWindow menu(main_);
    // Overrides by item name, each setting only visible or checked, and only for this opening.
    ASSERT_TRUE(menu.Open("menu.xml", {0, 0},
                          {{"hidden_item", {.visible = true}},
                           {"exit", {.visible = false}},
                           {"ms_1_play_pause", {.checked = true}},
                           {"configuration", {.checked = false}}}));
    EXPECT_TRUE(menu.FindItem("hidden_item")->visible);
    EXPECT_FALSE(menu.FindItem("exit")->visible);
    EXPECT_EQ(menu.VisibleItemCount(), 4);
    EXPECT_EQ(menu.FindItem("ms_1_play_pause")->checked, true) << "items of submenus too";
    EXPECT_EQ(menu.FindItem("configuration")->checked, false);
    // An item has a checked state only when this opening sets one.
    EXPECT_EQ(menu.FindItem("disabled_item")->checked, std::nullopt) << "no check item unless asked";
    // The item is chosen while still open; choosing it also closes the menu.
    user_.ChooseMenuItem("hidden_item");

    ASSERT_TRUE(menu.Open("menu.xml", {0, 0}));
    EXPECT_FALSE(menu.FindItem("hidden_item")->visible) << "the next opening reads the skin again";
    EXPECT_EQ(menu.FindItem("ms_1_play_pause")->checked, std::nullopt);
}

TEST_F(MenuAndTrayTest, AChosenItemReachesTheOwnerAsARecordTakenOnce) {
    MenuWindow menu(main_);
    ASSERT_TRUE(menu.Open("menu.xml", {0, 0}));
    user_.ChooseMenuItem("configuration");
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_THAT(commands_, IsEmpty()) << "the command is posted";

    loop_.RunPending();

    ASSERT_EQ(commands_.size(), 1U);
    // The record carries the item's name, "show" and the resolved text.
    EXPECT_EQ(commands_[0], (MenuCommand{"configuration", "show", "Settings"}));
    ASSERT_FALSE(main_.messages.empty());
    // The message stays in main_.messages, but its record is gone.
    EXPECT_EQ(main_.TakeMenuCommand(main_.messages.back().wParam), std::nullopt) << "taken already";
    EXPECT_EQ(main_.TakeMenuCommand(12345), std::nullopt);
}

TEST_F(MenuAndTrayTest, OnlyVisibleEnabledItemsWithoutASubmenuCanBeChosen) {
    auto menu = std::make_unique<MenuWindow>(main_);
    ASSERT_TRUE(menu->Open("menu.xml", {0, 0}));
    EXPECT_THROW(user_.ChooseMenuItem("hidden_item"), ScriptError);
    EXPECT_THROW(user_.ChooseMenuItem("disabled_item"), ScriptError);
    EXPECT_THROW(user_.ChooseMenuItem("media"), ScriptError);
    user_.ChooseMenuItem("ms_1_play_pause");
    // One choice closes the menu, so exit is no longer reachable.
    EXPECT_THROW(user_.ChooseMenuItem("exit"), ScriptError) << "the menu closed";

    menu = std::make_unique<MenuWindow>(main_);  // a right click replaces the menu
    ASSERT_TRUE(menu->Open("menu.xml", {0, 0}));
    user_.ChooseMenuItem("exit");
    loop_.RunPending();

    // The commands from both menus arrive in the order they were chosen.
    ASSERT_EQ(commands_.size(), 2U);
    EXPECT_EQ(commands_[0]->name, "ms_1_play_pause");
    EXPECT_EQ(commands_[1]->name, "exit");
}

TEST_F(MenuAndTrayTest, CommandsNobodyTakesEndWithTheirWindow) {
    RecordingWindow dialog("plain.xml");
    // The dialog is created with main_ as its owner.
    ASSERT_TRUE(dialog.Create(main_));
    MenuWindow menu(dialog);
    ASSERT_TRUE(menu.Open("menu.xml", {0, 0}));
    user_.ChooseMenuItem("exit");
    dialog.Close();
    loop_.RunPending();  // delivers the command before the close; the dialog ignores it
    ASSERT_FALSE(dialog.messages.empty());
    EXPECT_EQ(dialog.messages.front().id, kMenuCommandMessage);
    EXPECT_FALSE(dialog.IsOpen());
    // A window that has closed cannot own a newly opened menu.
    EXPECT_FALSE(menu.Open("menu.xml", {0, 0})) << "no menu for a window that ended";
}

TEST_F(MenuAndTrayTest, TrayClicksPostTheMouseMessage) {
    TrayIcon tray;
    tray.Create(main_, "skins/icon.png", "Mouse");
    EXPECT_EQ(screen_.ShownTrayIcon(), &tray);
    user_.ClickTrayIcon(kLeftButtonUp);
    user_.ClickTrayIcon(kRightButtonUp);
    loop_.RunPending();

    ASSERT_EQ(main_.messages.size(), 2U);
    EXPECT_EQ(main_.messages[0].id, kTrayMessage);
    // lParam carries the mouse message: 514 and 517 are the Windows left and right button-up
    // values.
    EXPECT_EQ(main_.messages[0].lParam, 514);
    EXPECT_EQ(main_.messages[1].lParam, 517);

    tray.Remove();
    EXPECT_EQ(screen_.ShownTrayIcon(), nullptr);
    // With the icon removed there is nothing to click, so the scripted user throws.
    EXPECT_THROW(user_.ClickTrayIcon(kLeftButtonUp), ScriptError);
}

}  // namespace
}  // namespace orvex::toolkit::test
