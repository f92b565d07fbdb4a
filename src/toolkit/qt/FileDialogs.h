#pragma once

#include <filesystem>
#include <optional>

#include "toolkit/FileDialog.h"

class QWidget;

namespace orvex::toolkit::qt {

// Runs Qt's file dialog for request (the desktop's own where Qt has one, through its portal),
// window-modal over parent when given; the file chosen, or nothing when the user cancelled.
std::optional<std::filesystem::path> RunFileDialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace orvex::toolkit::qt
