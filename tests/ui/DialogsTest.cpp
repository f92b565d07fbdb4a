/*
 * Tests the program's small dialogs on the shipped toolkit, driven by a scripted user on a
 * headless screen. It checks that the DPI colour picker keeps its three channel edits, swatches,
 * palette and preview in step, and that the DPI popup places itself against the desktop work area
 * and deletes itself when closed. It also checks that the warning box centres on its owner, and
 * that every dialog ends on Return and Escape. A modal dialog is answered by registering a
 * callback with screen_.AnswerNextModal before ShowModal or ShowModalDialog is called, because
 * that callback runs inside the modal loop.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "macros/HookFunctionTable.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"
#include "support/ShippedToolkit.h"
#include "support/XkbLayouts.h"
#include "toolkit/Controls.h"
#include "ui/DPIMsg.h"
#include "ui/DpiColorWnd.h"
#include "ui/MS_1_ProfileName.h"
#include "ui/MS_1_SelectMacro.h"
#include "ui/MsgWnd.h"
#include "ui/ShortcutWnd.h"

namespace orvex::ui {
namespace {

using toolkit::Argb;
using toolkit::Rect;

// Only a creation rectangle: the picker's test shows its window ends up at its own position and
// kSize, and the popup's at a place worked out from the work area.
constexpr Rect kCreationRect{0, 0, 800, 800};
// Only the tool-window flag is set; every other style field keeps its default.
constexpr toolkit::WindowStyle kToolWindow{.toolWindow = true};

// The colour and position are set before Create, and SetUp asserts that Create succeeds, so every
// test starts from a shown picker holding 0xFF102030 at (300, 400).
class ColorPickerTest : public test::ShippedToolkitTest {
protected:
    void SetUp() override {
        ShippedToolkitTest::SetUp();
        // Split into channels, 0xFF102030 is red 0x10 = 16, green 0x20 = 32 and blue 0x30 = 48,
        // which is what the opening test expects in the edits.
        picker_.SetColor(0xFF102030);
        picker_.SetPosition({300, 400});
        ASSERT_TRUE(picker_.Create(toolkit_, nullptr, kCreationRect, kToolWindow));
    }

    // The displayed text of the edits in red, green, blue order, so a test compares all three at
    // once.
    [[nodiscard]] std::array<std::string, 3> Edits() {
        return {user_.TextOf(picker_, "r_edit"), user_.TextOf(picker_, "g_edit"), user_.TextOf(picker_, "b_edit")};
    }
    // The control is looked up by name on each call, so the value always reflects the picker's
    // current state.
    [[nodiscard]] Argb Palette() { return picker_.FindControl<toolkit::ColorPalette>("ColorPallet")->SelectedColor(); }
    [[nodiscard]] Argb Preview() { return picker_.FindControl("color_show_control")->BackgroundColor(); }

    CDpiColorWnd picker_;
};

TEST_F(ColorPickerTest, OpensAtItsPositionShowingTheColour) {
    // The position comes from SetPosition and the size from CDpiColorWnd::kSize, not from
    // kCreationRect.
    EXPECT_EQ(picker_.WindowRect(), Rect::At({300, 400}, CDpiColorWnd::kSize));
    EXPECT_EQ(Edits(), (std::array<std::string, 3>{"16", "32", "48"}));
    EXPECT_EQ(Palette(), 0xFF102030U);
    EXPECT_EQ(Preview(), 0xFF102030U);
}

// One typing case: the edit typed into, the text typed, the text the edit shows once the value has
// been held in range, and the whole colour expected afterwards.
struct TypedChannel {
    const char* edit;
    const char* typed;
    const char* shown;  // the edit's text afterwards
    Argb color;
};

// Gives failure messages a readable parameter, e.g. g_edit <- "300".
void PrintTo(const TypedChannel& typed, std::ostream* out) { *out << typed.edit << " <- \"" << typed.typed << '"'; }

class ColorPickerTypingTest : public ColorPickerTest, public ::testing::WithParamInterface<TypedChannel> {};

// The clamped value must reach all four places: the edit's own text, Color(), the palette and the
// preview.
TEST_P(ColorPickerTypingTest, HoldsTheChannelInTheByteRange) {
    const TypedChannel& typed = GetParam();
    user_.TypeText(picker_, typed.edit, typed.typed);
    EXPECT_EQ(user_.TextOf(picker_, typed.edit), typed.shown);
    EXPECT_EQ(picker_.Color(), typed.color);
    EXPECT_EQ(Palette(), typed.color);
    EXPECT_EQ(Preview(), typed.color);
}

// Worked cases from 0xFF102030: "300" in g_edit becomes 255 = 0xFF, giving 0xFF10FF30; "-5"
// becomes 0, giving 0xFF100030; "12" is 0x0C, giving 0xFF100C30; "256" in b_edit becomes 255,
// giving 0xFF1020FF. Alpha stays 0xFF throughout.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorPickerTypingTest,
    ::testing::Values(TypedChannel{"g_edit", "300", "255", 0xFF10FF30}, TypedChannel{"g_edit", "-5", "0", 0xFF100030},
                      TypedChannel{"g_edit", "12", "12", 0xFF100C30}, TypedChannel{"r_edit", "255", "255", 0xFFFF2030},
                      TypedChannel{"b_edit", "256", "255", 0xFF1020FF},
                      // no number reads as 0 and is in range, so the text stays
                      TypedChannel{"b_edit", "x", "x", 0xFF102000}));

TEST_F(ColorPickerTest, Swatch11ChoosesPureRed) {
    user_.Click(picker_, "mouse_dpi_color_11");
    EXPECT_EQ(picker_.Color(), 0xFFFF0000U);
    EXPECT_EQ(Edits(), (std::array<std::string, 3>{"255", "0", "0"}));
    EXPECT_EQ(Palette(), 0xFFFF0000U);
    EXPECT_EQ(Preview(), 0xFFFF0000U);
}

// Swatch control names count from 1 while kPresetColors is indexed from 0, so swatch n is checked
// against entry n - 1; streaming swatch names the one that failed.
TEST_F(ColorPickerTest, EverySwatchChoosesItsPreset) {
    for (int swatch = 1; swatch <= CDpiColorWnd::kSwatchCount; ++swatch) {
        user_.Click(picker_, "mouse_dpi_color_" + std::to_string(swatch));
        EXPECT_EQ(picker_.Color(), CDpiColorWnd::kPresetColors[static_cast<std::size_t>(swatch - 1)]) << swatch;
    }
}

// 0xFF0A0B0C splits into 10, 11 and 12, which must appear in the edits.
TEST_F(ColorPickerTest, ThePaletteCarriesItsPickToTheEdits) {
    user_.PickColour(picker_, "ColorPallet", 0xFF0A0B0C);
    EXPECT_EQ(picker_.Color(), 0xFF0A0B0CU);
    EXPECT_EQ(Edits(), (std::array<std::string, 3>{"10", "11", "12"}));
    EXPECT_EQ(Preview(), 0xFF0A0B0CU);
}

TEST_F(ColorPickerTest, CancelEndsWithZero) {
    // The answer runs inside ShowModal's loop: it picks a swatch and then cancels, so the loop
    // ends with 0.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& window) {
        user_.Click(window, "mouse_dpi_color_3");
        user_.Click(window, "cancel_btn");
    });
    EXPECT_EQ(picker_.ShowModal(), 0);
    EXPECT_FALSE(picker_.IsOpen());
}

TEST_F(ColorPickerTest, ConfirmEndsWithOneAndKeepsTheChoice) {
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& window) {
        user_.TypeText(window, "b_edit", "200");
        user_.Click(window, "confirm_btn");
    });
    // 200 is 0xC8, so blue changes from 0x30 and the confirmed colour reads 0xFF1020C8, still
    // readable after the dialog has closed.
    EXPECT_EQ(picker_.ShowModal(), 1);
    EXPECT_EQ(picker_.Color(), 0xFF1020C8U);
}

class DpiPopupTest : public test::ShippedToolkitTest {
protected:
    // Opens a popup that deletes itself, as the main window does; closed counts its ends.
    CDPIMsg& Open(std::string text) {
        // Allocated with new and not owned by the test; once the close has been processed the
        // popup deletes itself and the returned reference dangles, so tests stop using it after
        // RunPending.
        auto* popup = new CDPIMsg(std::move(text));
        popup->SetDeleteOnFinalMessage(true);
        // Captures the fixture, so the count survives the popup's deletion.
        popup->SetClosedCallback([this] { ++closed_; });
        popup->Create(toolkit_, nullptr, kCreationRect, {.toolWindow = true, .topmost = true});
        return *popup;
    }

    int closed_ = 0;
};

TEST_F(DpiPopupTest, SitsAboveTheBottomRightCornerOfTheWorkArea) {
    CDPIMsg& popup = Open("DPI :800");
    // The popup is 200 by 50; its corner follows from the default work area, as
    // FollowsTheWorkAreaSize traces with smaller numbers.
    EXPECT_EQ(popup.WindowRect(), Rect::At({1710, 980}, {200, 50}));
    EXPECT_EQ(user_.TextOf(popup, "dpi_label"), "DPI :800");
    popup.Close();
    // The close only takes effect when the loop runs, so closed_ and FindWindow are checked after
    // it.
    loop_.RunPending();
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(screen_.FindWindow("DPIWnd"), nullptr);
}

TEST_F(DpiPopupTest, FollowsTheWorkAreaSize) {
    // Set before Open so the popup places itself against the smaller area.
    screen_.SetDesktopWorkArea({0, 0, 1280, 720});
    CDPIMsg& popup = Open("DPI :800");
    // 1280 - 200 - 10 = 1070 and 720 - 50 - 10 = 660: the popup keeps a 10-pixel gap from the
    // area's right and bottom edges.
    EXPECT_EQ(popup.WindowRect(), Rect::At({1070, 660}, {200, 50}));
    popup.Close();
    // Closing and running the loop lets the self-deleting popup go before the fixture is torn
    // down.
    loop_.RunPending();
}

TEST_F(DpiPopupTest, ShowsANewTextAtOnce) {
    CDPIMsg& popup = Open("DPI :800");
    // The label is checked without running the loop, so the text must change at once.
    popup.SetText("DPI :10100");
    EXPECT_EQ(user_.TextOf(popup, "dpi_label"), "DPI :10100");
    popup.Close();
    loop_.RunPending();
}

// The owner sits at (100, 50) and is 800 by 572, so its centre is (500, 336).
class MessageBoxTest : public test::ShippedToolkitTest {
protected:
    class Owner final : public toolkit::WindowImplBase {
    public:
        [[nodiscard]] std::string_view GetWindowClassName() const override { return "Owner"; }
        [[nodiscard]] std::string_view GetSkinFile() const override { return "main.xml"; }
    };

    void SetUp() override {
        ShippedToolkitTest::SetUp();
        ASSERT_TRUE(owner_.Create(toolkit_, nullptr, Rect::At({100, 50}, {800, 572})));
    }

    Owner owner_;
};

TEST_F(MessageBoxTest, ShowsItsKeysCentredOverTheOwnerAndEndsWithOk) {
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        EXPECT_EQ(box.GetWindowClassName(), "MsgWnd");
        EXPECT_EQ(user_.TextOf(box, "warning_title"), "Warning");
        // The body shows the resource text looked up by the key passed to ShowWarning, not the key
        // itself.
        EXPECT_EQ(user_.TextOf(box, "warning"), toolkit_.GetResources().Text("no_device_text"));
        const Rect rect = box.WindowRect();
        // Centre x is 100 + 800 / 2 = 500 and centre y is 50 + 572 / 2 = 336; the box's own half
        // width and height are integer-divided.
        EXPECT_EQ(rect.left + rect.Width() / 2, 100 + 400);
        EXPECT_EQ(rect.top + rect.Height() / 2, 50 + 286);
        user_.Click(box, "btn_ok");
    });
    EXPECT_EQ(ShowWarning(owner_, "no_device_text"), 1);
}

TEST_F(MessageBoxTest, CancelEndsWithZero) {
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) { user_.Click(box, "btn_cancel"); });
    EXPECT_EQ(ShowWarning(owner_, "restore_text"), 0);
}

// Every dialog from the keyboard: Escape cancels; Return confirms, taking what the fields hold
// as a click on OK takes it, with the focus in a field or on a check box.
struct DialogKeyCase {
    // Also becomes the test's name through the suite's name generator.
    const char* name;
    std::function<std::unique_ptr<toolkit::WindowImplBase>()> make;
    // Done in the dialog before the key.
    std::function<void(toolkit::headless::ScriptedUser&, toolkit::WindowImplBase&)> prepare;
    // True presses Escape, false presses Return.
    bool escape;
    // The value ShowModalDialog is expected to return.
    int result;
    // What the dialog holds for its caller afterwards.
    std::function<void(const toolkit::WindowImplBase&)> check;
};

void PrintTo(const DialogKeyCase& dialogKey, std::ostream* out) { *out << dialogKey.name; }

using User = toolkit::headless::ScriptedUser;
using Window = toolkit::WindowImplBase;

// Shared by every case, so the dialogs start with no profiles, no macros and a value-initialized
// hook table.
const storage::ProfileList kNoProfiles;
const storage::MacroLibrary kNoMacros;
const macros::HookFunctionTable kNoHook{};

// Each factory makes a fresh dialog, so no state carries from one parameter run to the next.
std::unique_ptr<Window> MessageBox() { return std::make_unique<CMsgWnd>("warning_title_text", "restore_text"); }
std::unique_ptr<Window> ColourPicker() { return std::make_unique<CDpiColorWnd>(); }
std::unique_ptr<Window> NameDialog() { return std::make_unique<CMS_1_ProfileName>("profile_name_1_text", kNoProfiles); }
std::unique_ptr<Window> ShortcutDialog() {
    // Starts with 0 for both of the first two arguments, which the shortcut dialog later reports
    // through Modifiers() and Key().
    return std::make_unique<CShortcutWnd>(0, 0, kNoHook, test::XkbLayout("us"));
}
std::unique_ptr<Window> MacroSelection() { return std::make_unique<CMS_1_SelectMacro>(kNoMacros, -1, storage::MacroPlayback{}); }

// 200 is 0xC8; a freshly made picker then confirms 0xFFC80000, which RedKept expects.
void TypeRed(User& user, Window& dialog) { user.TypeText(dialog, "r_edit", "200"); }
void TypePlay(User& user, Window& dialog) { user.TypeText(dialog, "edit_name", "Play"); }
// Puts the focus on a check box, so Return is pressed there; CtrlUnchecked shows Return confirmed
// the dialog without toggling the box.
void FocusCtrl(User& user, Window& dialog) { user.TabTo(dialog, "check_flag_1"); }
void TypeLoops(User& user, Window& dialog) { user.TypeText(dialog, "edit_loop_time", "3"); }
void Nothing(User& /*user*/, Window& /*dialog*/) {}
void NothingToCheck(const Window& /*dialog*/) {}

