/*
 * Switches the language and colour scheme that every window shares, and removes windows from the
 * registry. A new language is pushed to each registered window; a new scheme goes only to the
 * front end.
 */
#include "toolkit/Toolkit.h"

#include <algorithm>
#include <string>

#include "platform/Trace.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::toolkit {

bool Toolkit::LoadLanguage(std::string_view file) {
    std::string error;
    if (!resources_.LoadLanguage(file, error)) {
        platform::Trace("language: " + error);
        return false;
    }
    for (WindowImplBase* window : windows_) {
        window->RefreshResourceTexts();
    }
    return true;
}

void Toolkit::SetColourScheme(ColourScheme scheme) {
    resources_.SetColourScheme(scheme);
    frontEnd_.ColourSchemeChanged(resources_);
}

// Erases by address, so a window that was never registered leaves the list unchanged.
void Toolkit::Unregister(WindowImplBase& window) { std::erase(windows_, &window); }

}  // namespace orvex::toolkit
