// The shipped skins: each parses strictly, holds every control the program looks up with the
// kind it expects, starts in a consistent state, and names only language keys and pictures that
// exist.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/AssignMenuItems.h"
#include "support/ShippedToolkit.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/LanguageTexts.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::ui {
namespace {

using toolkit::ControlKind;
using ::testing::IsEmpty;

// The parse test and the reference scan load these as window skins. The files in kMenuSkins are
// opened as menus instead.
const std::vector<std::string> kWindowSkins{"main.xml", "msg.xml", "DPImsg.xml", "DpiColorDialog.xml",
                                            "MS/MS_1/profilename.xml"};
const std::vector<std::string> kMenuSkins{"traymenu.xml", "MS/MS_1/ms_1_menu.xml"};

struct ExpectedControl {
    std::string name;
    // ControlKind::Container stands for any container, ControlKind::Control for any control.
    ControlKind kind;
};

// Appends prefix1 through prefixN, numbering from 1, all of one kind. A count of 0 adds nothing.
void AddNumbered(std::vector<ExpectedControl>& controls, const std::string& prefix, int count, ControlKind kind) {
    for (int number = 1; number <= count; ++number) {
        controls.push_back({prefix + std::to_string(number), kind});
    }
}

// Every control of the settings page that the program looks up, with its kind.
std::vector<ExpectedControl> PageControls() {
    std::vector<ExpectedControl> controls{
        {"ms_1_btn_macro", ControlKind::Button},
        {"ms_1_list_profile", ControlKind::List},
        {"ms_1_profile_add_btn", ControlKind::Button},
        {"ms_1_profile_delete_btn", ControlKind::Button},
        {"ms_1_profile_rename_btn", ControlKind::Button},
        {"ms_1_profile_import_btn", ControlKind::Button},
        {"ms_1_profile_export_btn", ControlKind::Button},
        {"ms_1_profile_reset_btn", ControlKind::Button},
        {"ms_1_wired", ControlKind::Control},
        {"ms_1_wireless", ControlKind::Control},
        {"ms_1_BLE", ControlKind::Control},
        {"ms_1_ver_setting", ControlKind::VerticalLayout},
        {"ms_1_combo_light", ControlKind::Combo},
        {"ms_1_combo_light_ble", ControlKind::Combo},
        {"ms_1_ver_brightness", ControlKind::Container},
        {"ms_1_slider_brightness", ControlKind::Slider},
        {"ms_1_label_brightness", ControlKind::Label},
        {"ms_1_ver_breathspeed", ControlKind::Container},
        {"ms_1_slider_breathspeed", ControlKind::Slider},
        {"ms_1_label_breathspeed", ControlKind::Label},
        {"ms_1_hor_light_color", ControlKind::Container},
        {"ms_1_btn_light_color", ControlKind::Button},
        {"ms_1_label_prate", ControlKind::Label},
        {"ms_1_btn_mouse_attribute", ControlKind::Button},
        {"ms_1_slider_light_off", ControlKind::Slider},
        {"ms_1_label_light_off", ControlKind::Label},
        {"ms_1_slider_sleep_timer", ControlKind::Slider},
        {"ms_1_label_sleep_timer", ControlKind::Label},
        {"ms_1_check_movemode", ControlKind::CheckBox},
        {"ms_1_apply_btn", ControlKind::Button},
        {"ms_1_label_not_confirmed", ControlKind::Label},
        {"ms_1_label_unsent", ControlKind::Label},
        {"ms_1_label_not_saved", ControlKind::Label},
        {"ms_1_btn_apply_dpi", ControlKind::Button},
        {"ms_1_btn_reset_dpi", ControlKind::Button},
        {"ms_1_progress_power", ControlKind::ProgressBar},
        {"ms_1_label_power", ControlKind::Label},
        {"ms_1_sleep_label", ControlKind::Label},
        {"ms_1_btn_reset", ControlKind::Button},
        {"ms_1_slider_key_debounce", ControlKind::Slider},
        {"ms_1_label_key_debounce", ControlKind::Label},
        {"apply_ring", ControlKind::Control},
    };
    // Each numbered family must be complete: a skin holding only 7 DPI sliders fails on
    // ms_1_slider_dpi_8.
    AddNumbered(controls, "ms_1_btn_key_", 18, ControlKind::Button);
    AddNumbered(controls, "ms_1_slider_dpi_", 8, ControlKind::Slider);
    AddNumbered(controls, "ms_1_label_dpi_", 8, ControlKind::Label);
    AddNumbered(controls, "ms_1_option_dpi_step_", 8, ControlKind::Option);
    AddNumbered(controls, "ms_1_btn_dpi_color_", 8, ControlKind::Button);
    AddNumbered(controls, "ms_1_edit_dpi_", 8, ControlKind::RichEdit);
    AddNumbered(controls, "ms_1_btn_prate_", 4, ControlKind::Option);
    AddNumbered(controls, "ms_1_option_lift_of_distance_", 2, ControlKind::Option);
    AddNumbered(controls, "ms_1_option_ripple_control_", 2, ControlKind::Option);
    AddNumbered(controls, "ms_1_option_angle_snap_", 2, ControlKind::Option);
    return controls;
}

// The section check boxes and the bodies they open.
const std::vector<std::pair<std::string, std::string>> kSections{
    {"ms_1_check_button", "ms_1_hor_button"},
    {"ms_1_check_profile", "ms_1_ver_profile"},
    {"ms_1_check_power", "ms_1_ver_power"},
    {"ms_1_check_dpi", "ms_1_ver_dpi"},
    {"ms_1_check_light", "ms_1_ver_light"},
    {"ms_1_check_prate", "ms_1_ver_prate"},
    {"ms_1_check_mouse_attribute", "ms_1_ver_mouse_attribute"},
    {"ms_1_check_power_setting", "ms_1_ver_power_setting"},
    {"ms_1_check_lift_of_distance", "ms_1_hor_lift_of_distance"},
    {"ms_1_check_key_debounce", "ms_1_hor_key_debounce"},
    {"ms_1_check_ripple_control", "ms_1_hor_ripple_control"},
    {"ms_1_check_angle_snap", "ms_1_hor_angle_snap"},
};

// Controls of the main window outside the settings page. A later test requires that they name no
// virtual window.
const std::vector<ExpectedControl> kTitleBarControls{
    {"skin_btn", ControlKind::Button},          {"main_menu_btn", ControlKind::Button},
    {"min_btn", ControlKind::Button},           {"exit_btn", ControlKind::Button},
    {"apply_progress", ControlKind::ProgressBar}, {"device_tab_switch", ControlKind::TabLayout},
    {"combo_lan", ControlKind::Combo},          {"btn_website", ControlKind::Button},
};

// Built by a lambda invoked at once, so the 16 numbered swatches can be added to a const vector.
const std::vector<ExpectedControl> kColorPickerControls = [] {
    std::vector<ExpectedControl> controls{{"confirm_btn", ControlKind::Button}, {"cancel_btn", ControlKind::Button},
                                          {"color_show_control", ControlKind::Control},
                                          {"ColorPallet", ControlKind::ColorPalette}, {"r_edit", ControlKind::Edit},
                                          {"g_edit", ControlKind::Edit}, {"b_edit", ControlKind::Edit}};
    AddNumbered(controls, "mouse_dpi_color_", 16, ControlKind::Button);
    return controls;
}();

// Returns "" on a match, "missing" for null, and otherwise "is a " followed by the actual kind.
// Container matches any type a dynamic_cast to Container accepts, and Control matches any control
// that exists.
std::string KindError(const toolkit::Control* control, const ExpectedControl& expected) {
    if (control == nullptr) {
        return "missing";
    }
    const bool matches = expected.kind == ControlKind::Control ||
                         (expected.kind == ControlKind::Container
                              ? dynamic_cast<const toolkit::Container*>(control) != nullptr
                              : control->Kind() == expected.kind);
    return matches ? "" : "is a " + std::string(toolkit::KindName(control->Kind()));
}

class ShippedSkinsTest : public test::ShippedToolkitTest {
protected:
    // On failure the test is marked failed with the loader's error, and an empty vertical layout
    // is returned. Callers then report every control as missing instead of dereferencing a null
    // root.
    toolkit::WindowSkin Load(const std::string& file) {
        std::string error;
        std::optional<toolkit::WindowSkin> skin = toolkit_.GetResources().LoadWindowSkin(file, error);
        EXPECT_TRUE(skin) << error;
        return skin ? std::move(*skin) : toolkit::WindowSkin{std::make_unique<toolkit::VerticalLayout>(), {}, {}, {}};
    }

