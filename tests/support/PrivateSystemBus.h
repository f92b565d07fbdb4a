#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace orvex::test {

// A D-Bus daemon of the test's own that stands in for the system bus: it lets the current user
// own any name and send and receive anything, and DBUS_SYSTEM_BUS_ADDRESS names it while the
// object lives. The daemon is stopped and the variable restored at the end. Make it before
// anything connects to the system bus or starts threads that read the environment.
// Throws std::runtime_error when the daemon cannot be started.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    [[nodiscard]] const std::string& Address() const { return address_; }

private:
    TempDir folder_;
    std::string address_;
    pid_t daemon_ = -1;
    std::optional<ScopedEnvironmentVariable> systemBusAddress_;
};

// The same for the session bus, named by DBUS_SESSION_BUS_ADDRESS while the object lives: the
// services the system installs for session buses (such as the accessibility bus launcher) are
// started on it when a program first calls them, and see it as their session bus. The session's
// runtime and cache folders (XDG_RUNTIME_DIR, XDG_CACHE_HOME), where such services put their
// sockets, are a folder of its own, so that sessions of tests running at once never meet.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

private:
    TempDir folder_;
    ScopedEnvironmentVariable runtimeFolder_{"XDG_RUNTIME_DIR", folder_.path().string()};
    ScopedEnvironmentVariable cacheFolder_{"XDG_CACHE_HOME", folder_.path().string()};
    std::optional<ScopedEnvironmentVariable> sessionBusAddress_;
    pid_t daemon_ = -1;
};

}  // namespace orvex::test
