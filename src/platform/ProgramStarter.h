#pragma once

#include <string>
#include <vector>

namespace orvex::platform {

// Starts another program of the desktop and does not wait for it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // Starts command[0] (looked up on the PATH) with command as its argument vector, without a
    // shell, detached: in a session of its own, living on when this program ends. False, with
    // the reason in error, when it cannot be started (an empty command, a missing program).
    virtual bool StartDetached(const std::vector<std::string>& command, std::string& error) = 0;
};

// The operating system's way of starting programs.
class SystemProgramStarter final : public ProgramStarter {
public:
    bool StartDetached(const std::vector<std::string>& command, std::string& error) override;
};

}  // namespace orvex::platform
