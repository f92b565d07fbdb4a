#include "platform/linux/LocalSocketInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/fake/ManualEventLoop.h"
#include "platform/fake/VirtualClock.h"
#include "support/TempDir.h"

namespace orvex::platform {
namespace {

using std::chrono::milliseconds;

// Far longer than a first instance that runs takes to answer.
constexpr milliseconds kPatience{10000};

// The first instance's main window (and its dialog): counts show requests, other messages and
// timers, and runs the test's reaction to a show request.
class MainWindow final : public MessageSink {
public:
    void OnMessage(const Message& message) override {
        if (message.id != SingleInstance::kShowWindowMessage) {
            ++otherMessages;
            return;
        }
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_EQ(message.lParam, 0);
        ++shows;
        if (onShow) {
            onShow();
        }
    }
    void OnTimer(TimerId /*id*/) override { ++timersFired; }

    int shows = 0;
    int otherMessages = 0;
    int timersFired = 0;
    std::function<void()> onShow;
};

// A later instance asking on its own thread, as a separate process would; afterAnswer runs on
// that thread as soon as NotifyExisting returns.
class Notifier {
public:
    explicit Notifier(std::unique_ptr<LocalSocketInstance> instance, std::function<void()> afterAnswer = {})
        : instance_(std::move(instance)), thread_([this, afterAnswer] {
              answered_ = instance_->NotifyExisting(kPatience);
              if (afterAnswer) {
                  afterAnswer();
              }
              done_ = true;
          }) {}
    ~Notifier() { thread_.join(); }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    [[nodiscard]] bool Done() const { return done_; }
    [[nodiscard]] bool Answered() const { return answered_; }

private:
    std::unique_ptr<LocalSocketInstance> instance_;
    std::atomic<bool> answered_ = false;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

sockaddr_un AddressOf(const std::filesystem::path& file) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// A first instance that has been stopped (SIGSTOP): it listens on the rendezvous but accepts
// nothing, and its queue is full of the requests of earlier starts.
class StoppedFirstInstance {
public:
    explicit StoppedFirstInstance(std::filesystem::path socketFile)
        : socketFile_(std::move(socketFile)), listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const sockaddr_un address = AddressOf(socketFile_);
        EXPECT_EQ(::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(listener_.Get(), 0), 0);
        for (;;) {
            FileDescriptor request(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            if (::connect(request.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                EXPECT_EQ(errno, EAGAIN) << std::strerror(errno);
                break;
            }
            queued_.push_back(std::move(request));
        }
        EXPECT_FALSE(queued_.empty());
    }

    // Goes on (SIGCONT) and answers the oldest count requests, waiting for them to arrive.
    void AnswerRequests(int count) {
        for (int request = 0; request < count; ++request) {
            pollfd arrival{listener_.Get(), POLLIN, 0};
            ASSERT_EQ(::poll(&arrival, 1, static_cast<int>(kPatience.count())), 1) << "no request arrived";
            const FileDescriptor connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            ASSERT_TRUE(connection.IsOpen());
            ASSERT_EQ(::send(connection.Get(), "S", 1, MSG_NOSIGNAL), 1);
        }
    }

    // Ends, as when killed: whoever still waits on it is let go.
    void End() {
        listener_.Reset();
        ::unlink(socketFile_.c_str());
    }

private:
    std::filesystem::path socketFile_;
    FileDescriptor listener_;
    std::vector<FileDescriptor> queued_;
};

// Whether a start running on its own thread ended within kPatience, which only a hang exceeds.
// A hanging start is let go by ending the first instance, so that the test itself ends.
template <class Result>
bool Ended(std::future<Result>& start, StoppedFirstInstance& first) {
    if (start.wait_for(kPatience) == std::future_status::ready) {
        return true;
    }
    first.End();
    return false;
}

class SingleInstanceTest : public testing::Test {
protected:
    [[nodiscard]] std::unique_ptr<LocalSocketInstance> Acquire() const {
        return LocalSocketInstance::Acquire(folder.path(), "ORVEX");
    }

