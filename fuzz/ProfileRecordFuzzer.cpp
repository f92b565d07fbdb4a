// A profile record as read from a file: the reports a full apply sends (whose buttons always
// keep a left click), `orvexctl show`'s description, the settings page's refresh, and the
// mending of a damaged store's record, for any bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "FuzzSupport.h"
#include "ProfileDescription.h"
#include "device/model/ProfileChecks.h"
#include "device/model/RecordImage.h"
#include "device/model/SettingsReports.h"
#include "macros/KeyTranslation.h"
#include "macros/HookFunctionTable.h"
#include "platform/KeyboardLayout.h"
#include "platform/fake/ManualEventLoop.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/headless/HeadlessFrontEnd.h"
#include "ui/PageView.h"

namespace {

using namespace orvex;

class PageHost final : public toolkit::WindowImplBase {
public:
    [[nodiscard]] std::string_view GetWindowClassName() const override { return "PageHost"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "main.xml"; }
};

// The main window's skin on the headless front end, with the English texts.
struct Page {
    Page() {
        toolkit.LoadLanguage("lan/EN.xml");
        host.Create(toolkit, nullptr);
    }

    platform::fake::ManualEventLoop loop;
    toolkit::headless::HeadlessFrontEnd screen;
    toolkit::Toolkit toolkit{loop, screen, toolkit::ResourceManager(fuzz::kResources)};
    PageHost host;
    platform::NoKeyboardLayout layout;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Page page;
    auto profile = std::make_unique<ProfileRecord>();
    ReadImage(*profile, std::as_bytes(std::span(data, size)));

    for (const Report& report : FullApplyReports(*profile)) {
        fuzz::Require(report.size() >= 3 && report[1] == report.size());
    }
    const Report buttons = BuildButtonReport(*profile);
    bool leftClick = false;
    for (std::size_t entry = 0; entry < kLeftClickRuleButtons; ++entry) {
        leftClick = leftClick || buttons[3 + 3 * entry] == 0x02;  // the left click's code
    }
    fuzz::Require(leftClick);
    const toolkit::LanguageTexts& texts = page.toolkit.GetResources().Language();
    const macros::TextLookup text = [&texts](std::string_view key) { return texts.Text(key); };
    const cli::UsageNamer nameOfUsage = [&text](std::uint8_t usage) {
        return macros::NameOfUsage(usage, page.layout, text);  // page is static: no capture
    };
    cli::DescribeProfile(*profile, texts, nameOfUsage);
    ui::PageView(page.host, page.layout).ShowProfile(*profile);
    MendProfile(*profile);
    fuzz::Require(CheckProfile(*profile).Sound());
    return 0;
}