    // "name: problem" for each expected control that root lacks or holds with another kind.
    static std::vector<std::string> Problems(toolkit::Control& root, const std::vector<ExpectedControl>& expected) {
        std::vector<std::string> problems;
        for (const ExpectedControl& control : expected) {
            // Looks each name up from root and collects only the non-empty errors, so an empty
            // result means every expected control is there with the right kind.
            if (const std::string error = KindError(root.FindControl(control.name), control); !error.empty()) {
                problems.push_back(control.name + ": " + error);
            }
        }
        return problems;
    }
};

TEST_F(ShippedSkinsTest, EveryWindowSkinParsesStrictly) {
    // Each window skin is loaded, and the loader's error text is printed if it fails.
    for (const std::string& file : kWindowSkins) {
        std::string error;
        EXPECT_TRUE(toolkit_.GetResources().LoadWindowSkin(file, error)) << error;
    }
}

TEST_F(ShippedSkinsTest, TheMainWindowHoldsTheTitleBarAndThePageControls) {
    toolkit::WindowSkin main = Load("main.xml");
    EXPECT_EQ(main.size, (toolkit::Size{800, 572}));
    EXPECT_THAT(Problems(*main.root, kTitleBarControls), IsEmpty());
    EXPECT_THAT(Problems(*main.root, PageControls()), IsEmpty());
    auto* tabs = main.root->FindControl<toolkit::TabLayout>("device_tab_switch");
    ASSERT_NE(tabs, nullptr);
    // The tab layout starts on page 0, and that page holds the apply button, so the mouse page is
    // the one shown first.
    EXPECT_EQ(tabs->SelectedIndex(), 0);
    EXPECT_NE(tabs->ChildAt(0)->FindControl("ms_1_apply_btn"), nullptr) << "page 0 is the mouse page";
}

// Controls that are not found are skipped here, since
// TheMainWindowHoldsTheTitleBarAndThePageControls already reports them.
TEST_F(ShippedSkinsTest, ThePageControlsNameThePageAndTheTitleBarDoesNot) {
    toolkit::WindowSkin main = Load("main.xml");
    for (const ExpectedControl& control : PageControls()) {
        if (const toolkit::Control* found = main.root->FindControl(control.name)) {
            // Page controls must name the MS_1_Page virtual window, and title-bar controls must
            // name none.
            EXPECT_EQ(found->VirtualWindow(), "MS_1_Page") << control.name;
        }
    }
    for (const ExpectedControl& control : kTitleBarControls) {
        if (const toolkit::Control* found = main.root->FindControl(control.name)) {
            EXPECT_EQ(found->VirtualWindow(), "") << control.name;
        }
    }
}

TEST_F(ShippedSkinsTest, EachSectionStartsWithItsBodyShownExactlyWhenChecked) {
    toolkit::WindowSkin main = Load("main.xml");
    for (const auto& [check, body] : kSections) {
        auto* box = main.root->FindControl<toolkit::CheckBox>(check);
        auto* content = main.root->FindControl<toolkit::Container>(body);
        ASSERT_NE(box, nullptr) << check;
        ASSERT_NE(content, nullptr) << body;
        // The box's checked state and the body's visibility must agree at start, for every pair in
        // kSections.
        EXPECT_EQ(box->IsChecked(), content->IsVisible()) << check;
    }
    // The lift-off check box starts hidden, and the light body starts closed, so OpenSection on
    // the light section does click.
    EXPECT_FALSE(main.root->FindControl("ms_1_check_lift_of_distance")->IsVisible());
    EXPECT_FALSE(main.root->FindControl("ms_1_ver_light")->IsVisible());
}

TEST_F(ShippedSkinsTest, TheLanguageComboOffersChineseThenEnglish) {
    toolkit::WindowSkin main = Load("main.xml");
    const auto* combo = main.root->FindControl<toolkit::Combo>("combo_lan");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->ItemCount(), 2);
    // Items are resource keys, not literal text, in the order Chinese then English.
    EXPECT_EQ(combo->Item(0), (toolkit::TextSource{"lan_chinese_text", true}));
    EXPECT_EQ(combo->Item(1), (toolkit::TextSource{"lan_english_text", true}));
}

