// The exchange files' dialogs: what the system's file dialog is asked for, and what the user is
// told when the chosen file could not be written or taken.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ShippedToolkit.h"
#include "support/TempDir.h"
#include "toolkit/WindowImplBase.h"
#include "ui/ExchangeDialogs.h"

namespace orvex::ui {
namespace {

using Purpose = toolkit::FileDialogRequest::Purpose;
using ::testing::ElementsAre;

class ExchangeDialogsTest : public test::ShippedToolkitTest {
protected:
    void SetUp() override {
        ShippedToolkitTest::SetUp();
        ASSERT_TRUE(owner_.Create(toolkit_, nullptr));
    }

    // Chooses file in the next file dialog.
    void Choose(std::optional<std::filesystem::path> file) {
        screen_.AnswerNextFileDialog([file](const toolkit::FileDialogRequest&) { return file; });
    }

    // Reads the next message box and closes it.
    void ReadNextMessage() {
        screen_.AnswerNextModal([this](toolkit::WindowImplBase& box) {
            messages_.push_back(user_.TextOf(box, "warning"));
            user_.Click(box, "btn_ok");
        });
    }

    struct Owner final : toolkit::WindowImplBase {
        [[nodiscard]] std::string_view GetWindowClassName() const override { return "Owner"; }
        [[nodiscard]] std::string_view GetSkinFile() const override { return "msg.xml"; }
    } owner_;
    test::TempDir folder_;
    std::vector<std::string> messages_;
};

struct ExpectedRequest {
    const char* language;
    ExchangeFileKind kind;
    Purpose purpose;
    const char* description;
    std::vector<std::string> patterns;
    const char* defaultSuffix;
};

TEST_F(ExchangeDialogsTest, AsksForOneFilterOfTheKindInTheCurrentLanguage) {
    const std::vector<ExpectedRequest> cases{
        {"lan/EN.xml", kProfileFiles, Purpose::Save, "Profile file", {"*.pro", "*.PRO"}, "pro"},
        {"lan/EN.xml", kProfileFiles, Purpose::Open, "Profile file", {"*.pro", "*.PRO"}, ""},
        {"lan/EN.xml", kMacroFiles, Purpose::Save, "Macro file", {"*.macro", "*.MACRO"}, "macro"},
        {"lan/CN.xml", kProfileFiles, Purpose::Open, "配置文件", {"*.pro", "*.PRO"}, ""},
        {"lan/CN.xml", kMacroFiles, Purpose::Open, "宏文件", {"*.macro", "*.MACRO"}, ""},
    };
    for (const ExpectedRequest& expected : cases) {
        ASSERT_TRUE(toolkit_.LoadLanguage(expected.language));
        const toolkit::FileDialogRequest request =
            ExchangeDialogs(owner_, expected.kind, folder_.path()).Request(expected.purpose);
        EXPECT_EQ(request.purpose, expected.purpose);
        EXPECT_EQ(request.filterDescription, expected.description) << expected.language;
        EXPECT_EQ(request.patterns, expected.patterns) << expected.description;
        EXPECT_EQ(request.defaultSuffix, expected.defaultSuffix) << expected.description;
        EXPECT_EQ(request.startFolder, folder_.path());
    }
    EXPECT_EQ(ExchangeDialogs(owner_, kProfileFiles).Request(Purpose::Save).startFolder, std::filesystem::path())
        << "the system chooses where the dialog starts";
}

TEST_F(ExchangeDialogsTest, ACancelledDialogChoosesNothing) {
    const ExchangeDialogs dialogs(owner_, kMacroFiles);
    Choose(std::nullopt);
    EXPECT_FALSE(dialogs.ChooseExportFile());
    Choose(std::nullopt);
    EXPECT_FALSE(dialogs.ChooseImportFile());
    EXPECT_TRUE(screen_.ModalHistory().empty());
    ASSERT_EQ(screen_.FileDialogHistory().size(), 2U);
    EXPECT_EQ(screen_.FileDialogHistory()[0].purpose, Purpose::Save);
    EXPECT_EQ(screen_.FileDialogHistory()[1].purpose, Purpose::Open);
}

// The user learns that nothing was exported or changed, and why.
TEST_F(ExchangeDialogsTest, AFailureIsShownWithTheReason) {
    const ExchangeDialogs dialogs(owner_, kProfileFiles);
    ReadNextMessage();
    dialogs.ShowExportFailure("/media/usb/game.pro: Read-only file system");
    ReadNextMessage();
    dialogs.ShowImportFailure("/home/me/game.pro: No such file or directory");
    const std::string& cannotWrite = toolkit_.GetResources().Text("export_failed_text");
    const std::string& cannotImport = toolkit_.GetResources().Text("import_failed_text");
    EXPECT_THAT(messages_, ElementsAre(cannotWrite + "\n/media/usb/game.pro: Read-only file system",
                                       cannotImport + "\n/home/me/game.pro: No such file or directory"));
    EXPECT_THAT(screen_.ModalHistory(), ElementsAre("MsgWnd", "MsgWnd"));
}

}  // namespace
}  // namespace orvex::ui
