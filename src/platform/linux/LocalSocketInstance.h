#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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
class LocalSocketInstance final : public SingleInstance {
public:
    static std::unique_ptr<LocalSocketInstance> Acquire(const std::filesystem::path& folder, std::string_view name);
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
    void AcceptRequests();

    bool anotherRuns_;
    // The listening socket of the first instance, or the second instance's connection to it.
    FileDescriptor socket_;
    std::filesystem::path socketFile_;
    FileDescriptor stopSignal_;
    std::unique_ptr<RequestRelay> relay_;
    std::thread acceptor_;
};

}  // namespace orvex::platform
