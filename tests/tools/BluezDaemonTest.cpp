// Orvex against the real bluetoothd (Debian's bluez package) on a private system bus. The machine
// has no controller, and possibly no Bluetooth in its kernel: a preloaded stand-in answers the
// daemon's management socket as a kernel without controllers. Where the daemon cannot be started
// at all, the tests say why and are skipped.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/Trace.h"
#include "platform/linux/BluezBluetoothLe.h"
#include "support/PrivateSystemBus.h"
#include "support/TempDir.h"

extern char** environ;

namespace orvex {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// How long the daemon may take to own its name, and orvexctl to show its first line.
constexpr auto kStartLimit = 10s;
constexpr auto kPollInterval = 20ms;

const std::vector<std::string> kDaemonLocations{"/usr/libexec/bluetooth/bluetoothd", "/usr/sbin/bluetoothd"};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program run in the background with its output in files; stopped (SIGTERM) if still running
// at the end.
class Process {
public:
    // Throws std::runtime_error when the program cannot be run.
    Process(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
            const std::filesystem::path& out, const std::filesystem::path& err) {
        std::vector<std::string> environment(extraEnvironment);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            environment.emplace_back(*variable);
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::vector<char*> argv = Pointers(arguments);
        const std::vector<char*> envp = Pointers(environment);
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            throw std::runtime_error(arguments.front() + " cannot be run");
        }
    }
    ~Process() { Stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    [[nodiscard]] bool Running() {
        if (status_) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
        return !status_;
    }
    // The exit code once it has ended on its own; -1 for a signal.
    int Wait() {
        if (!status_) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = status;
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }
    void Stop() {
        if (Running()) {
            ::kill(pid_, SIGTERM);
            Wait();
        }
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Waits until done() holds or the start limit has passed; true when it holds.
template <typename Condition>
bool PollUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// bluetoothd in the foreground on the private system bus, with the stand-in management socket.
class BluetoothDaemon {
public:
    explicit BluetoothDaemon(const test::TempDir& folder) : folder_(folder) {}

    // Starts the daemon and waits until it owns its name; the reason when it does not.
    std::optional<std::string> Start() {
        const auto program = std::find_if(kDaemonLocations.begin(), kDaemonLocations.end(), [](const std::string& path) {
            return ::access(path.c_str(), X_OK) == 0;
        });
        if (program == kDaemonLocations.end()) {
            return "bluetoothd is not installed (Debian's bluez package)";
        }
        const std::filesystem::path log = folder_ / "bluetoothd.log";
        daemon_.emplace(std::vector<std::string>{*program, "--nodetach"},
                        std::vector<std::string>{"LD_PRELOAD=" + std::string(ORVEX_NO_CONTROLLERS_LIBRARY)}, log, log);
        if (!PollUntil([this] { return !daemon_->Running() || OwnsItsName(); }) || !daemon_->Running()) {
            daemon_.reset();
            return "bluetoothd did not start: " + ReadAll(log);
        }
        return std::nullopt;
    }
    // Stops it and waits until its name is free.
    void Stop() {
        daemon_.reset();
        PollUntil([this] { return !OwnsItsName(); });
    }

private:
    bool OwnsItsName() {
        bool owned = false;
        sdbus::createProxy(*bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus")
            ->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(std::string("org.bluez"))
            .storeResultsTo(owned);
        return owned;
    }

    const test::TempDir& folder_;
    std::unique_ptr<sdbus::IConnection> bus_ = sdbus::createSystemBusConnection();
    std::optional<Process> daemon_;
};

// What orvexctl shows with nothing attached: the fake hidapi with no channels keeps the cable
// and the receiver out of it, so that only Bluetooth is asked.
const std::string kNothingAttached =
    "connection: wired never attached, receiver never attached (mouse offline), bluetooth absent, mouse asleep\n"
    "no mouse reachable: No mouse found. Connect the mouse with the USB cable, the 2.4 GHz receiver or Bluetooth, "
    "then try again.\n";

class BluezDaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::optional<std::string> failure = daemon_.Start()) {
            GTEST_SKIP() << "The real BlueZ cannot run here, so Orvex is not tried against it. " << *failure;
        }
    }

    // orvexctl status for that long, traced to its error output, in the background.
    std::unique_ptr<Process> StartStatus(int seconds) {
        return std::make_unique<Process>(
            std::vector<std::string>{std::string(ORVEX_OUTPUT_DIR) + "/orvexctl", "status", "--seconds",
                                     std::to_string(seconds)},
            std::vector<std::string>{"ORVEX_TRACE=1", "ORVEX_SIM=", "LD_LIBRARY_PATH=" + std::string(ORVEX_SIM_LIB_DIR)},
            folder_ / "out", folder_ / "err");
    }
    [[nodiscard]] std::string Out() const { return ReadAll(folder_ / "out"); }
    [[nodiscard]] std::string Err() const { return ReadAll(folder_ / "err"); }

    test::TempDir folder_;
    test::PrivateSystemBus bus_;
    BluetoothDaemon daemon_{folder_};
};

// The traces of this process while it lives.
class TraceCapture {
public:
    TraceCapture() {
        platform::SetTraceSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~TraceCapture() { platform::SetTraceSink(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // The lines so far; no more are taken afterwards.
    std::vector<std::string> Finish() {
        platform::SetTraceSink(nullptr);
        return lines_;
    }

private:
    std::vector<std::string> lines_;
};

// Traces of a Bluetooth call that did not reach BlueZ.
void ExpectNoBluetoothFailure(const std::string& traces) {
    EXPECT_THAT(traces, Not(HasSubstr("BlueZ"))) << traces;
    EXPECT_THAT(traces, Not(HasSubstr("D-Bus"))) << traces;
    EXPECT_THAT(traces, Not(HasSubstr("system bus"))) << traces;
}

TEST_F(BluezDaemonTest, StatusShowsBluetoothAbsentWithoutErrors) {
    const auto status = StartStatus(1);
    EXPECT_EQ(status->Wait(), 0) << Err();
    EXPECT_EQ(Out(), kNothingAttached);
    ExpectNoBluetoothFailure(Err());
}

TEST_F(BluezDaemonTest, ADaemonRestartLeavesOrvexWorking) {
    TraceCapture traces;
    const std::unique_ptr<platform::BluetoothLe> stack = platform::ConnectSystemBluetooth();
    stack->WatchDeviceInterfaces([](platform::DeviceInterfaceEvent /*event*/, const std::string& /*name*/) {});
    const auto status = StartStatus(3);
    ASSERT_TRUE(PollUntil([this] { return !Out().empty(); })) << Err();

    daemon_.Stop();
    const std::optional<std::string> failure = daemon_.Start();
    ASSERT_FALSE(failure) << *failure;

    // The stack's calls reach the new daemon, which answers that it has no such service.
    const auto opened = stack->Open("/org/bluez/hci0/dev_D6_E2_B5_D2_C3_A1/service0010#D6E2B5D2C3A1");
    EXPECT_FALSE(opened);
    EXPECT_THAT(opened.error, HasSubstr("no GATT service"));
    EXPECT_THAT(stack->GattServiceInterfaces(), IsEmpty());
    EXPECT_THAT(traces.Finish(), IsEmpty());

    EXPECT_EQ(status->Wait(), 0) << Err();
    EXPECT_EQ(Out(), kNothingAttached);
    ExpectNoBluetoothFailure(Err());
}

}  // namespace
}  // namespace orvex
