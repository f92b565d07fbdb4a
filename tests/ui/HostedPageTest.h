#pragma once

#include <memory>
#include <string>

#include "macros/HookFunctionTable.h"
#include "platform/fake/ManualJobs.h"
#include "support/FileWork.h"
#include "support/ShippedToolkit.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "ui/MS_1_Page.h"
#include "ui/PageWindow.h"

namespace orvex::ui {

// The settings page hosted in its window on the shipped skins, with a data folder of its own,
// no hook library and its disk work left for the test to run (RunFileWork); the page has not
// loaded its data yet.
class HostedPageTest : public test::ShippedToolkitTest {
protected:
    void SetUp() override {
        ShippedToolkitTest::SetUp();
        ASSERT_TRUE(window_.Create(toolkit_, nullptr));
        window_.AddVirtualWindow(std::string(CMS_1_Page::kVirtualWindow), page_);
        auto jobs = std::make_unique<platform::fake::ManualJobs>();
        fileJobs_ = jobs.get();
        page_.SetFileJobs(std::move(jobs));
        page_.Attach(window_, hookTable_, test::XkbLayout("us"));
        page_.Init(data_ / "no-libraries");
    }

    void TearDown() override { window_.RemoveVirtualWindow(CMS_1_Page::kVirtualWindow); }

    // Runs the page's file work: the saves and the exchange files' reads and writes, and what
    // comes back from them.
    void RunFileWork() { test::RunFileWork(*fileJobs_, loop_); }

    test::TempDir data_;
    platform::fake::ManualJobs* fileJobs_ = nullptr;  // the page's
    macros::HookFunctionTable hookTable_;
    // The page goes first: its menu closes while the window is still there.
    PageWindow window_{page_};
    CMS_1_Page page_;
};

}  // namespace orvex::ui
