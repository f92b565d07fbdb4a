#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/ControlSocket.h"
#include "sim/VirtualMouse.h"
#include "sim/hidapi/SimConfig.h"

namespace orvex::sim {

using InputReport = std::array<std::uint8_t, 4>;

// One open handle on a channel, as hidraw keeps it: its own queue of input reports (a status
// message arriving while it is open) and whether its device has gone away since it was opened.
// A reader waits on its descriptor, as on a hidraw node, so that a signal interrupts the wait.
struct OpenDevice {
    explicit OpenDevice(Channel c);
    ~OpenDevice();
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;

    // Something changed for a waiting reader (input came, or the device went).
    void Signal() const;
    // Clears the descriptor's readiness, once the reader has taken everything.
    void ClearSignal() const;

    const Channel channel;
    const int readiness;  // an eventfd
    std::deque<InputReport> input;
    bool gone = false;
};

// The virtual mouse behind the fake hidapi, in real time: it owns the mouse, the open handles,
// the report log, the control socket and a clock thread that sends the battery status every
// interval and delivers the mouse's answers a short moment after the report that caused them.
class SimRuntime {
public:
    explicit SimRuntime(const SimConfig& config);
    ~SimRuntime();
    SimRuntime(const SimRuntime&) = delete;
    SimRuntime& operator=(const SimRuntime&) = delete;

    [[nodiscard]] bool IsPlugged(Channel channel) const;
    // Whether the channel's nodes refuse this user (ORVEX_SIM_DENIED): listed, never opened.
    [[nodiscard]] bool IsDenied(Channel channel) const;

    // A handle on a plugged HID channel; nothing otherwise.
    std::shared_ptr<OpenDevice> Open(Channel channel);
    void Close(const std::shared_ptr<OpenDevice>& device);
    [[nodiscard]] bool HasOpenDevices() const;

    // Logs the report and hands it to the mouse; false when the device has gone.
    bool SendFeatureReport(OpenDevice& device, std::span<const std::uint8_t> report);

    static constexpr int kGone = -1;
    static constexpr int kInterrupted = -2;

    // The next input report of device into buffer: its length, 0 when none came within
    // timeout, kGone when the device has gone, kInterrupted when a signal interrupted the wait.
    // Without a timeout it waits until one of those.
    int Read(OpenDevice& device, std::span<std::uint8_t> buffer, std::optional<std::chrono::milliseconds> timeout);

    // Runs one control command (see ControlCommands.h) and returns its answer.
    std::string Control(std::string_view line);

private:
    using Clock = std::chrono::steady_clock;

    struct PendingStatus {
        Clock::time_point due;
        Channel channel;
        InputReport report;
    };

    void RunClock();
    // Queues what the mouse has sent since the last call, for delivery at due.
    void CollectStatus(Clock::time_point due);
    void DeliverDue(Clock::time_point now);
    void MarkGoneUnlessPlugged();
    void Log(std::span<const std::uint8_t> report);

    mutable std::mutex mutex_;
    std::condition_variable clockChanged_;
    VirtualMouse mouse_;
    std::vector<std::shared_ptr<OpenDevice>> open_;
    std::deque<PendingStatus> pending_;
    const std::vector<Channel> denied_;
    std::chrono::milliseconds batteryInterval_;
    Clock::time_point nextBattery_;
    bool stopping_ = false;
    std::ofstream log_;
    std::thread clock_;
    // Last, so that it stops first: its commands use everything above.
    std::optional<ControlServer> control_;
};

}  // namespace orvex::sim
