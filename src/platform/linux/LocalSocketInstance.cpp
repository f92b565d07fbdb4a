#include "platform/linux/LocalSocketInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/SteadyClock.h"
#include "platform/Trace.h"
#include "platform/linux/InputWait.h"

namespace orvex::platform {
namespace {

constexpr int kBacklog = 8;
// The message of the instance's own window that tells of an answered request.
constexpr MessageId kRequestArrived = 1;
constexpr char kAnswer = 'S';
// How often a start tries again for the lock while another start holds it.
constexpr Clock::Duration kLockRetryPause{10};

using SteadyTime = std::chrono::steady_clock::time_point;

void TraceFailure(const std::string& what) {
    Trace("single instance: " + what + ": " + std::strerror(errno));
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<sockaddr_un> SocketAddress(const std::filesystem::path& file) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = file.string();
    if (text.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::copy(text.begin(), text.end(), address.sun_path);
    return address;
}

const sockaddr* AsSocketAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

FileDescriptor LocalSocket(int flags = 0) {
    return FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

// What a look at the rendezvous finds.
enum class Look {
    Connected,
    // A first instance listens, but its queue of waiting requests is full: it is stopped or
    // hung, and earlier starts wait in it.
    QueueFull,
    NobodyListens,
    Failed,
};

// Connects to the first instance without waiting: a full queue is reported, not waited for.
Look ConnectAtOnce(const std::filesystem::path& socketFile, FileDescriptor& connection) {
    const auto address = SocketAddress(socketFile);
    connection = LocalSocket(SOCK_NONBLOCK);
    if (address && connection.IsOpen() && ::connect(connection.Get(), AsSocketAddress(*address), sizeof(*address)) == 0) {
        return Look::Connected;
    }
    const int error = errno;
    connection.Reset();
    switch (error) {
        case EAGAIN:
            return Look::QueueFull;
        case ECONNREFUSED:
        case ENOENT:
            return Look::NobodyListens;
        default:
            errno = error;
            TraceFailure("connecting to " + socketFile.string());
            return Look::Failed;
    }
}

// Connects to the first instance, waiting until deadline at most for room in its queue. A
// local socket's non-blocking connect fails at once on a full queue and cannot be polled for
// room, so the wait is bounded by the socket's send timeout, which limits a blocking connect.
// Not open when the deadline passed first or nobody listens any more.
FileDescriptor ConnectBefore(const std::filesystem::path& socketFile, SteadyTime deadline) {
    const auto address = SocketAddress(socketFile);
    while (address) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {  // a zero send timeout would mean no limit at all
            break;
        }
        const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
        const timeval limit{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((left - seconds).count())};
        FileDescriptor connection = LocalSocket();
        if (!connection.IsOpen() ||
            ::setsockopt(connection.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) != 0) {
            TraceFailure("preparing a request to " + socketFile.string());
            break;
        }
        if (::connect(connection.Get(), AsSocketAddress(*address), sizeof(*address)) == 0) {
            return connection;
        }
        if (errno != EINTR) {
            break;
        }
    }
    return FileDescriptor();
}

// Whether the first instance's answer arrives on connection before deadline.
bool AnswerArrives(int connection, SteadyTime deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{connection, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char answer = 0;
        return ready > 0 && ::recv(connection, &answer, 1, MSG_DONTWAIT) == 1;
    }
}

enum class LockOutcome { Held, HeldByAnotherStart, Failed };

// Takes the exclusive lock of the open file, trying again while another start holds it, until
// patience has passed on clock.
LockOutcome LockWithin(int file, Clock& clock, Clock::Duration patience) {
    const Clock::TimePoint deadline = clock.Now() + patience;
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return LockOutcome::Failed;
        }
        if (clock.Now() >= deadline) {
            return LockOutcome::HeldByAnotherStart;
        }
        clock.SleepFor(kLockRetryPause);
    }
    return LockOutcome::Held;
}

}  // namespace

std::optional<std::filesystem::path> PrivateFolder(const std::string& runtimeDirectory,
                                                   const std::filesystem::path& fallbackParent) {
    const std::filesystem::path runtime(runtimeDirectory);
    if (runtime.is_absolute() && IsPrivateFolder(runtime)) {
        return runtime;
    }
    const std::filesystem::path fallback = fallbackParent / ("orvex-" + std::to_string(::geteuid()));
    ::mkdir(fallback.c_str(), S_IRWXU);  // an existing folder is checked like a new one
    if (IsPrivateFolder(fallback)) {
        return fallback;
    }
    return std::nullopt;
}

bool PeerRunsAs(int socket, uid_t user) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == user;
}

// Hands answered requests from the acceptor thread to the loop's thread, where the window
// handles them.
class LocalSocketInstance::RequestRelay final : public MessageSink {
public:
    RequestRelay(EventLoop& loop, MessageSink& window) : window_(window), handle_(loop.CreateWindow(*this)) {}

    ~RequestRelay() override { handle_->Close(); }

    RequestRelay(const RequestRelay&) = delete;
    RequestRelay& operator=(const RequestRelay&) = delete;

    // Called on the acceptor thread.
    void Forward() { handle_->PostMessage(kRequestArrived); }

    void OnMessage(const Message& /*message*/) override { window_.OnMessage(Message{kShowWindowMessage, 0, 0}); }

    void OnTimer(TimerId /*id*/) override {}

private:
    MessageSink& window_;
    std::shared_ptr<WindowHandle> handle_;
};

std::unique_ptr<SingleInstance> SingleInstance::Acquire() {
    const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
    const auto folder = PrivateFolder(runtimeDirectory != nullptr ? runtimeDirectory : "", "/tmp");
    if (!folder) {
        Trace("single instance: no private folder for the rendezvous");
        return LocalSocketInstance::Unreachable();
    }
    return LocalSocketInstance::Acquire(*folder, "ORVEX");
}

