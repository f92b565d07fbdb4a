#pragma once

#include <string_view>
#include <vector>

#include "platform/EventLoop.h"
#include "toolkit/FrontEnd.h"
#include "toolkit/ResourceManager.h"

namespace orvex::toolkit {

class WindowImplBase;

// What every window of the program shares: the user-interface thread's event loop, the front
// end that shows the windows, and the resource folder with the current language. Created once
// by the entry point (or a test) and handed to the first window; it must outlive every window.
class Toolkit {
public:
    Toolkit(platform::EventLoop& loop, FrontEnd& frontEnd, ResourceManager resources)
        : loop_(loop), frontEnd_(frontEnd), resources_(std::move(resources)) {}
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    [[nodiscard]] platform::EventLoop& GetLoop() { return loop_; }
    [[nodiscard]] FrontEnd& GetFrontEnd() { return frontEnd_; }
    [[nodiscard]] ResourceManager& GetResources() { return resources_; }

    // Makes a language file of the resource folder ("lan/CN.xml") current and re-resolves the
    // texts of every open window: each control whose resource-text flag is on (and each combo
    // with such items) is reported to the front end as changed. False, with a trace, when the
    // file cannot be read; the language stays as it was.
    bool LoadLanguage(std::string_view file);
    // Makes scheme the look of every window, open or to come, and tells the front end.
    void SetColourScheme(ColourScheme scheme);

    // The open windows, oldest first.
    [[nodiscard]] const std::vector<WindowImplBase*>& Windows() const { return windows_; }

private:
    friend class WindowImplBase;

    void Register(WindowImplBase& window) { windows_.push_back(&window); }
    void Unregister(WindowImplBase& window);

    platform::EventLoop& loop_;
    FrontEnd& frontEnd_;
    ResourceManager resources_;
    std::vector<WindowImplBase*> windows_;
};

}  // namespace orvex::toolkit
