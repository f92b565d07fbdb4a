#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace orvex::sim {

// Serves a line protocol on a Unix stream socket: every line a client sends is answered with
// one line. Connections are served one after the other on the server's own thread.
class ControlServer {
public:
    using Handler = std::function<std::string(std::string_view line)>;

    // Listens at path, replacing a socket file left there. Listening() tells whether it could.
    ControlServer(std::filesystem::path path, Handler handler);
    // Stops serving promptly, also in the middle of a connection, and removes the socket file.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    [[nodiscard]] bool Listening() const { return listener_ >= 0; }

private:
    void Serve();
    void ServeConnection(int connection);
    // Waits until fd is readable; false when the server is stopping.
    bool WaitReadable(int fd) const;

    std::filesystem::path path_;
    Handler handler_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
};

// Sends line to the control socket at socket and returns the answer line; nothing when the
// socket cannot be reached or closes without answering.
std::optional<std::string> SendControlCommand(const std::filesystem::path& socket, std::string_view line);

}  // namespace orvex::sim
