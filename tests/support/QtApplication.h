#pragma once

// The one Qt application a test program may have. It is made before the first test and ends
// after the last one, before static destruction (which would end it after Qt's own statics).
// A test program registers it once:
//
//   [[maybe_unused]] const ::testing::Environment* const kQtApplication =
//       ::testing::AddGlobalTestEnvironment(new orvex::test::QtApplication("toolkit_qt_tests"));

#include <QApplication>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "toolkit/qt/ApplicationStyle.h"

namespace orvex::test {

class QtApplication final : public ::testing::Environment {
public:
    explicit QtApplication(std::string name) : name_(std::move(name)) {}

    // Without a platform chosen, the windows are drawn offscreen: no display is needed.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        argv_ = {name_.data(), nullptr};
        application_ = std::make_unique<QApplication>(argc_, argv_.data());
        EXPECT_TRUE(toolkit::qt::ApplyApplicationStyle(*application_, std::filesystem::path(ORVEX_SOURCE_DIR) / "res"));
    }
    void TearDown() override { application_.reset(); }

private:
    std::string name_;
    int argc_ = 1;
    std::array<char*, 2> argv_{};
    std::unique_ptr<QApplication> application_;
};

}  // namespace orvex::test
