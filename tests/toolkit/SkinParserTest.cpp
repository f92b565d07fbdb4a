/*
 * Checks that SkinParser turns XML skin files into control trees. kinds.xml from the source tree
 * is read strictly, and its control kinds, attributes, includes and typed lookups are each
 * checked. Parameterised cases write skins with one fault each to a temporary folder. Strict
 * parsing of each must fail, naming the file, line and fault, while lenient parsing skips the
 * fault and keeps the rest. Files that cannot be read, are cut short or have the wrong root
 * element fail in both modes.
 */
#include "toolkit/SkinParser.h"

#include "support/TempDir.h"
#include "toolkit/Controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace orvex::toolkit {
namespace {

using ::testing::HasSubstr;

// Built from ORVEX_SOURCE_DIR rather than the working directory, so the skins are found wherever
// the test binary runs.
const std::filesystem::path kSkins = std::filesystem::path(ORVEX_SOURCE_DIR) / "tests" / "toolkit" / "skins";

// Records a non-fatal failure when parsing fails and hands back a skin with an empty
// VerticalLayout root. The caller's dereference of skin.root and its lookups still run and fail
// one by one instead of crashing.
WindowSkin ParseOrFail(const SkinParser& parser, std::string_view file) {
    std::string error;
    std::optional<WindowSkin> skin = parser.ParseWindow(file, error);
    if (!skin) {
        ADD_FAILURE() << error;
        return {std::make_unique<VerticalLayout>(), {}, {}, {}};
    }
    // Dereferencing the moved optional yields an rvalue, so the contained skin is moved into the
    // result rather than copied.
    return *std::move(skin);
}

TEST(SkinParserTest, ReadsEveryKindWithItsAttributes) {
    const WindowSkin skin = ParseOrFail(SkinParser(kSkins, SkinCheck::Strict), "kinds.xml");
    VerticalLayout& root = *skin.root;
    EXPECT_EQ(skin.size, (Size{400, 300}));
    EXPECT_EQ(root.BackgroundColor(), 0xFF102030U);
    EXPECT_EQ(root.Inset(), (Insets{1, 2, 3, 4}));

    auto* row = root.FindControl<HorizontalLayout>("top_row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FixedSize(), (Size{0, 40}));
    EXPECT_EQ(row->Padding(), (Insets{0, 5, 0, 5}));
    EXPECT_EQ(row->Style(), "bar");

    auto* ok = root.FindControl<Button>("ok_btn");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetTextSource(), (TextSource{"ok_text", true}));
    EXPECT_EQ(ok->Tooltip(), "Confirm");
    EXPECT_EQ(ok->HintKey(), "confirm_hint_text");
    EXPECT_EQ(ok->UserData(), "confirm");
    EXPECT_EQ(ok->FixedSize().width, 60);

    auto* label = root.FindControl<Label>("plain_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetTextSource(), (TextSource{"Hello", false}));
    EXPECT_EQ(label->BackgroundColor(), 0xFF00FF00U) << "#RRGGBB is opaque";
    EXPECT_EQ(label->Image(), "skins/logo.png");

    // FindControl without a type argument finds a control of any kind; Kind() then shows the
    // element was built as a plain Control.
    auto* filler = root.FindControl("filler");
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->Kind(), ControlKind::Control);
    EXPECT_FALSE(filler->IsVisible());
    EXPECT_FALSE(filler->IsEnabled());

    auto* option1 = root.FindControl<Option>("option_1");
    auto* option2 = root.FindControl<Option>("option_2");
    ASSERT_TRUE(option1 && option2);
    EXPECT_EQ(option1->Group(), "rate");
    EXPECT_TRUE(option1->IsSelected());
    EXPECT_FALSE(option2->IsSelected());

    EXPECT_TRUE(root.FindControl<CheckBox>("check_light")->IsChecked());
    auto* slider = root.FindControl<Slider>("slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Minimum(), 1);
    EXPECT_EQ(slider->Maximum(), 220);
    EXPECT_EQ(slider->Value(), 16);
    EXPECT_EQ(root.FindControl<ProgressBar>("progress")->Value(), 40);
    EXPECT_EQ(root.FindControl<Edit>("name_edit")->MaxCharacters(), 23);
    EXPECT_EQ(root.FindControl<RichEdit>("dpi_edit")->Text(), "800");

    auto* combo = root.FindControl<Combo>("combo_lan");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->ItemCount(), 2);
    EXPECT_EQ(combo->Item(0), (TextSource{"中文", false}));
    EXPECT_EQ(combo->Item(1), (TextSource{"english_text", true}));
    // A combo that has items but no selection reports -1.
    EXPECT_EQ(combo->SelectedIndex(), -1);

    EXPECT_EQ(root.FindControl<ColorPalette>("palette")->SelectedColor(), 0xFF00FF00U);
    EXPECT_EQ(root.FindControl<List>("rows")->RowCount(), 0);

    auto* tabs = root.FindControl<TabLayout>("tabs");
    ASSERT_NE(tabs, nullptr);
    // With selected index 1, only the selected page is displayed: tab_0 is not and tab_1 is.
    EXPECT_EQ(tabs->SelectedIndex(), 1);
    EXPECT_FALSE(root.FindControl("tab_0")->IsDisplayed());
    EXPECT_TRUE(root.FindControl("tab_1")->IsDisplayed());
}

// tab_1's only child is the root control of the included file itself, and its button is found from
// the window root, so lookups reach through includes. The button also takes the virtual window set
// above the include.
TEST(SkinParserTest, IncludesStandForTheRootControlOfTheirFileAtAnyDepth) {
    const WindowSkin skin = ParseOrFail(SkinParser(kSkins, SkinCheck::Strict), "kinds.xml");
    auto* tab = skin.root->FindControl<Container>("tab_1");
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->ChildCount(), 1);
    EXPECT_EQ(tab->ChildAt(0)->Name(), "included_root");
    auto* deep = skin.root->FindControl<Button>("included_button");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Parent()->Name(), "included_root");
    EXPECT_EQ(deep->VirtualWindow(), "Test_Page") << "the virtual window is inherited through the include";
}

