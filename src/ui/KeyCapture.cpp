/*
 * Start and Stop only switch the flag that Running reports.
 */
#include "ui/KeyCapture.h"

namespace orvex::ui {

void KeyCapture::Start(toolkit::WindowImplBase& /*window*/) { running_ = true; }

void KeyCapture::Stop() { running_ = false; }

}  // namespace orvex::ui
