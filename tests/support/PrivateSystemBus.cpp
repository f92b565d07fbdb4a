#include "support/PrivateSystemBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace orvex::test {
namespace {

// A bus for the current user alone: the socket lies in a folder only that user can enter.
// extra: what the bus's type adds to the configuration.
std::string BusConfiguration(const std::filesystem::path& socket, const std::string& extra) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  )" + extra + R"(
  <listen>unix:path=)" + socket.string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";
}

// One line the daemon printed, without its line end; empty when there was none.
std::string ReadLine(std::FILE* output) {
    std::string line;
    for (int c = std::fgetc(output); c != EOF && c != '\n'; c = std::fgetc(output)) {
        line.push_back(static_cast<char>(c));
    }
    return line;
}

struct StartedDaemon {
    std::string address;
    pid_t pid;
};

// Starts dbus-daemon on the configuration in folder/bus.conf for a bus whose socket is
// folder/bus_socket, and returns once it listens.
StartedDaemon StartDaemon(const std::filesystem::path& folder, const std::string& extraConfiguration) {
    const std::filesystem::path config = folder / "bus.conf";
    std::ofstream(config) << BusConfiguration(folder / "bus_socket", extraConfiguration);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for dbus-daemon");
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> arguments{"dbus-daemon", "--config-file=" + config.string(), "--print-address=1",
                                       "--print-pid=1", "--fork"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t starter = -1;
    const int spawned = ::posix_spawnp(&starter, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        throw std::runtime_error("dbus-daemon cannot be run");
    }
    // The daemon prints its address and process id once it listens; the process started here
    // ends as soon as the daemon runs in the background.
    std::FILE* printed = ::fdopen(output[0], "r");
    std::string address = ReadLine(printed);
    const std::string pid = ReadLine(printed);
    std::fclose(printed);
    ::waitpid(starter, nullptr, 0);
    if (address.empty() || pid.empty()) {
        throw std::runtime_error("dbus-daemon did not start");
    }
    return {std::move(address), static_cast<pid_t>(std::stol(pid))};
}

}  // namespace

PrivateSystemBus::PrivateSystemBus() {
    StartedDaemon daemon = StartDaemon(folder_.path(), "<type>system</type>");
    address_ = std::move(daemon.address);
    daemon_ = daemon.pid;
    systemBusAddress_.emplace("DBUS_SYSTEM_BUS_ADDRESS", address_);
}

PrivateSystemBus::~PrivateSystemBus() { ::kill(daemon_, SIGTERM); }

// The services the bus starts inherit the environment: the address is set before the daemon.
PrivateSessionBus::PrivateSessionBus()
    : sessionBusAddress_(std::in_place, "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_ / "bus_socket").string()),
      daemon_(StartDaemon(folder_.path(), "<type>session</type><standard_session_servicedirs/>").pid) {}

PrivateSessionBus::~PrivateSessionBus() { ::kill(daemon_, SIGTERM); }

}  // namespace orvex::test
