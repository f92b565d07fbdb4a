#pragma once

// What assistive technology calls a control: the text of its accessible name key, where "%s"
// stands for what the control shows, or else what it shows. A control that shows no text but a
// background colour (a colour swatch) shows that colour: its name in the current language with
// its hex code, "Orange (#FF7F00)".

#include <string>
#include <string_view>

#include "toolkit/Geometry.h"

namespace orvex::toolkit {

class Control;
class ResourceManager;

// The language key of the basic colour nearest to color (its alpha is ignored):
// "colour_red_text", "colour_grey_text", ...
std::string_view ColourNameKey(Argb color);

std::string AccessibleName(const Control& control, const ResourceManager& resources);

}  // namespace orvex::toolkit