std::unique_ptr<LocalSocketInstance> LocalSocketInstance::Acquire(const std::filesystem::path& folder,
                                                                  std::string_view name) {
    SteadyClock clock;
    return Acquire(folder, name, clock);
}

std::unique_ptr<LocalSocketInstance> LocalSocketInstance::Acquire(const std::filesystem::path& folder,
                                                                  std::string_view name, Clock& clock) {
    const std::filesystem::path socketFile = folder / std::string(name);
    const auto address = SocketAddress(socketFile);
    if (!address) {
        Trace("single instance: the socket path is too long: " + socketFile.string());
        return Unreachable();
    }
    if (auto running = LookForRunning(socketFile)) {
        return running;
    }
    // Nobody listens: no instance ran yet, or one crashed and left its socket file behind. The
    // lock keeps two starts from both replacing it; nothing done under it waits.
    const std::filesystem::path lockFile = folder / (std::string(name) + ".lock");
    const FileDescriptor lock(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    const LockOutcome locked = lock.IsOpen() ? LockWithin(lock.Get(), clock, kLockPatience) : LockOutcome::Failed;
    if (locked == LockOutcome::Failed) {
        TraceFailure("locking " + lockFile.string());
        return Unreachable();
    }
    if (locked == LockOutcome::HeldByAnotherStart) {
        Trace("single instance: another start keeps " + lockFile.string() +
              " locked and does not go on (stopped?); another instance cannot be ruled out");
        return Second(FileDescriptor(), socketFile);
    }
    // Another start may have taken the socket over between the look and the lock.
    if (auto running = LookForRunning(socketFile)) {
        return running;
    }
    ::unlink(socketFile.c_str());
    FileDescriptor listener = LocalSocket();
    if (!listener.IsOpen() || ::bind(listener.Get(), AsSocketAddress(*address), sizeof(*address)) != 0 ||
        ::listen(listener.Get(), kBacklog) != 0) {
        TraceFailure("listening on " + socketFile.string());
        return Unreachable();
    }
    return std::unique_ptr<LocalSocketInstance>(new LocalSocketInstance(false, std::move(listener), socketFile));
}

std::unique_ptr<LocalSocketInstance> LocalSocketInstance::Second(FileDescriptor connection,
                                                                 std::filesystem::path socketFile) {
    return std::unique_ptr<LocalSocketInstance>(new LocalSocketInstance(true, std::move(connection), std::move(socketFile)));
}

std::unique_ptr<LocalSocketInstance> LocalSocketInstance::LookForRunning(const std::filesystem::path& socketFile) {
    FileDescriptor connection;
    switch (ConnectAtOnce(socketFile, connection)) {
        case Look::Connected:
            return Second(std::move(connection), socketFile);
        case Look::QueueFull:
            return Second(FileDescriptor(), socketFile);
        case Look::Failed:
            return Unreachable();
        case Look::NobodyListens:
            break;
    }
    return nullptr;
}

std::unique_ptr<LocalSocketInstance> LocalSocketInstance::Unreachable() {
    return std::unique_ptr<LocalSocketInstance>(new LocalSocketInstance(false, FileDescriptor(), {}));
}

LocalSocketInstance::LocalSocketInstance(bool anotherRuns, FileDescriptor socket, std::filesystem::path socketFile)
    : anotherRuns_(anotherRuns), socket_(std::move(socket)), socketFile_(std::move(socketFile)) {}

LocalSocketInstance::~LocalSocketInstance() {
    if (acceptor_.joinable()) {
        ::eventfd_write(stopSignal_.Get(), 1);
        acceptor_.join();
    }
    relay_.reset();
    if (GuardsOthers()) {
        ::unlink(socketFile_.c_str());
    }
}

bool LocalSocketInstance::AnotherInstanceRuns() const {
    return anotherRuns_;
}

bool LocalSocketInstance::GuardsOthers() const {
    return !anotherRuns_ && socket_.IsOpen();
}

bool LocalSocketInstance::NotifyExisting(std::chrono::milliseconds timeout) {
    if (!anotherRuns_) {
        return false;
    }
    const SteadyTime deadline = std::chrono::steady_clock::now() + timeout;
    if (!socket_.IsOpen()) {
        socket_ = ConnectBefore(socketFile_, deadline);
    }
    const bool answered = socket_.IsOpen() && AnswerArrives(socket_.Get(), deadline);
    socket_.Reset();
    return answered;
}

void LocalSocketInstance::Listen(EventLoop& loop, MessageSink& window) {
    if (anotherRuns_ || !socket_.IsOpen() || acceptor_.joinable()) {
        return;
    }
    stopSignal_.Reset(::eventfd(0, EFD_CLOEXEC));
    if (!stopSignal_.IsOpen()) {
        TraceFailure("creating the stop signal");
        return;
    }
    relay_ = std::make_unique<RequestRelay>(loop, window);
    acceptor_ = std::thread([this] { AcceptRequests(); });
}

void LocalSocketInstance::AcceptRequests() {
    while (WaitForInputOrStop(socket_.Get(), stopSignal_.Get(), "single instance: waiting for requests")) {
        FileDescriptor connection(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.IsOpen()) {
            continue;
        }
        if (!PeerRunsAs(connection.Get(), ::geteuid())) {
            Trace("single instance: refused a request of another user");
            continue;
        }
        if (::send(connection.Get(), &kAnswer, 1, MSG_NOSIGNAL) != 1) {
            TraceFailure("answering a request");
        }
        relay_->Forward();
    }
}

}  // namespace orvex::platform