    test::TempDir folder;
    fake::ManualEventLoop loop;
    MainWindow window;
};

TEST_F(SingleInstanceTest, TheFirstAnswersAtOnceAndShowsItsWindowAfterwards) {
    const auto first = Acquire();
    ASSERT_FALSE(first->AnotherInstanceRuns());
    EXPECT_TRUE(first->GuardsOthers());
    first->Listen(loop, window);
    auto second = Acquire();
    ASSERT_TRUE(second->AnotherInstanceRuns());

    // The window's thread is busy (its handler would run a modal box): the answer comes anyway.
    {
        Notifier notifier(std::move(second));
        while (!notifier.Done()) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(notifier.Answered());
        EXPECT_EQ(window.shows, 0);
    }
    loop.RunUntil([&] { return window.shows == 1; });
}

TEST_F(SingleInstanceTest, ASecondInstanceGivesUpOnAFirstThatDoesNotAnswer) {
    const auto stopped = Acquire();  // never listens, as a stopped or hung instance
    const auto second = Acquire();
    ASSERT_TRUE(second->AnotherInstanceRuns());
    EXPECT_FALSE(second->NotifyExisting(milliseconds(50)));
}

// Each start waits for a stopped first instance only as long as its own time limit says, however
// many earlier starts wait in its queue.
TEST_F(SingleInstanceTest, StartsBehindAStoppedFirstWithAFullQueueEndWithinTheirLimit) {
    StoppedFirstInstance stopped(folder / "ORVEX");
    std::vector<std::future<bool>> starts;
    for (int start = 0; start < 3; ++start) {
        starts.push_back(std::async(std::launch::async, [this] {
            const auto instance = Acquire();
            return instance->AnotherInstanceRuns() && !instance->NotifyExisting(milliseconds(50));
        }));
    }
    for (auto& start : starts) {
        ASSERT_TRUE(Ended(start, stopped)) << "a start hangs behind the stopped first instance";
        EXPECT_TRUE(start.get()) << "a start did not count as a second one that got no answer";
    }
}

TEST_F(SingleInstanceTest, AStartWaitingForRoomHoldsUpNoLaterStartAndIsAnsweredWhenTheFirstGoesOn) {
    StoppedFirstInstance first(folder / "ORVEX");
    std::future<bool> waiting = std::async(std::launch::async, [this] { return Acquire()->NotifyExisting(kPatience); });
    std::future<bool> later = std::async(std::launch::async, [this] { return Acquire()->AnotherInstanceRuns(); });
    ASSERT_TRUE(Ended(later, first)) << "a later start waits for the waiting one";
    EXPECT_TRUE(later.get());

    first.AnswerRequests(2);  // the request that filled the queue, then the waiting start's
    ASSERT_TRUE(Ended(waiting, first));
    EXPECT_TRUE(waiting.get());
}

// The lock is held only over steps that do not wait, so only a start stopped in between keeps it
// long; another start then cannot rule out a running instance and says so, instead of waiting.
TEST_F(SingleInstanceTest, AStartStoppedWhileHoldingTheLockIsWaitedForOnlyForAWhile) {
    const FileDescriptor stoppedStart(::open((folder / "ORVEX.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(stoppedStart.Get(), LOCK_EX), 0);
    fake::VirtualClock clock;
    std::future<bool> start = std::async(std::launch::async, [&] {
        const auto instance = LocalSocketInstance::Acquire(folder.path(), "ORVEX", clock);
        return instance->AnotherInstanceRuns() && !instance->NotifyExisting(kPatience);
    });
    if (start.wait_for(kPatience) != std::future_status::ready) {
        ::flock(stoppedStart.Get(), LOCK_UN);
        FAIL() << "the start waits for the lock without end";
    }
    EXPECT_TRUE(start.get());
    EXPECT_GE(clock.Now().time_since_epoch(), LocalSocketInstance::kLockPatience);
}

TEST_F(SingleInstanceTest, RequestsArrivingWhileOneIsHandledAreServedInsideItsNestedLoop) {
    const auto first = Acquire();
    first->Listen(loop, window);
    Notifier early(Acquire());
    Notifier late(Acquire());

    // The first request's dialog stays open until the other request has been shown too.
    window.onShow = [&] {
        if (window.shows == 1) {
            loop.RunUntil([&] { return window.shows == 2; });
        }
    };
    loop.RunUntil([&] { return window.shows == 2 && early.Done() && late.Done(); });

    EXPECT_EQ(window.shows, 2);
    EXPECT_TRUE(early.Answered());
    EXPECT_TRUE(late.Answered());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsReplaced) {
    const std::filesystem::path socketFile = folder / "ORVEX";
    {
        const FileDescriptor crashed(::socket(AF_UNIX, SOCK_STREAM, 0));
        const sockaddr_un address = AddressOf(socketFile);
        ASSERT_EQ(::bind(crashed.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(crashed.Get(), 1), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(socketFile));

    const auto first = Acquire();
    EXPECT_FALSE(first->AnotherInstanceRuns());
    EXPECT_TRUE(Acquire()->AnotherInstanceRuns());
}

TEST_F(SingleInstanceTest, AFirstInstanceThatEndsLeavesNoAnswerAndFreesItsPlace) {
    auto first = Acquire();
    auto second = Acquire();
    ASSERT_TRUE(second->AnotherInstanceRuns());

    first.reset();

    EXPECT_FALSE(second->NotifyExisting(kPatience));
    EXPECT_FALSE(std::filesystem::exists(folder / "ORVEX"));
    EXPECT_FALSE(Acquire()->AnotherInstanceRuns());
}

TEST_F(SingleInstanceTest, AnUnreachableInstanceGuardsNothingAndIgnoresListen) {
    const auto missingFolder = LocalSocketInstance::Acquire(folder / "missing-folder", "ORVEX");
    const auto tooLong = LocalSocketInstance::Acquire(folder.path(), std::string(200, 'x'));
    for (const auto* instance : {missingFolder.get(), tooLong.get()}) {
        EXPECT_FALSE(instance->AnotherInstanceRuns());
        EXPECT_FALSE(instance->GuardsOthers());
    }
    missingFolder->Listen(loop, window);
    EXPECT_FALSE(missingFolder->NotifyExisting(kPatience));
}

TEST(PrivateFolderTest, TakesTheRuntimeFolderOnlyWhenNobodyElseMayEnterIt) {
    const test::TempDir root;
    const std::filesystem::path privateRuntime = root / "runtime-private";
    const std::filesystem::path sharedRuntime = root / "runtime-shared";
    const std::filesystem::path fallback = root / ("orvex-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(privateRuntime.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(sharedRuntime.c_str(), 0755), 0);

    struct Case {
        std::string runtimeDirectory;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {privateRuntime.string(), privateRuntime},
        {sharedRuntime.string(), fallback},
        {"", fallback},
        {"relative/runtime", fallback},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.runtimeDirectory);
        EXPECT_EQ(PrivateFolder(entry.runtimeDirectory, root.path()), entry.expected);
    }
    struct stat status {};
    ASSERT_EQ(::lstat(fallback.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(PrivateFolderTest, RefusesAFallbackThatOthersCanEnterOrThatIsALink) {
    const test::TempDir shared;
    const std::filesystem::path fallback = shared / ("orvex-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(fallback.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
    EXPECT_EQ(PrivateFolder("", shared.path()), std::nullopt);

    const test::TempDir linked;
    const test::TempDir target;
    std::filesystem::create_directory_symlink(target.path(), linked / ("orvex-" + std::to_string(::geteuid())));
    EXPECT_EQ(PrivateFolder("", linked.path()), std::nullopt);
}

TEST(PeerCredentialsTest, OnlyAPeerOfTheGivenUserPasses) {
    int pair[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const FileDescriptor ours(pair[0]);
    const FileDescriptor theirs(pair[1]);

    EXPECT_TRUE(PeerRunsAs(ours.Get(), ::geteuid()));
    EXPECT_FALSE(PeerRunsAs(ours.Get(), ::geteuid() + 1));
    EXPECT_FALSE(PeerRunsAs(-1, ::geteuid()));
}

// Another user who gets past the folder's permissions is still refused by the credentials check.
// Only root can start a process as another user, so the test needs root.
TEST_F(SingleInstanceTest, ARequestOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const auto first = Acquire();
    first->Listen(loop, window);
    const std::filesystem::path socketFile = folder / "ORVEX";
    ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socketFile.c_str(), 0777), 0);
    const sockaddr_un address = AddressOf(socketFile);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 answered, 1 refused (closed without answer), 2 other failure or timeout.
        constexpr uid_t kNobody = 65534;
        if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) {
            ::_exit(2);
        }
        const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const timeval timeout{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::_exit(2);
        }
        char answer = 0;
        const ssize_t received = ::recv(connection, &answer, 1, 0);
        ::_exit(received == 1 ? 0 : received == 0 ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    loop.RunPending();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(window.shows, 0);
}

}  // namespace
}  // namespace orvex::platform
