#pragma once

// A toolkit on the manual event loop and the headless front end that reads the program's own
// resource folder (res/ of the source tree) strictly, with the English texts loaded.

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fake/ManualEventLoop.h"
#include "toolkit/Toolkit.h"
#include "toolkit/headless/HeadlessFrontEnd.h"
#include "toolkit/headless/ScriptedUser.h"

namespace orvex::test {

inline const std::filesystem::path kShippedResources = std::filesystem::path(ORVEX_SOURCE_DIR) / "res";

class ShippedToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(toolkit_.LoadLanguage("lan/EN.xml")); }

    platform::fake::ManualEventLoop loop_;
    toolkit::headless::HeadlessFrontEnd screen_;
    toolkit::headless::ScriptedUser user_{screen_};
    toolkit::Toolkit toolkit_{loop_, screen_, toolkit::ResourceManager(kShippedResources, toolkit::SkinCheck::Strict)};
};

}  // namespace orvex::test
