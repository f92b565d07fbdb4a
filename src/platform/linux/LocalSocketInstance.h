#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/linux/FileDescriptor.h"

namespace orvex::platform {

// The folder for the user's rendezvous files: runtimeDirectory (the value of XDG_RUNTIME_DIR)
// when it is an absolute path to a folder of the user that nobody else may enter; otherwise
// "<fallbackParent>/orvex-<uid>", created with mode 0700 when missing and used only when it is
// such a folder too. Empty when neither can be trusted.
std::optional<std::filesystem::path> PrivateFolder(const std::string& runtimeDirectory,
                                                   const std::filesystem::path& fallbackParent);

// Whether the process at the other end of the connected local socket runs as user.
bool PeerRunsAs(int socket, uid_t user);

// The single-instance rendezvous on Linux: a local stream socket "<folder>/<name>". The first
// instance listens on it; a connection is a request to show the window, answered with one byte
// as soon as it is accepted. Connections of other users are refused. A socket file that
// nobody listens on (left by an instance that crashed) is replaced; "<folder>/<name>.lock"
// keeps two instances starting at the same moment from both replacing it.
//
// Acquire never waits for the first instance: when its queue of waiting requests is full (it is
// stopped or hung and later starts pile up), the start counts as a second one and its request
// waits in NotifyExisting, bounded by the timeout given there. The lock is held only over
// steps that do not wait, and a start waits for it at most kLockPatience: longer only when
// the start holding it was stopped in between, and then another instance cannot be ruled
// out, so the start counts as a second one.
class LocalSocketInstance final : public SingleInstance {
public:
    static constexpr Clock::Duration kLockPatience{1000};

    static std::unique_ptr<LocalSocketInstance> Acquire(const std::filesystem::path& folder, std::string_view name);
    // The same, pausing on clock between tries of a lock that another start holds.
    static std::unique_ptr<LocalSocketInstance> Acquire(const std::filesystem::path& folder, std::string_view name,
                                                        Clock& clock);
    // A first instance that nobody can reach, for when no rendezvous can be set up.
    static std::unique_ptr<LocalSocketInstance> Unreachable();

    // Stops serving and removes the socket file.
    ~LocalSocketInstance() override;
    LocalSocketInstance(const LocalSocketInstance&) = delete;
    LocalSocketInstance& operator=(const LocalSocketInstance&) = delete;

    [[nodiscard]] bool AnotherInstanceRuns() const override;
    [[nodiscard]] bool GuardsOthers() const override;
    bool NotifyExisting(std::chrono::milliseconds timeout) override;
    void Listen(EventLoop& loop, MessageSink& window) override;

private:
    class RequestRelay;

    LocalSocketInstance(bool anotherRuns, FileDescriptor socket, std::filesystem::path socketFile);
    // A second instance, connected or (while the first's queue is full) not yet.
    static std::unique_ptr<LocalSocketInstance> Second(FileDescriptor connection, std::filesystem::path socketFile);
    // The instance that a look at the rendezvous decides on (a second one, or an unreachable
    // one when the look fails); nothing when nobody listens there.
    static std::unique_ptr<LocalSocketInstance> LookForRunning(const std::filesystem::path& socketFile);
    void AcceptRequests();

    bool anotherRuns_;
    // The listening socket of the first instance, or the second instance's connection to it
    // (not open until it is connected).
    FileDescriptor socket_;
    // The rendezvous: the first instance removes it at the end, a second one connects to it.
    std::filesystem::path socketFile_;
    FileDescriptor stopSignal_;
    std::unique_ptr<RequestRelay> relay_;
    std::thread acceptor_;
};

}  // namespace orvex::platform