TEST_F(ShippedSkinsTest, TheSmallDialogsHoldTheirControls) {
    toolkit::WindowSkin profileName = Load("MS/MS_1/profilename.xml");
    EXPECT_THAT(Problems(*profileName.root, {{"btn_ok", ControlKind::Button},
                                             {"btn_cancel", ControlKind::Button},
                                             {"btn_exit", ControlKind::Button},
                                             {"title_string", ControlKind::Label},
                                             {"edit_name", ControlKind::Edit}}),
                IsEmpty());
    const auto* name = profileName.root->FindControl<toolkit::Edit>("edit_name");
    ASSERT_NE(name, nullptr);
    // The edit limits a name to 99 characters.
    EXPECT_EQ(name->MaxCharacters(), 99) << "what a profile's name holds";
    EXPECT_THAT(Problems(*Load("DpiColorDialog.xml").root, kColorPickerControls), IsEmpty());
    EXPECT_THAT(Problems(*Load("DPImsg.xml").root, {{"dpi_label", ControlKind::Label}}), IsEmpty());
    EXPECT_THAT(Problems(*Load("msg.xml").root, {{"btn_ok", ControlKind::Button},
                                                 {"btn_cancel", ControlKind::Button},
                                                 {"warning_title", ControlKind::Label},
                                                 {"warning", ControlKind::Label}}),
                IsEmpty());
}

