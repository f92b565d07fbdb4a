#include "platform/ProgramStarter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace orvex::platform {
namespace {

// The spawn attributes of a detached program: a session of its own (no terminal, no signals of
// this program's process group) and no blocked signals.
class DetachedAttributes {
public:
    DetachedAttributes() {
        ::posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    }
    ~DetachedAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    DetachedAttributes(const DetachedAttributes&) = delete;
    DetachedAttributes& operator=(const DetachedAttributes&) = delete;

    [[nodiscard]] const posix_spawnattr_t* Get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

}  // namespace

bool SystemProgramStarter::StartDetached(const std::vector<std::string>& command, std::string& error) {
    if (command.empty() || command.front().empty()) {
        error = "no program given";
        return false;
    }
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));  // posix_spawnp does not write them
    }
    arguments.push_back(nullptr);
    const DetachedAttributes attributes;
    pid_t child = 0;
    const int result = ::posix_spawnp(&child, arguments.front(), nullptr, attributes.Get(), arguments.data(), environ);
    if (result != 0) {
        error = command.front() + ": " + std::strerror(result);
        return false;
    }
    // Nobody waits for the program; this thread collects its exit status so that it leaves no
    // zombie behind.
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace orvex::platform
