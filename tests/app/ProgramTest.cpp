// The program `orvex` as a process, from a copy of the build's program folder so that its data
// folder (beside the program) is the test's own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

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