// Menus need a created host window, and SetUp stops the test if creating one fails.
class ShippedMenusTest : public ShippedSkinsTest {
protected:
    void SetUp() override {
        ShippedSkinsTest::SetUp();
        ASSERT_TRUE(host_.Create(toolkit_, nullptr));
    }

    // Opens the menu file on a fresh menu window hosted by host_ and returns its items. A failed
    // open is reported with the file name.
    std::vector<toolkit::MenuItem> Items(const std::string& file) {
        toolkit::MenuWindow menu(host_);
        EXPECT_TRUE(menu.Open(file, {})) << file;
        return menu.Items();
    }

    // Names of items without children go to leaves, kept with repeats so a duplicated function
    // fails the equality. Names of items with children go to groups, and the walk recurses into
    // their children.
    static void CollectLeaves(const std::vector<toolkit::MenuItem>& items, std::multiset<std::string>& leaves,
                              std::vector<std::string>& groups) {
        for (const toolkit::MenuItem& item : items) {
            if (item.children.empty()) {
                leaves.insert(item.name);
            } else {
                groups.push_back(item.name);
                CollectLeaves(item.children, leaves, groups);
            }
        }
    }

    // A minimal window skinned with msg.xml that exists only to host the menus.
    struct Host final : toolkit::WindowImplBase {
        [[nodiscard]] std::string_view GetWindowClassName() const override { return "Host"; }
        [[nodiscard]] std::string_view GetSkinFile() const override { return "msg.xml"; }
    } host_;
};

TEST_F(ShippedMenusTest, TheTrayMenuOffersConfigurationAutostartAndExit) {
    std::multiset<std::string> leaves;
    std::vector<std::string> groups;
    CollectLeaves(Items("traymenu.xml"), leaves, groups);
    // The tray menu must hold exactly these three leaves, once each, and no submenus.
    EXPECT_EQ(leaves, (std::multiset<std::string>{"configuration", "autostart", "exit"}));
    EXPECT_THAT(groups, IsEmpty());
}

