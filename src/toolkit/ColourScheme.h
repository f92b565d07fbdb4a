#pragma once

namespace orvex::toolkit {

// The look of every window: light text on dark surfaces, or dark text on light ones.
enum class ColourScheme { Dark, Light };

}  // namespace orvex::toolkit
