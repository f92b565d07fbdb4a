#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "device/transport/DriverWindow.h"
#include "device/transport/ReportChannels.h"
#include "drivers/hiddriver/hiddriver.h"
#include "platform/Message.h"
#include "platform/SharedLibrary.h"

namespace orvex {

// The device a driver library looks for and the messages its monitor posts.
struct DriverChannelIds {
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
    platform::MessageId dataMessage = 0;      // a status message: wParam code word, lParam value
    platform::MessageId presenceMessage = 0;  // wParam 1 attached, 0 detached
};

inline constexpr DriverChannelIds kWiredDriverIds{0x1D57, 0x2056, 1539, 1540};
inline constexpr DriverChannelIds kReceiverDriverIds{0x1D57, 0xFA60, 1537, 1538};

// One HID driver library and its seven entry points. A library that did not load, or an entry
// point it lacks, turns the calls into it into nothing: opening reports no device and sending
// reports nothing sent, so the channel's state stays "never attached".
class HidDriverLibrary final : public FeatureChannel {
public:
    explicit HidDriverLibrary(platform::SharedLibrary library);
    // Closes a monitor still running before the library is released.
    ~HidDriverLibrary() override;
    HidDriverLibrary(const HidDriverLibrary&) = delete;
    HidDriverLibrary& operator=(const HidDriverLibrary&) = delete;

    // Set_VIDPID, Open_DevMonitor (posting through post) and Open_FeatureDevice: whether the
    // device is there and open.
    bool Start(const DriverChannelIds& ids, DriverWindow::Post post);

    bool OpenFeatureDevice();
    void CloseFeatureDevice();
    void CloseDevMonitor();
    bool SetFeature(std::span<const std::uint8_t> report) override;

private:
    // The address of an export, or null (traced) when the library lacks it.
    void* ResolveSymbol(const char* name);
    void SetVidPid(std::uint32_t vendorId, std::uint32_t productId);
    void OpenDevMonitor(DriverWindow::Post post, platform::MessageId dataMessage, platform::MessageId presenceMessage);

    // The window the running monitor posts to. It must outlive the monitor, which ends at the
    // latest when the library is unloaded: declared first, it goes after the library.
    std::unique_ptr<DriverWindow> monitorWindow_;
    platform::SharedLibrary library_;
    // GetFeature is resolved with the others; the program reads nothing back.
    hiddriver::EntryPoints entries_;
};

}  // namespace orvex