// A typed lookup needs both the name and a matching kind, and a derived kind matches. A Slider is
// found as a RangeControl, a Button as a Label and a RichEdit as an Edit. Another kind or an
// absent name gives null.
TEST(SkinParserTest, LooksUpByNameAndKind) {
    const WindowSkin skin = ParseOrFail(SkinParser(kSkins, SkinCheck::Strict), "kinds.xml");
    EXPECT_NE(skin.root->FindControl<Slider>("slider"), nullptr);
    EXPECT_NE(skin.root->FindControl<RangeControl>("slider"), nullptr);
    EXPECT_NE(skin.root->FindControl<Label>("ok_btn"), nullptr) << "a button is a label";
    EXPECT_NE(skin.root->FindControl<Edit>("dpi_edit"), nullptr) << "a rich edit is an edit";
    EXPECT_EQ(skin.root->FindControl<Slider>("progress"), nullptr);
    EXPECT_EQ(skin.root->FindControl<Option>("check_light"), nullptr);
    EXPECT_EQ(skin.root->FindControl<Button>("ms_1_absent"), nullptr);
}

// ParseRowTemplate returns the ListRow alone, or null with an error text, rather than an optional
// WindowSkin.
TEST(SkinParserTest, ReadsARowTemplate) {
    std::string error;
    const std::unique_ptr<ListRow> row = SkinParser(kSkins, SkinCheck::Strict).ParseRowTemplate("row.xml", error);
    ASSERT_NE(row, nullptr) << error;
    EXPECT_EQ(row->Inset(), (Insets{2, 0, 2, 0}));
    ASSERT_EQ(row->ChildCount(), 3);
    EXPECT_EQ(row->ChildAt(0)->Name(), "key");
    EXPECT_EQ(row->FindControl<Label>("action")->GetTextSource(), (TextSource{"key_down_action", true}));
}

// Skins with one fault each, written to a folder of the test's own.
struct FaultySkin {
    // Also names the generated test case through the instantiation's lambda, so it must be a valid
    // test name.
    const char* name;
    // Written as skin.xml; each case puts a Label named kept ahead of its fault for the lenient
    // test.
    const char* skin;
    const char* reason;  // part of the error, after "skin.xml:<line>"
};

// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const FaultySkin& faulty, std::ostream* out) { *out << faulty.name; }

class FaultySkinTest : public ::testing::TestWithParam<FaultySkin> {
protected:
    // Every case gets the same helper files. parts/self.xml includes itself for the loop case, and
    // parts/broken.xml is an unclosed tag for the malformed-include case. The parts folder is
    // created first so the writes into it succeed.
    void SetUp() override {
        std::filesystem::create_directories(folder_.path() / "parts");
        Write("skin.xml", GetParam().skin);
        Write("parts/self.xml", "<Include source=\"parts/self.xml\"/>");
        Write("parts/broken.xml", "<Label name=\"a\"");
    }
    void Write(const std::string& name, const std::string& content) const {
        // Binary mode writes each case's text byte for byte, so the file holds exactly the lines
        // the reasons count.
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }

    test::TempDir folder_;
};

TEST_P(FaultySkinTest, FailsStrictlyNamingTheLineAndTheFault) {
    std::string error;
    EXPECT_FALSE(SkinParser(folder_.path(), SkinCheck::Strict).ParseWindow("skin.xml", error));
    EXPECT_THAT(error, HasSubstr(GetParam().reason));
}

