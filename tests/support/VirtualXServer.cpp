#include "support/VirtualXServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace orvex::test {
namespace {

constexpr int kDisplayDescriptor = 3;  // where the server writes its display number when ready

// Starts program with arguments; the child's kDisplayDescriptor is displayOutput when that is
// not -1. The child's process id.
pid_t Spawn(std::vector<std::string> arguments, int displayOutput = -1) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (displayOutput >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, displayOutput, kDisplayDescriptor);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error(arguments.front() + " cannot be run");
    }
    return child;
}

}  // namespace

VirtualXServer::VirtualXServer(const std::string& screen) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    try {
        // -noreset: by default the server starts over whenever its last client leaves, and drops
        // the connections that arrive meanwhile.
        server_ = Spawn({"Xvfb", "-displayfd", std::to_string(kDisplayDescriptor), "-nolisten", "tcp", "-noreset",
                         "-screen", "0", screen},
                        output[1]);
    } catch (...) {
        ::close(output[0]);
        ::close(output[1]);
        throw;
    }
    ::close(output[1]);
    // The server writes its display number once it accepts connections.
    std::FILE* printed = ::fdopen(output[0], "r");
    int number = -1;
    const bool ready = std::fscanf(printed, "%d", &number) == 1;
    std::fclose(printed);
    if (!ready) {
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + std::to_string(number);
    displayVariable_.emplace("DISPLAY", display_);
}

VirtualXServer::~VirtualXServer() {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
}

void VirtualXServer::Input(const std::vector<std::string>& xdotoolArguments) const {
    std::vector<std::string> arguments{"xdotool"};
    arguments.insert(arguments.end(), xdotoolArguments.begin(), xdotoolArguments.end());
    int status = 0;
    ::waitpid(Spawn(arguments), &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("xdotool failed");
    }
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display_.c_str(), nullptr), xcb_disconnect);
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
}

}  // namespace orvex::test
