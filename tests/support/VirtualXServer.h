#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"

namespace orvex::test {

// An X server of the test's own (Xvfb) on the first free display number; DISPLAY names it while
// the object lives. The server runs once the constructor returns and is stopped at the end.
// Its one screen is as Xvfb's "-screen" option gives it (width x height x depth).
// Make it before starting threads that read the environment.
// Throws std::runtime_error when the server cannot be started.
class VirtualXServer {
public:
    explicit VirtualXServer(const std::string& screen = "640x480x24");
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    [[nodiscard]] const std::string& Display() const { return display_; }

    // Generates input with xdotool (its arguments, such as {"key", "a", "click", "2"}), then
    // makes a round trip to the server, so the server has handled that input and sent what it
    // recorded of it. Throws std::runtime_error when xdotool fails.
    void Input(const std::vector<std::string>& xdotoolArguments) const;

private:
    std::string display_;
    pid_t server_ = -1;
    std::optional<ScopedEnvironmentVariable> displayVariable_;
};

}  // namespace orvex::test
