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

// The owner window gives the dialogs a parent, folder_ serves as a configured start folder, and
// sessionFolder_ is shared by every ExchangeDialogs object in a test, which is how the last folder
// used passes from one kind to the other.
class ExchangeDialogsTest : public test::ShippedToolkitTest {
protected:
    void SetUp() override {
        ShippedToolkitTest::SetUp();
        ASSERT_TRUE(owner_.Create(toolkit_, nullptr));
    }

    // Chooses file in the next file dialog.
    void Choose(std::optional<std::filesystem::path> file) {
        // The file is captured by value because the answer runs later, when the dialog opens;
        // std::nullopt stands for a cancelled dialog.
        screen_.AnswerNextFileDialog([file](const toolkit::FileDialogRequest&) { return file; });
    }

    // Reads the next message box and closes it.
    void ReadNextMessage() {
        screen_.AnswerNextModal([this](toolkit::WindowImplBase& box) {
            // Messages are kept in the order their boxes appear.
            messages_.push_back(user_.TextOf(box, "warning"));
            user_.Click(box, "btn_ok");
        });
    }

    struct Owner final : toolkit::WindowImplBase {
        [[nodiscard]] std::string_view GetWindowClassName() const override { return "Owner"; }
        [[nodiscard]] std::string_view GetSkinFile() const override { return "msg.xml"; }
    } owner_;
    test::TempDir folder_;
    // Starts with no folder used, so a first dialog starts at the configured folder or at an empty
    // path.
    ExchangeFolder sessionFolder_;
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
        // The language is loaded before each request because the filter description comes from the
        // current language's resources.
        ASSERT_TRUE(toolkit_.LoadLanguage(expected.language));
        const toolkit::FileDialogRequest request =
            ExchangeDialogs(owner_, expected.kind, folder_.path()).Request(expected.purpose, sessionFolder_);
        EXPECT_EQ(request.purpose, expected.purpose);
        EXPECT_EQ(request.filterDescription, expected.description) << expected.language;
        EXPECT_EQ(request.patterns, expected.patterns) << expected.description;
        EXPECT_EQ(request.defaultSuffix, expected.defaultSuffix) << expected.description;
        EXPECT_EQ(request.startFolder, folder_.path());
    }
    // Without a folder argument the start folder is an empty path.
    EXPECT_EQ(ExchangeDialogs(owner_, kProfileFiles).Request(Purpose::Save, sessionFolder_).startFolder,
              std::filesystem::path())
        << "the system chooses where the dialog starts";
}

TEST_F(ExchangeDialogsTest, ACancelledDialogChoosesNothing) {
    const ExchangeDialogs dialogs(owner_, kMacroFiles, folder_.path());
    Choose(std::nullopt);
    EXPECT_FALSE(dialogs.ChooseExportFile(sessionFolder_, "Dash"));
    Choose(std::nullopt);
    EXPECT_FALSE(dialogs.ChooseImportFile(sessionFolder_));
    // A cancelled dialog raises no message box.
    EXPECT_TRUE(screen_.ModalHistory().empty());
    ASSERT_EQ(screen_.FileDialogHistory().size(), 2U);
    EXPECT_EQ(screen_.FileDialogHistory()[0].purpose, Purpose::Save);
    EXPECT_EQ(screen_.FileDialogHistory()[1].purpose, Purpose::Open);
    // The Open request still starts in folder_ because no file was chosen.
    EXPECT_EQ(screen_.FileDialogHistory()[1].startFolder, folder_.path()) << "no folder was used yet";
}

// The folder of a file chosen in either kind's dialog is where every later dialog starts.
TEST_F(ExchangeDialogsTest, TheNextDialogStartsInTheFolderLastUsed) {
    // The fake file dialog returns this path without the folder having to exist.
    const std::filesystem::path elsewhere = folder_ / "usb";
    const ExchangeDialogs profileDialogs(owner_, kProfileFiles);
    const ExchangeDialogs macroDialogs(owner_, kMacroFiles, folder_.path());
    Choose(elsewhere / "Game.pro");
    EXPECT_EQ(profileDialogs.ChooseExportFile(sessionFolder_, "Game"), elsewhere / "Game.pro");
    Choose(std::nullopt);
    EXPECT_FALSE(macroDialogs.ChooseImportFile(sessionFolder_));
    Choose(std::nullopt);
    EXPECT_FALSE(profileDialogs.ChooseImportFile(sessionFolder_));

    ASSERT_EQ(screen_.FileDialogHistory().size(), 3U);
    EXPECT_EQ(screen_.FileDialogHistory()[0].startFolder, std::filesystem::path());
    // macroDialogs was given folder_, yet it starts in elsewhere: the folder of the last chosen
    // file takes precedence over the configured one.
    EXPECT_EQ(screen_.FileDialogHistory()[1].startFolder, elsewhere);
    EXPECT_EQ(screen_.FileDialogHistory()[2].startFolder, elsewhere) << "a cancelled dialog keeps it";
}

// An export offers the record's name as the file's; an import offers none.
TEST_F(ExchangeDialogsTest, AnExportOffersTheNameOfWhatItWrites) {
    struct Case {
        const char* name;
        ExchangeFileKind kind;
        const char* fileName;
    };
    const std::vector<Case> cases{
        {"Game", kProfileFiles, "Game.pro"},
        {"Fast Fire", kMacroFiles, "Fast Fire.macro"},
        {"射击", kProfileFiles, "射击.pro"},
        {"a/b\\c:d*e?f\"g<h>i|j", kMacroFiles, "a_b_c_d_e_f_g_h_i_j.macro"},
        {"tab\there", kProfileFiles, "tab_here.pro"},
        {"..", kProfileFiles, "...pro"},
        {"", kProfileFiles, ""},
    };
    for (const Case& expected : cases) {
        EXPECT_EQ(ExchangeDialogs(owner_, expected.kind).Request(Purpose::Save, sessionFolder_, expected.name).suggestedName,
                  expected.fileName)
            << expected.name;
    }
    // An Open request never suggests a name.
    EXPECT_EQ(ExchangeDialogs(owner_, kProfileFiles).Request(Purpose::Open, sessionFolder_).suggestedName, "");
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
    // Each message is the resource text, a newline, then the reason passed in.
    EXPECT_THAT(messages_, ElementsAre(cannotWrite + "\n/media/usb/game.pro: Read-only file system",
                                       cannotImport + "\n/home/me/game.pro: No such file or directory"));
    // The history records each box by its window class name.
    EXPECT_THAT(screen_.ModalHistory(), ElementsAre("MsgWnd", "MsgWnd"));
}

}  // namespace
}  // namespace orvex::ui