// The cast matches the type its case's factory makes.
void RedKept(const Window& dialog) { EXPECT_EQ(static_cast<const CDpiColorWnd&>(dialog).Color(), 0xFFC80000U); }
void PlayTaken(const Window& dialog) { EXPECT_EQ(static_cast<const CMS_1_ProfileName&>(dialog).Name(), u"Play"); }
void CtrlUnchecked(const Window& dialog) { EXPECT_EQ(static_cast<const CShortcutWnd&>(dialog).Modifiers(), 0); }
void LoopsTaken(const Window& dialog) {
    EXPECT_EQ(static_cast<const CMS_1_SelectMacro&>(dialog).Playback().loopCount, 3);
}

// Reuses MessageBoxTest's owner window as the parent passed to ShowModalDialog.
class DialogKeyTest : public MessageBoxTest, public ::testing::WithParamInterface<DialogKeyCase> {};

TEST_P(DialogKeyTest, EndsTheDialog) {
    const DialogKeyCase& dialogKey = GetParam();
    // Made outside the modal answer and held here, so check can read the dialog after the modal
    // loop has ended.
    const std::unique_ptr<Window> dialog = dialogKey.make();
    screen_.AnswerNextModal([&](Window& window) {
        dialogKey.prepare(user_, window);
        // The conditional is used only to choose which key to press.
        dialogKey.escape ? user_.PressEscapeKey(window) : user_.PressReturnKey(window);
    });
    EXPECT_EQ(ShowModalDialog(owner_, *dialog), dialogKey.result);
    // Only the dialog itself may have been shown modally; a warning raised by the key would make
    // the count two.
    EXPECT_EQ(screen_.ModalHistory().size(), 1U) << "no warning came up";
    dialogKey.check(*dialog);
}

