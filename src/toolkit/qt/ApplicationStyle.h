#pragma once

#include <filesystem>

class QApplication;

namespace orvex::toolkit::qt {

// The style sheet of the program, below the resource folder.
inline constexpr const char* kStyleSheetFile = "style/orvex.qss";

// Gives the application the program's look: Qt's Fusion style with a dark palette, the fonts
// (DejaVu Sans, with Noto Sans CJK SC for Chinese), and the style sheet kStyleSheetFile of the
// resource folder. False, with a trace, when the style sheet cannot be read; the rest applies.
bool ApplyApplicationStyle(QApplication& application, const std::filesystem::path& resourceFolder);

}  // namespace orvex::toolkit::qt
