/*
 * Builds the name a screen reader announces for a control: its shown text, or for a control with
 * none but a background colour, a colour word with its hex code, placed into the first "%s" of a
 * language text when the control has a key. ColourNameKey picks the colour word by brightness,
 * grey spread and hue.
 */
#include "toolkit/AccessibleNames.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "toolkit/Control.h"
#include "toolkit/ResourceManager.h"

namespace orvex::toolkit {
namespace {

// Colours this far from grey (the spread of their channels, of 255) have a hue worth naming.
constexpr int kGreySpread = 48;
constexpr int kBlackBelow = 40;
constexpr int kWhiteFrom = 216;

struct HueName {
    int below;  // degrees
    std::string_view key;
};

// The last bound, 361, lies above every hue HueDegrees returns (0 to 359), so find_if always finds
// an entry; hues from 345 on are red again.
constexpr std::array<HueName, 10> kHues{{
    {15, "colour_red_text"},
    {45, "colour_orange_text"},
    {70, "colour_yellow_text"},
    {160, "colour_green_text"},
    {200, "colour_cyan_text"},
    {255, "colour_blue_text"},
    {285, "colour_purple_text"},
    {320, "colour_magenta_text"},
    {345, "colour_pink_text"},
    {361, "colour_red_text"},
}};

int HueDegrees(int red, int green, int blue, int highest, int spread) {
    int hue = 0;
    if (highest == red) {
        // Division truncates toward zero: (255, 128, 0) has spread 255 and gives 60*128/255 = 30,
        // orange. A tie for the highest channel takes the first matching branch.
        hue = 60 * (green - blue) / spread;
    } else if (highest == green) {
        hue = 120 + 60 * (blue - red) / spread;
    } else {
        hue = 240 + 60 * (red - green) / spread;
    }
    return hue < 0 ? hue + 360 : hue;
}

std::string ColourText(Argb color, const ResourceManager& resources) {
    std::array<char, 8> code{};
    // Eight chars hold '#', six hex digits and the terminator; the alpha byte is masked off, so
    // 0xFF3366CC prints "#3366CC".
    std::snprintf(code.data(), code.size(), "#%06X", static_cast<unsigned>(color & 0xFFFFFFU));
    return resources.Text(ColourNameKey(color)) + " (" + code.data() + ")";
}

}  // namespace

std::string_view ColourNameKey(Argb color) {
    const int red = static_cast<int>(color >> 16 & 0xFFU);
    const int green = static_cast<int>(color >> 8 & 0xFFU);
    const int blue = static_cast<int>(color & 0xFFU);
    const int highest = std::max({red, green, blue});
    const int spread = highest - std::min({red, green, blue});
    // Darkness is checked before greyness, so a dim colour of any hue is black.
    if (highest < kBlackBelow) {
        return "colour_black_text";
    }
    if (spread < kGreySpread) {
        return highest >= kWhiteFrom ? "colour_white_text" : "colour_grey_text";
    }
    const int hue = HueDegrees(red, green, blue, highest, spread);
    return std::ranges::find_if(kHues, [hue](const HueName& name) { return hue < name.below; })->key;
}

std::string AccessibleName(const Control& control, const ResourceManager& resources) {
    std::string shown = resources.TextOf(control);
    if (shown.empty() && control.BackgroundColor() != 0) {
        shown = ColourText(control.BackgroundColor(), resources);
    }
    const std::string& key = control.AccessibleNameKey();
    if (key.empty()) {
        return shown;
    }
    std::string name = resources.Text(key);
    // Only the first "%s" is replaced; a text without one is returned as it stands and the shown
    // text is dropped.
    if (const std::size_t placeholder = name.find("%s"); placeholder != std::string::npos) {
        name.replace(placeholder, 2, shown);
    }
    return name;
}

}  // namespace orvex::toolkit
