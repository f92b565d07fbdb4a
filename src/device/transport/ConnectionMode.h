#pragma once

#include <atomic>
#include <cstdint>

namespace orvex {

// The state of the three ways to the mouse. Written on the user-interface thread by the
// presence detection and the status handling; read by the apply worker and the transport while
// they run, so every member is an atomic and each read sees the latest write. Only the value 1
// of wiredState and receiverState means attached.
struct ConnectionMode {
    static constexpr std::int32_t kNeverAttached = 0;
    static constexpr std::int32_t kAttached = 1;
    static constexpr std::int32_t kDetached = 2;

    std::atomic<std::int32_t> wiredState{kNeverAttached};
    std::atomic<std::int32_t> receiverState{kNeverAttached};
    std::atomic<std::int32_t> bleConnected{0};  // 1: a Bluetooth mouse is present
    // 1 when some channel was attached at the last update; the main window follows it.
    std::atomic<std::int32_t> anyConnected{0};
    // 1 while the mouse behind the receiver talks (a battery status within the watchdog time).
    std::atomic<std::int32_t> receiverOnline{0};
    // 1 while no awake mouse is known; applies do nothing then.
    std::atomic<std::int32_t> deviceAsleep{1};

    // Whether some connection state is 1 now: apply requests are taken only then.
    [[nodiscard]] bool AnyChannelAttached() const {
        return wiredState == kAttached || receiverState == kAttached || bleConnected == 1;
    }
};

}  // namespace orvex
