/*
 * Runs a Unix-socket line server on its own thread and offers clients a one-shot sender. The
 * constructor binds and listens, then starts Serve, which accepts one connection at a time and
 * hands it to ServeConnection. That method splits the received bytes at newlines, passes each line
 * to the handler and sends back the answer with a newline added. Every wait goes through
 * WaitReadable, which also polls a self-pipe, so the destructor's one-byte write ends both the
 * accept loop and any connection in progress before it joins the thread.
 */
#include "sim/ControlSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace orvex::sim {
namespace {

constexpr int kBacklog = 4;

// A Unix socket address for path; nothing when the path does not fit.
std::optional<sockaddr_un> AddressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // sun_path must hold the text plus its terminating zero, so a path exactly sizeof sun_path
    // long is refused as well.
    if (text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

const sockaddr* AsSocketAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

bool SendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL makes a peer that has closed produce an error return instead of SIGPIPE. A
        // short send loops on the remainder.
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

ControlServer::ControlServer(std::filesystem::path path, Handler handler)
    : path_(std::move(path)), handler_(std::move(handler)) {
    const std::optional<sockaddr_un> address = AddressOf(path_);
    std::array<int, 2> wake{};
    // If this fails, every descriptor stays -1, so Listening() is false and the destructor has
    // nothing to join or close.
    if (!address || ::pipe2(wake.data(), O_CLOEXEC) != 0) {
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    std::error_code ignored;
    // Only a leftover socket file is removed; any other kind of file at the path stays, and bind
    // then fails.
    if (std::filesystem::is_socket(path_, ignored)) {
        std::filesystem::remove(path_, ignored);
    }
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ >= 0 && (::bind(listener_, AsSocketAddress(*address), sizeof *address) != 0 ||
                           ::listen(listener_, kBacklog) != 0)) {
        ::close(listener_);
        listener_ = -1;
    }
    if (Listening()) {
        // The thread starts last, after listener_ and the wake pipe are set, because Serve reads
        // both.
        thread_ = std::thread([this] { Serve(); });
    }
}

ControlServer::~ControlServer() {
    if (thread_.joinable()) {
        const char stop = 1;
        // The byte is never read back, so the wake end stays readable and every later WaitReadable
        // call also returns false.
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &stop, 1);
        thread_.join();
    }
    if (Listening()) {
        ::close(listener_);
        ::unlink(path_.c_str());
    }
    for (int fd : {wakeRead_, wakeWrite_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool ControlServer::WaitReadable(int fd) const {
    std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
    while (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // The wake pipe takes priority: once it is readable the result is false even if fd has data
    // too. A poll error other than EINTR also counts as stopping.
    return fds[1].revents == 0;
}

void ControlServer::Serve() {
    while (WaitReadable(listener_)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            ServeConnection(connection);
            ::close(connection);
        }
    }
}

void ControlServer::ServeConnection(int connection) {
    std::string pending;
    std::array<char, 512> buffer{};
    while (WaitReadable(connection)) {
        const ssize_t received = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (received <= 0) {
            return;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(received));
        // One recv may bring several lines or part of one. Each complete line is answered in
        // order, and the tail waits in pending for more bytes. Bytes left unterminated when the
        // peer closes get no answer.
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string answer = handler_(std::string_view(pending).substr(0, end)) + "\n";
            pending.erase(0, end + 1);
            if (!SendAll(connection, answer)) {
                return;
            }
        }
    }
}

std::optional<std::string> SendControlCommand(const std::filesystem::path& socket, std::string_view line) {
    const std::optional<sockaddr_un> address = AddressOf(socket);
    if (!address) {
        return std::nullopt;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> answer;
    if (::connect(fd, AsSocketAddress(*address), sizeof *address) == 0 && SendAll(fd, std::string(line) + "\n")) {
        std::string received;
        char byte = 0;
        // Reads one byte at a time so nothing past the first newline is consumed. A close or error
        // before the newline leaves answer empty.
        while (::recv(fd, &byte, 1, 0) == 1) {
            if (byte == '\n') {
                answer = std::move(received);
                break;
            }
            received += byte;
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace orvex::sim