// Under Lenient the same skin parses, and the Label named kept, written before the fault, is still
// found.
TEST_P(FaultySkinTest, IsReadLenientlyWithoutTheFault) {
    std::string error;
    const std::optional<WindowSkin> skin = SkinParser(folder_.path(), SkinCheck::Lenient).ParseWindow("skin.xml", error);
    ASSERT_TRUE(skin) << error;
    EXPECT_NE(skin->root->FindControl("kept"), nullptr) << "the rest of the skin is read";
}

// Each reason is only part of the error. Skins with newlines check the line of the faulty element,
// skin.xml:3. The include cases expect the included file and its own line to be named, not
// skin.xml.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultySkinTest,
    ::testing::Values(
        FaultySkin{"UnknownAttribute", "<Window>\n<Label name=\"kept\"/>\n<Button name=\"b\" widht=\"3\"/>\n</Window>",
                   "skin.xml:3: <Button>: unknown attribute widht"},
        FaultySkin{"UnknownElement", "<Window>\n<Label name=\"kept\"/>\n<Buton name=\"b\"/>\n</Window>",
                   "skin.xml:3: unknown element <Buton>"},
        FaultySkin{"TextAndKey", "<Window><Label name=\"kept\"/><Label text=\"a\" textkey=\"b\"/></Window>",
                   "has both text and textkey"},
        FaultySkin{"BadNumber", "<Window><Label name=\"kept\"/><Slider max=\"ten\"/></Window>",
                   "attribute max=\"ten\" is not a whole number"},
        FaultySkin{"BadBool", "<Window><Label name=\"kept\"/><Label visible=\"yes\"/></Window>",
                   "attribute visible=\"yes\" is not true or false"},
        FaultySkin{"BadColour", "<Window><Label name=\"kept\"/><Label bkcolor=\"red\"/></Window>",
                   "attribute bkcolor=\"red\" is not a colour"},
        FaultySkin{"ShortInsets", "<Window><Label name=\"kept\"/><Label padding=\"1,2,3\"/></Window>",
                   "attribute padding=\"1,2,3\" is not four numbers"},
        FaultySkin{"ChildOfALeaf", "<Window><Label name=\"kept\"/><Button><Label/></Button></Window>",
                   "<Button> holds no child elements"},
        FaultySkin{"TextContent", "<Window><Label name=\"kept\"/><VerticalLayout>words</VerticalLayout></Window>",
                   "text \"words\" outside any attribute"},
        FaultySkin{"ComboChild", "<Window><Label name=\"kept\"/><Combo><Entry/></Combo></Window>",
                   "<Combo> holds <Item> elements, not <Entry>"},
        FaultySkin{"NoSuchPage", "<Window><Label name=\"kept\"/><TabLayout selected=\"2\"><Container/></TabLayout></Window>",
                   "selected=\"2\" is no page"},
        FaultySkin{"MissingInclude", "<Window><Label name=\"kept\"/><Include source=\"parts/none.xml\"/></Window>",
                   "parts/none.xml: cannot be read"},
        FaultySkin{"MalformedInclude", "<Window><Label name=\"kept\"/><Include source=\"parts/broken.xml\"/></Window>",
                   "parts/broken.xml:1: "},
        FaultySkin{"IncludeLoop", "<Window><Label name=\"kept\"/><Include source=\"parts/self.xml\"/></Window>",
                   "parts/self.xml:1: <Include>: includes parts/self.xml, which is already being read"}),
    [](const ::testing::TestParamInfo<FaultySkin>& faulty) { return std::string(faulty.param.name); });

TEST(SkinParserTest, FailsInEveryModeForAMissingMalformedOrForeignFile) {
    test::TempDir folder;
    std::ofstream(folder / "cut.xml") << "<Window>\n<Label>";
    std::ofstream(folder / "menu.xml") << "<Menu/>";
    for (const SkinCheck check : {SkinCheck::Strict, SkinCheck::Lenient}) {
        const SkinParser parser(folder.path(), check);
        std::string error;
        EXPECT_FALSE(parser.ParseWindow("absent.xml", error));
        EXPECT_THAT(error, HasSubstr("absent.xml: cannot be read"));
        EXPECT_FALSE(parser.ParseWindow("cut.xml", error));
        EXPECT_THAT(error, HasSubstr("cut.xml:2: "));
        EXPECT_FALSE(parser.ParseWindow("menu.xml", error));
        EXPECT_THAT(error, HasSubstr("menu.xml:1: the root element is <Menu>, not <Window>"));
        EXPECT_FALSE(parser.ParseRowTemplate("menu.xml", error));
        EXPECT_THAT(error, HasSubstr("not <ListRow>"));
    }
}

}  // namespace
}  // namespace orvex::toolkit