// The generator names each instance after its case, e.g. EndsTheDialog/NameReturn; the Escape
// cases check nothing afterwards.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogKeyTest,
    ::testing::Values(DialogKeyCase{"MessageBoxReturn", MessageBox, Nothing, false, 1, NothingToCheck},
                      DialogKeyCase{"MessageBoxEscape", MessageBox, Nothing, true, 0, NothingToCheck},
                      DialogKeyCase{"ColourPickerReturn", ColourPicker, TypeRed, false, 1, RedKept},
                      DialogKeyCase{"ColourPickerEscape", ColourPicker, TypeRed, true, 0, NothingToCheck},
                      DialogKeyCase{"NameReturn", NameDialog, TypePlay, false, 1, PlayTaken},
                      DialogKeyCase{"NameEscape", NameDialog, TypePlay, true, 0, NothingToCheck},
                      DialogKeyCase{"ShortcutReturn", ShortcutDialog, FocusCtrl, false, 1, CtrlUnchecked},
                      DialogKeyCase{"ShortcutEscape", ShortcutDialog, FocusCtrl, true, 0, NothingToCheck},
                      DialogKeyCase{"MacroSelectionReturn", MacroSelection, TypeLoops, false, 1, LoopsTaken},
                      DialogKeyCase{"MacroSelectionEscape", MacroSelection, TypeLoops, true, 0, NothingToCheck}),
    [](const ::testing::TestParamInfo<DialogKeyCase>& dialogKey) { return std::string(dialogKey.param.name); });

}  // namespace
}  // namespace orvex::ui