TEST_F(ShippedMenusTest, TheAssignmentMenuOffersEachFunctionOnceAndGroupsReachNoButton) {
    std::multiset<std::string> expected;
    // AssignMenuItems gives the expected names as a multiset, so the menu must list each function
    // exactly as often as that list does.
    for (const AssignMenuItem& item : AssignMenuItems()) {
        expected.emplace(item.name);
    }
    std::multiset<std::string> leaves;
    std::vector<std::string> groups;
    CollectLeaves(Items("MS/MS_1/ms_1_menu.xml"), leaves, groups);
    EXPECT_EQ(leaves, expected);
    for (const std::string& group : groups) {
        // The first four characters of each group name are compared, and a group starting with
        // "ms_1" fails. substr copes with names shorter than four characters.
        EXPECT_NE(group.substr(0, 4), "ms_1") << group << " would be taken for a button function";
    }
}

// Every language key a shipped skin or menu names, and every picture it draws.
class ShippedReferencesTest : public ShippedMenusTest {
protected:
    // Walks the whole control tree. It gathers language keys from resource texts, accessible
    // names, hints and resource-text combo items, plus every non-empty picture path.
    void Collect(toolkit::Control& root) {
        root.ForEachInTree([this](toolkit::Control& control) {
            if (control.IsResourceText()) {
                keys_.insert(control.Text());
            }
            if (!control.AccessibleNameKey().empty()) {
                keys_.insert(control.AccessibleNameKey());
            }
            if (!control.HintKey().empty()) {
                keys_.insert(control.HintKey());
            }
            if (const auto* combo = dynamic_cast<const toolkit::Combo*>(&control)) {
                for (int index = 0; index < combo->ItemCount(); ++index) {
                    if (combo->Item(index).resourceText) {
                        keys_.insert(combo->Item(index).text);
                    }
                }
            }
            if (!control.Image().empty()) {
                images_.insert(control.Image());
            }
        });
    }

    // Adds an item's text when it is a resource key, then recurses into its children.
    void Collect(const std::vector<toolkit::MenuItem>& items) {
        for (const toolkit::MenuItem& item : items) {
            if (item.text.resourceText) {
                keys_.insert(item.text.text);
            }
            Collect(item.children);
        }
    }

    // Loads every window skin and every menu into keys_ and images_. The sets drop repeated
    // entries.
    void CollectAll() {
        for (const std::string& file : kWindowSkins) {
            Collect(*Load(file).root);
        }
        for (const std::string& file : kMenuSkins) {
            Collect(Items(file));
        }
    }

    std::set<std::string> keys_;
    std::set<std::string> images_;
};

TEST_F(ShippedReferencesTest, EveryLanguageKeyHasATextInBothLanguages) {
    CollectAll();
    // Fails early if the scan found nothing, so an empty key set cannot pass trivially.
    ASSERT_FALSE(keys_.empty());
    for (const char* file : {"EN.xml", "CN.xml"}) {
        std::string error;
        // Each language file is loaded from the shipped resources, and every key missing from it
        // is listed under that file's name.
        const auto texts = toolkit::LanguageTexts::Load(test::kShippedResources / "lan" / file, error);
        ASSERT_TRUE(texts) << error;
        std::vector<std::string> missing;
        for (const std::string& key : keys_) {
            if (!texts->Contains(key)) {
                missing.push_back(key);
            }
        }
        EXPECT_THAT(missing, IsEmpty()) << file;
    }
}

TEST_F(ShippedReferencesTest, EveryPictureExists) {
    CollectAll();
    ASSERT_FALSE(images_.empty());
    for (const std::string& image : images_) {
        // Each picture path is resolved under the shipped resources directory and must name a
        // regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(test::kShippedResources / image)) << image;
    }
}

}  // namespace
}  // namespace orvex::ui
