#pragma once

#include <string>

#include "macros/HookFunctionTable.h"
#include "support/ShippedToolkit.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "ui/MS_1_Page.h"
#include "ui/PageWindow.h"

namespace orvex::ui {

// The settings page hosted in its window on the shipped skins, with a data folder of its own
// and no hook library; the page has not loaded its data yet.
class HostedPageTest : public test::ShippedToolkitTest {
protected:
    void SetUp() override {
        ShippedToolkitTest::SetUp();
        ASSERT_TRUE(window_.Create(toolkit_, nullptr));
        window_.AddVirtualWindow(std::string(CMS_1_Page::kVirtualWindow), page_);
        page_.Attach(window_, hookTable_, test::XkbLayout("us"));
        page_.Init(data_ / "no-libraries");
    }

    void TearDown() override { window_.RemoveVirtualWindow(CMS_1_Page::kVirtualWindow); }

    test::TempDir data_;
    macros::HookFunctionTable hookTable_;
    // The page goes first: its menu closes while the window is still there.
    PageWindow window_{page_};
    CMS_1_Page page_;
};

}  // namespace orvex::ui
