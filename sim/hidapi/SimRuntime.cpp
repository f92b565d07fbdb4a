/*
 * Runs the virtual mouse behind the fake hidapi. One mutex guards the mouse model, the open
 * handles and a queue of pending status reports ordered by due time. Feature reports and control
 * commands feed the mouse and queue its answers kResponseDelay later. A clock thread wakes at the
 * earliest due report or the next battery tick, copies due reports into each matching handle's
 * input queue and signals that handle's eventfd. Readers take input under the lock but wait on the
 * eventfd without it, so a blocked read stalls neither the clock nor other callers.
 */
#include "sim/hidapi/SimRuntime.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "sim/ControlCommands.h"
#include "sim/HexText.h"

namespace orvex::sim {
namespace {

// How long the mouse takes to answer a report or a command.
constexpr std::chrono::milliseconds kResponseDelay{20};
// Input reports an open handle keeps when nobody reads them, as hidraw does.
constexpr std::size_t kInputQueueLimit = 64;

}  // namespace

OpenDevice::OpenDevice(Channel c) : channel(c), readiness(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

OpenDevice::~OpenDevice() { ::close(readiness); }

// Adds one to the eventfd counter, which makes poll report the descriptor readable.
void OpenDevice::Signal() const {
    const std::uint64_t one = 1;
    static_cast<void>(::write(readiness, &one, sizeof one));
}

// A read resets the counter to zero. Because the descriptor is nonblocking, the read returns at
// once when the counter is already zero.
void OpenDevice::ClearSignal() const {
    std::uint64_t count = 0;
    static_cast<void>(::read(readiness, &count, sizeof count));
}

// Statuses produced by plugging in and by the silence command are discarded before any handle
// exists. The control socket starts last, so commands find the mouse set up and the clock running.
// The first battery tick comes one interval after construction.
SimRuntime::SimRuntime(const SimConfig& config)
    : denied_(config.denied),
      batteryInterval_(config.batteryInterval),
      nextBattery_(Clock::now() + config.batteryInterval) {
    for (const std::string& problem : config.problems) {
        std::fprintf(stderr, "orvex-sim: %s\n", problem.c_str());
    }
    for (Channel channel : config.plugged) {
        mouse_.Plug(channel);
    }
    if (config.silence) {
        const std::string answer = RunControlCommand(mouse_, "silent " + *config.silence);
        if (answer != "ok") {
            std::fprintf(stderr, "orvex-sim: ORVEX_SIM_SILENT: %s\n", answer.c_str());
        }
    }
    for (Channel channel : kChannels) {
        mouse_.TakeStatus(channel);  // no handle is open yet to receive what plugging in sent
    }
    if (config.log) {
        log_.open(*config.log, std::ios::app);
    }
    clock_ = std::thread([this] { RunClock(); });
    if (config.control) {
        control_.emplace(*config.control, [this](std::string_view line) { return Control(line); });
        if (!control_->Listening()) {
            std::fprintf(stderr, "orvex-sim: cannot listen at %s\n", config.control->c_str());
        }
    }
}

// The control socket is closed first so that no command reaches Control during teardown. stopping_
// is set under the lock, so the woken clock thread sees it before it waits again.
SimRuntime::~SimRuntime() {
    control_.reset();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    clockChanged_.notify_all();
    clock_.join();
}

bool SimRuntime::IsPlugged(Channel channel) const {
    const std::lock_guard lock(mutex_);
    return mouse_.IsPlugged(channel);
}

// Reads without the lock because denied_ is set only in the constructor.
bool SimRuntime::IsDenied(Channel channel) const { return std::ranges::find(denied_, channel) != denied_.end(); }

// A handle receives only statuses delivered after it joins open_; earlier ones are not replayed.
std::shared_ptr<OpenDevice> SimRuntime::Open(Channel channel) {
    const std::lock_guard lock(mutex_);
    if (channel == Channel::Bluetooth || !mouse_.IsPlugged(channel)) {
        return nullptr;
    }
    return open_.emplace_back(std::make_shared<OpenDevice>(channel));
}

// Erases by pointer, but the OpenDevice survives while its hid_device still holds the shared_ptr.
void SimRuntime::Close(const std::shared_ptr<OpenDevice>& device) {
    const std::lock_guard lock(mutex_);
    std::erase(open_, device);
}

bool SimRuntime::HasOpenDevices() const {
    const std::lock_guard lock(mutex_);
    return !open_.empty();
}

// The mouse's answers are queued 20 ms ahead. The notify after unlocking wakes the clock to
// recompute its wake time, which may now be earlier.
bool SimRuntime::SendFeatureReport(OpenDevice& device, std::span<const std::uint8_t> report) {
    {
        const std::lock_guard lock(mutex_);
        if (device.gone) {
            return false;
        }
        Log(report);
        mouse_.ReceiveReport(device.channel, report);
        CollectStatus(Clock::now() + kResponseDelay);
    }
    clockChanged_.notify_all();
    return true;
}

// A gone device takes precedence over queued input. A report longer than the buffer is truncated,
// and the rest of it is lost.
int SimRuntime::Read(OpenDevice& device, std::span<std::uint8_t> buffer,
                     std::optional<std::chrono::milliseconds> timeout) {
    const Clock::time_point deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (device.gone) {
                return kGone;
            }
            if (!device.input.empty()) {
                const InputReport report = device.input.front();
                device.input.pop_front();
                const std::size_t length = std::min(buffer.size(), report.size());
                std::copy_n(report.begin(), length, buffer.begin());
                return static_cast<int>(length);
            }
            // Clearing under the lock means any report delivered afterwards signals the eventfd
            // again, so the poll below cannot miss it.
            device.ClearSignal();
        }
        int waitMs = -1;
        if (timeout) {
            // Rounding up turns 0.4 ms left into a 1 ms wait, and a negative remainder becomes 0,
            // so the last poll returns at once. A wakeup that finds nothing recomputes the wait
            // from the same deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            waitMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        pollfd ready{device.readiness, POLLIN, 0};
        const int result = ::poll(&ready, 1, waitMs);
        // Any poll failure, including EINTR from a signal, is reported as an interruption.
        if (result < 0) {
            return kInterrupted;
        }
        if (result == 0) {
            return 0;
        }
    }
}

// After the command, handles on channels that are no longer plugged are marked gone, and the
// mouse's answers are queued.
std::string SimRuntime::Control(std::string_view line) {
    std::string answer;
    {
        const std::lock_guard lock(mutex_);
        answer = RunControlCommand(mouse_, line);
        MarkGoneUnlessPlugged();
        CollectStatus(Clock::now() + kResponseDelay);
    }
    clockChanged_.notify_all();
    return answer;
}

// Sleeps until the sooner of the battery tick and the front of pending_, which CollectStatus keeps
// sorted. Early wakeups from a notify or a spurious return are harmless, because the tick and
// delivery each check the time.
void SimRuntime::RunClock() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point wake = pending_.empty() ? nextBattery_ : std::min(nextBattery_, pending_.front().due);
        clockChanged_.wait_until(lock, wake);
        const Clock::time_point now = Clock::now();
        if (now >= nextBattery_) {
            mouse_.BatteryTick();
            CollectStatus(now);
            nextBattery_ = now + batteryInterval_;
        }
        DeliverDue(now);
    }
}

