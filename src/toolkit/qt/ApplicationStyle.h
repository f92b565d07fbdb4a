#pragma once

#include <filesystem>

#include "toolkit/ColourScheme.h"
#include "toolkit/qt/Look.h"

class QApplication;

namespace orvex::toolkit::qt {

// The style sheet of the program, below the resource folder.
inline constexpr const char* kStyleSheetFile = "style/orvex.qss";

// Gives the application the program's look in a colour scheme: Qt's Fusion style with the
// scheme's palette, the fonts (DejaVu Sans, with Noto Sans CJK SC for Chinese), and the style
// sheet kStyleSheetFile of the resource folder with the scheme's colours in place of its @names.
// Called again, it switches the scheme of every widget. False, with a trace, when the style sheet
// cannot be read or names a colour no scheme has; the rest applies.
bool ApplyApplicationStyle(QApplication& application, const std::filesystem::path& resourceFolder,
                           ColourScheme scheme = ColourScheme::Dark);

// The colours of the scheme applied last (the dark one before any), for what the view draws itself.
[[nodiscard]] const look::Colours& CurrentColours();

}  // namespace orvex::toolkit::qt
