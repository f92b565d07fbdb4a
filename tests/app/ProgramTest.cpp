// The program `orvex` as a process, from a copy of the build's program folder so that its data
// folder (beside the program) is the test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Version.h"
#include "platform/fake/ManualEventLoop.h"
#include "platform/linux/LocalSocketInstance.h"
#include "support/TempDir.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program started in the background on Qt's offscreen platform (no display needed), with its
// window's first painted frame reported on its standard output. Killed at the end if it still runs.
class BackgroundProgram {
public:
    BackgroundProgram(const std::filesystem::path& program, const std::filesystem::path& runtimeFolder,
                      const std::filesystem::path& errorFile) {
        std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen", "ORVEX_REPORT_FIRST_FRAME=1",
                                           "XDG_RUNTIME_DIR=" + runtimeFolder.string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view entry(*variable);
            const std::string_view name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
                name != "ORVEX_REPORT_FIRST_FRAME" && name != "XDG_RUNTIME_DIR") {
                variables.emplace_back(entry);
            }
        }
        std::vector<char*> environment;
        for (std::string& variable : variables) {
            environment.push_back(variable.data());
        }
        environment.push_back(nullptr);
        std::string programPath = program.string();
        char* const arguments[] = {programPath.data(), nullptr};
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int output[2];
        if (errors < 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::dup2(errors, STDERR_FILENO);
            ::execve(arguments[0], arguments, environment.data());
            ::_exit(127);
        }
        ::close(output[1]);
        ::close(errors);
        output_ = output[0];
    }
    ~BackgroundProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Whether the window painted its first frame within a generous time.
    bool WaitForFirstFrame() {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (output_ >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd watched{output_, POLLIN, 0};
            if (::poll(&watched, 1, 100) <= 0) {
                continue;
            }
            char chunk[256];
            const ssize_t count = ::read(output_, chunk, sizeof chunk);
            if (count <= 0) {
                return false;  // it ended without a frame
            }
            received.append(chunk, static_cast<std::size_t>(count));
            if (received.find("first-frame ") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Sends signal and waits for the program to end: its exit code, or nothing when a signal
    // ended it.
    std::optional<int> EndWith(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// Counts the requests to show the window that reach a first instance.
class RequestCounter final : public platform::MessageSink {
public:
    void OnMessage(const platform::Message& message) override {
        if (message.id == platform::SingleInstance::kShowWindowMessage) {
            ++requests;
        }
    }
    void OnTimer(platform::TimerId /*id*/) override {}

    int requests = 0;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path built(ORVEX_OUTPUT_DIR);
        std::filesystem::copy_file(built / "orvex", folder_ / "orvex");
        std::filesystem::copy(built / "res", folder_ / "res", std::filesystem::copy_options::recursive);
    }

    // Runs the copy without a display (and without a platform chosen for Qt), with the
    // single-instance rendezvous in the test's folder; returns the exit code.
    int Run(const std::string& arguments) {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR='" +
                                    runtime_.path().string() + "' '" + (folder_ / "orvex").string() + "' " +
                                    arguments + " >'" + (folder_ / "out.txt").string() + "' 2>'" +
                                    (folder_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    test::TempDir folder_;
    test::TempDir runtime_;
};

TEST_F(ProgramTest, RendersAScreenshotWithoutADisplay) {
    const std::filesystem::path shot = folder_ / "shot.png";
    ASSERT_EQ(Run("--screenshot '" + shot.string() + "'"), 0) << ReadAll(folder_ / "err.txt");
    const std::string png = ReadAll(shot);
    ASSERT_GT(png.size(), 1000U);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The width and height in the header: the 800 x 572 window.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x3c", 8));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Data" / "ms_1" / "pro.data"));
}

// Holding the data folder's lock, the program removes the temporaries of store saves that a
// killed run left; everything else in the store folder stays.
TEST_F(ProgramTest, AStartRemovesTheStoreTemporariesAKilledRunLeft) {
    const std::filesystem::path folder = folder_ / "Data" / "ms_1";
    std::filesystem::create_directories(folder);
    for (const char* name : {".pro.data.Ab12Cd", ".macro.data.zZ09yY", ".unsent.q1W2e3", "notes.txt"}) {
        std::ofstream(folder / name) << "left";
    }
    const std::filesystem::path shot = folder_ / "shot.png";
    ASSERT_EQ(Run("--screenshot '" + shot.string() + "'"), 0) << ReadAll(folder_ / "err.txt");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "pro.data"}));
}

TEST_F(ProgramTest, WithoutADisplaySaysHowToGetOne) {
    EXPECT_EQ(Run(""), 3);
    const std::string err = ReadAll(folder_ / "err.txt");
    EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
}

TEST_F(ProgramTest, ASecondInstanceAsksTheFirstAndEndsWithOne) {
    platform::fake::ManualEventLoop loop;
    RequestCounter first;
    const auto instance = platform::LocalSocketInstance::Acquire(runtime_.path(), "ORVEX");
    ASSERT_FALSE(instance->AnotherInstanceRuns());
    instance->Listen(loop, first);

    std::future<int> exitCode = std::async(std::launch::async, [this] { return Run(""); });
    // The request may reach this loop just after the second program has ended.
    loop.RunUntil([&] { return exitCode.wait_for(0s) == std::future_status::ready && first.requests > 0; });
    EXPECT_EQ(exitCode.get(), 1) << ReadAll(folder_ / "err.txt");
    EXPECT_EQ(first.requests, 1);
}

class ProgramEndTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

// A logout or `kill` (SIGTERM) and Ctrl+C (SIGINT) end the program the way the tray menu's Exit
// does: it returns from its loop, ends its window (its saves written) and gives up its
// single-instance rendezvous, with exit code 0.
TEST_P(ProgramEndTest, TheSystemsRequestToEndIsAnOrdinaryExit) {
    const std::filesystem::path errors = folder_ / "err.txt";
    BackgroundProgram program(folder_ / "orvex", runtime_.path(), errors);
    ASSERT_TRUE(program.WaitForFirstFrame()) << ReadAll(errors);
    ASSERT_TRUE(std::filesystem::exists(runtime_ / "ORVEX"));
    EXPECT_EQ(program.EndWith(GetParam()), 0) << ReadAll(errors);
    EXPECT_FALSE(std::filesystem::exists(runtime_ / "ORVEX"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == SIGTERM ? "Terminate" : "Interrupt");
                         });

TEST_F(ProgramTest, RefusesUnknownArguments) {
    EXPECT_EQ(Run("--frobnicate"), 2);
    EXPECT_NE(ReadAll(folder_ / "err.txt").find("usage: orvex"), std::string::npos);
}

TEST_F(ProgramTest, PrintsItsUsageAndVersionWithoutADisplay) {
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_NE(ReadAll(folder_ / "out.txt").find("usage: orvex [--tray]"), std::string::npos);
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_EQ(ReadAll(folder_ / "out.txt"), "orvex " + std::string(kVersion) + "\n");
    EXPECT_EQ(ReadAll(folder_ / "err.txt"), "");
}

}  // namespace
}  // namespace orvex::app