// TakeStatus drains each channel's statuses, and all of them get the same due time.
void SimRuntime::CollectStatus(Clock::time_point due) {
    for (Channel channel : kChannels) {
        for (const MouseStatus& status : mouse_.TakeStatus(channel)) {
            pending_.push_back({due, channel, status.Bytes()});
        }
    }
    // Answers are queued with a later due time than battery statuses queued by the clock, so
    // keep the queue in delivery order.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const PendingStatus& a, const PendingStatus& b) { return a.due < b.due; });
}

// Each due status goes to every live handle on its channel. A status with no such handle is
// dropped, and a handle already holding 64 unread reports loses its oldest one.
void SimRuntime::DeliverDue(Clock::time_point now) {
    while (!pending_.empty() && pending_.front().due <= now) {
        const PendingStatus status = pending_.front();
        pending_.pop_front();
        for (const std::shared_ptr<OpenDevice>& device : open_) {
            if (device->channel != status.channel || device->gone) {
                continue;
            }
            if (device->input.size() == kInputQueueLimit) {
                device->input.pop_front();
            }
            device->input.push_back(status.report);
            device->Signal();
        }
    }
}

// Signalling wakes a Read blocked in poll, which then returns kGone.
void SimRuntime::MarkGoneUnlessPlugged() {
    for (const std::shared_ptr<OpenDevice>& device : open_) {
        if (!device->gone && !mouse_.IsPlugged(device->channel)) {
            device->gone = true;
            device->Signal();
        }
    }
}

// Flushes after each line, so the file shows every report as soon as it is received.
void SimRuntime::Log(std::span<const std::uint8_t> report) {
    if (!log_.is_open()) {
        return;
    }
    log_ << HexText(report) << '\n' << std::flush;
}

}  // namespace orvex::sim
