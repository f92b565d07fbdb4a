/*
 * Wraps one loaded HID driver library. The constructor resolves its entry points once, and each
 * later call checks its own entry point before calling it, so a library that failed to load or
 * lacks an export yields nothing or false. Start sets the device ids, opens the monitor on a fresh
 * window that posts through the caller's post, then opens the feature device. The destructor stops
 * the monitor while the library is still loaded.
 */
#include "device/transport/HidDriverLibrary.h"

#include <string>
#include <utility>

#include "platform/Trace.h"

namespace orvex {

// A library that did not load is traced with its error, and the constructor returns before
// resolving anything, leaving entries_ as default-constructed.
HidDriverLibrary::HidDriverLibrary(platform::SharedLibrary library) : library_(std::move(library)) {
    if (!library_.IsLoaded()) {
        platform::Trace("driver library not loaded: " + library_.Error());
        return;
    }
    // Each lookup goes through ResolveSymbol, so a missing export is traced by name instead of
    // silently coming back null.
    entries_ = hiddriver::ResolveEntryPoints([this](const char* name) { return ResolveSymbol(name); });
}

// The body runs before any member is destroyed, so the monitor is closed while the library's code
// is still loaded and its window still exists.
HidDriverLibrary::~HidDriverLibrary() { CloseDevMonitor(); }

void* HidDriverLibrary::ResolveSymbol(const char* name) {
    void* const symbol = library_.Resolve(name);
    if (symbol == nullptr) {
        platform::Trace("driver library lacks " + std::string(name) + ": " + library_.Error());
    }
    return symbol;
}

// The ids are set first, so the monitor and the open that follow use them. Only the open's result
// is returned; whether the monitor started is not reported.
bool HidDriverLibrary::Start(const DriverChannelIds& ids, DriverWindow::Post post) {
    SetVidPid(ids.vendorId, ids.productId);
    OpenDevMonitor(std::move(post), ids.dataMessage, ids.presenceMessage);
    return OpenFeatureDevice();
}

void HidDriverLibrary::SetVidPid(std::uint32_t vendorId, std::uint32_t productId) {
    if (entries_.setVidPid != nullptr) {
        entries_.setVidPid(vendorId, productId);
    }
}

void HidDriverLibrary::OpenDevMonitor(DriverWindow::Post post, platform::MessageId dataMessage,
                                      platform::MessageId presenceMessage) {
    if (entries_.openDevMonitor == nullptr) {
        return;
    }
    // The library stops a monitor still running before it starts the new one, so the old
    // window may go once the call has returned.
    auto window = std::make_unique<DriverWindow>(std::move(post));
    // The member is assigned only after the call returns, which destroys the previous window at a
    // point where the library no longer posts to it.
    entries_.openDevMonitor(window->CWindow(), dataMessage, presenceMessage);
    monitorWindow_ = std::move(window);
}

bool HidDriverLibrary::OpenFeatureDevice() {
    // A nonzero return from the library means the device opened. A missing entry point reads as
    // not opened.
    return entries_.openFeatureDevice != nullptr && entries_.openFeatureDevice() != 0;
}

void HidDriverLibrary::CloseFeatureDevice() {
    if (entries_.closeFeatureDevice != nullptr) {
        entries_.closeFeatureDevice();
    }
}

void HidDriverLibrary::CloseDevMonitor() {
    if (entries_.closeDevMonitor == nullptr) {
        return;  // a monitor that cannot be closed keeps its window until the library is unloaded
    }
    entries_.closeDevMonitor();
    // The window is dropped only after closeDevMonitor has returned, so no post can reach a
    // destroyed window.
    monitorWindow_.reset();
}

bool HidDriverLibrary::SetFeature(std::span<const std::uint8_t> report) {
    // The size is narrowed to 32 bits for the library. Only a nonzero return counts as sent.
    return entries_.setFeature != nullptr &&
           entries_.setFeature(report.data(), static_cast<std::uint32_t>(report.size())) != 0;
}

}  // namespace orvex
