#pragma once

#include <string>
#include <string_view>

namespace orvex::ui {

// A profile or macro name as the window shows it, in UTF-8: in list rows, in labels and in
// texts around it. Names come from files and other programs, so the name is isolated from the
// text around it: wrapped in FSI ... PDI, with its own isolates balanced inside the wrapping (a
// PDI that closes nothing of the name dropped, an isolate the name leaves open closed), so that
// nothing in it can end the isolation early or reach past it. Its control characters and line
// breaks, which would start a new paragraph and so end every isolation, show as their control
// pictures (C0 and DEL) or as U+FFFD. The stored name stays as it is; this is only what is shown.
std::string DisplayName(std::u16string_view name);

}  // namespace orvex::ui
