// What assistive technology calls a control: the key's text around what the control shows, and
// a colour swatch by the name of its colour.

#include <gtest/gtest.h>

#include <string>

#include "support/ShippedToolkit.h"
#include "toolkit/AccessibleNames.h"
#include "toolkit/Controls.h"

namespace orvex::toolkit {
namespace {

// One colour and the resource key of the name ColourNameKey is expected to give it.
struct ColourCase {
    Argb color;
    const char* key;
};

// A parameterized suite, so NamesTheNearestBasicColour runs once for each ColourCase listed below.
class ColourNameTest : public ::testing::TestWithParam<ColourCase> {};

// ColourNameKey takes only the colour, so the check compares keys and needs no loaded language.
TEST_P(ColourNameTest, NamesTheNearestBasicColour) { EXPECT_EQ(ColourNameKey(GetParam().color), GetParam().key); }

// The colour picker's presets among them; the alpha byte plays no part.
INSTANTIATE_TEST_SUITE_P(Colours, ColourNameTest,
                         ::testing::Values(ColourCase{0xFFFF0000, "colour_red_text"}, ColourCase{0xFFFF5400, "colour_orange_text"},
                                           ColourCase{0xFFFFB400, "colour_orange_text"}, ColourCase{0xFFFFFF00, "colour_yellow_text"},
                                           ColourCase{0xFF6CFF00, "colour_green_text"}, ColourCase{0xFF1EB40A, "colour_green_text"},
                                           ColourCase{0xFF00FFFF, "colour_cyan_text"}, ColourCase{0xFF48B1FF, "colour_blue_text"},
                                           ColourCase{0xFF0000FF, "colour_blue_text"}, ColourCase{0xFF7F00FF, "colour_purple_text"},
                                           ColourCase{0xFFFF00FF, "colour_magenta_text"}, ColourCase{0xFFFF48B0, "colour_pink_text"},
                                           ColourCase{0xFFFF0010, "colour_red_text"}, ColourCase{0x00FFFFFF, "colour_white_text"},
                                           ColourCase{0xFF808080, "colour_grey_text"}, ColourCase{0xFF101010, "colour_black_text"}));

// The fixture provides toolkit_, whose resources resolve the keys used in this test.
class AccessibleNameTest : public test::ShippedToolkitTest {};

TEST_F(AccessibleNameTest, TheKeysTextTakesWhatTheControlShowsWhereItSaysSo) {
    const ResourceManager& texts = toolkit_.GetResources();
    Button button;
    // With SetResourceText(true) the text is a key, and with no accessible-name key the name is
    // that key's text alone.
    button.SetText("fire_button_text");
    button.SetResourceText(true);
    EXPECT_EQ(AccessibleName(button, texts), "Rapid Fire");
    // The key's text is placed around what the button shows: "Button 4: " comes before "Rapid
    // Fire".
    button.SetAccessibleNameKey("key_button_4_text");
    EXPECT_EQ(AccessibleName(button, texts), "Button 4: Rapid Fire");
    // This key's text does not take in what the control shows, so the name is only "Close".
    button.SetAccessibleNameKey("close_access_text");
    EXPECT_EQ(AccessibleName(button, texts), "Close");

    Button swatch;
    // A button with no text but a background colour is named by its colour. The hex part is the
    // colour without its alpha byte: 0xFF007FFF gives "#007FFF".
    swatch.SetBackgroundColor(0xFF007FFF);
    EXPECT_EQ(AccessibleName(swatch, texts), "Blue (#007FFF)");
    // The key's text goes around the colour name in the same way it goes around a button's text.
    swatch.SetAccessibleNameKey("dpi_colour_2_text");
    EXPECT_EQ(AccessibleName(swatch, texts), "Colour of DPI stage 2: Blue (#007FFF)");
}

}  // namespace
}  // namespace orvex::toolkit
