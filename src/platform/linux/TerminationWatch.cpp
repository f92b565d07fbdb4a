#include "platform/TerminationWatch.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Trace.h"
#include "platform/linux/FileDescriptor.h"
#include "platform/linux/InputWait.h"

namespace orvex::platform {
namespace {

constexpr std::array<int, 2> kTerminationSignals{SIGTERM, SIGINT};

// The write end of the watch's pipe, for the signal handler; -1 while no watch lives. A signal
// handler may only touch lock-free atomics and call async-signal-safe functions such as write.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Writes the signal's number into the pipe; a full pipe drops it, since one request is enough.
void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    const int pipe = signalPipe.load();
    if (pipe >= 0) {
        const auto number = static_cast<std::uint8_t>(signal);
        [[maybe_unused]] const ssize_t written = ::write(pipe, &number, 1);
    }
    errno = savedErrno;
}

void TraceFailure(const std::string& what) {
    Trace("termination watch: " + what + " failed: " + std::error_code(errno, std::generic_category()).message());
}

}  // namespace

// The self-pipe: the handler writes into it, a thread of the relay reads it and posts to the
// window, which no signal handler may do.
class TerminationWatch::Relay {
public:
    // Nothing (traced) when the pipe, the stop signal or the thread cannot be made.
    static std::unique_ptr<Relay> Start(std::shared_ptr<WindowHandle> window, MessageId message) {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            TraceFailure("creating the pipe");
            return nullptr;
        }
        FileDescriptor readEnd(ends[0]);
        FileDescriptor writeEnd(ends[1]);
        FileDescriptor stop(::eventfd(0, EFD_CLOEXEC));
        if (!stop.IsOpen()) {
            TraceFailure("creating the stop signal");
            return nullptr;
        }
        auto relay = std::unique_ptr<Relay>(
            new Relay(std::move(window), message, std::move(readEnd), std::move(writeEnd), std::move(stop)));
        try {
            relay->thread_ = std::thread([raw = relay.get()] { raw->Run(); });
        } catch (const std::system_error& failure) {
            Trace("termination watch: starting the thread failed: " + failure.code().message());
            return nullptr;
        }
        relay->Install();
        return relay;
    }

    ~Relay() {
        if (installed_) {
            Uninstall();
        }
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof one);
            thread_.join();
        }
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

private:
    Relay(std::shared_ptr<WindowHandle> window, MessageId message, FileDescriptor readEnd, FileDescriptor writeEnd,
          FileDescriptor stop)
        : window_(std::move(window)),
          message_(message),
          readEnd_(std::move(readEnd)),
          writeEnd_(std::move(writeEnd)),
          stop_(std::move(stop)) {}

    void Install() {
        signalPipe = writeEnd_.Get();
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t index = 0; index < kTerminationSignals.size(); ++index) {
            ::sigaction(kTerminationSignals[index], &action, &previous_[index]);
        }
        installed_ = true;
    }

    void Uninstall() {
        for (std::size_t index = 0; index < kTerminationSignals.size(); ++index) {
            ::sigaction(kTerminationSignals[index], &previous_[index], nullptr);
        }
        signalPipe = -1;
    }

    void Run() {
        while (WaitForInputOrStop(readEnd_.Get(), stop_.Get(), "termination watch: waiting for signals")) {
            std::array<std::uint8_t, 16> signals{};
            const ssize_t count = ::read(readEnd_.Get(), signals.data(), signals.size());
            for (ssize_t index = 0; index < count; ++index) {
                window_->PostMessage(message_, signals[static_cast<std::size_t>(index)]);
            }
        }
    }

    std::shared_ptr<WindowHandle> window_;
    MessageId message_;
    FileDescriptor readEnd_;
    FileDescriptor writeEnd_;
    FileDescriptor stop_;
    std::array<struct sigaction, kTerminationSignals.size()> previous_{};
    bool installed_ = false;
    std::thread thread_;
};

TerminationWatch::TerminationWatch(std::shared_ptr<WindowHandle> window, MessageId message)
    : relay_(Relay::Start(std::move(window), message)) {}

TerminationWatch::~TerminationWatch() = default;

}  // namespace orvex::platform
