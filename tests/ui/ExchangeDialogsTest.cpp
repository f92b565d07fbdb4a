// The exchange files' dialogs: what the system's file dialog is asked for, and what the user is
// told when the chosen file cannot be written or taken.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/model/MacroRecord.h"
#include "device/model/TextField.h"
#include "storage/Exchange.h"
#include "storage/MacroLibrary.h"
#include "support/ShippedToolkit.h"
#include "support/TempDir.h"
#include "toolkit/WindowImplBase.h"
#include "ui/ExchangeDialogs.h"

namespace orvex::ui {
namespace {

using Purpose = toolkit::FileDialogRequest::Purpose;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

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

TEST_F(ExchangeDialogsTest, ACancelledDialogDoesNothing) {
    const ExchangeDialogs dialogs(owner_, kMacroFiles);
    bool acted = false;
    const auto action = [&](const std::filesystem::path&, std::string&) { return acted = true; };
    Choose(std::nullopt);
    EXPECT_FALSE(dialogs.Export(action));
    Choose(std::nullopt);
    EXPECT_FALSE(dialogs.Import(action));
    EXPECT_FALSE(acted);
    EXPECT_TRUE(screen_.ModalHistory().empty());
    ASSERT_EQ(screen_.FileDialogHistory().size(), 2U);
    EXPECT_EQ(screen_.FileDialogHistory()[0].purpose, Purpose::Save);
    EXPECT_EQ(screen_.FileDialogHistory()[1].purpose, Purpose::Open);
}

TEST_F(ExchangeDialogsTest, TheChosenFileIsWrittenAndReadBack) {
    const ExchangeDialogs dialogs(owner_, kMacroFiles);
    MacroRecord macro{};
    WriteTextField(macro.name, u"Fast");
    const std::filesystem::path file = folder_ / "fast.macro";
    Choose(file);
    EXPECT_TRUE(dialogs.Export([&](const std::filesystem::path& chosen, std::string& error) {
        return storage::ExportMacro(macro, chosen, error);
    }));
    storage::MacroLibrary macros;
    Choose(file);
    EXPECT_TRUE(dialogs.Import([&](const std::filesystem::path& chosen, std::string& error) {
        return storage::ImportMacro(chosen, macros, error).has_value();
    }));
    ASSERT_EQ(macros.Size(), 1U);
    EXPECT_EQ(ToUtf8(ReadTextField(macros.At(0).name)), "Fast");
    EXPECT_TRUE(screen_.ModalHistory().empty());
}

// A file that cannot be written or read is reported with the reason, and the user learns that
// nothing was exported or changed.
TEST_F(ExchangeDialogsTest, AFileThatCannotBeWrittenOrReadIsReportedWithTheReason) {
    const ExchangeDialogs dialogs(owner_, kMacroFiles);
    const MacroRecord macro{};
    storage::MacroLibrary macros;
    const auto exportTo = [&](const std::filesystem::path& file) {
        Choose(file);
        ReadNextMessage();
        return dialogs.Export([&](const std::filesystem::path& chosen, std::string& error) {
            return storage::ExportMacro(macro, chosen, error);
        });
    };
    const auto importFrom = [&](const std::filesystem::path& file) {
        Choose(file);
        ReadNextMessage();
        return dialogs.Import([&](const std::filesystem::path& chosen, std::string& error) {
            return storage::ImportMacro(chosen, macros, error).has_value();
        });
    };
    std::filesystem::create_directory(folder_ / "folder.macro");

    EXPECT_FALSE(exportTo(folder_ / "gone" / "a.macro"));
    EXPECT_FALSE(exportTo(folder_ / "folder.macro"));
    EXPECT_FALSE(importFrom(folder_ / "vanished.macro"));
    EXPECT_FALSE(importFrom(folder_ / "folder.macro"));

    const std::string cannotWrite = toolkit_.GetResources().Text("export_failed_text");
    const std::string cannotImport = toolkit_.GetResources().Text("import_failed_text");
    ASSERT_EQ(messages_.size(), 4U);
    EXPECT_THAT(messages_[0], HasSubstr(cannotWrite + "\n" + (folder_ / "gone" / "a.macro").string() + ": No such file"));
    EXPECT_THAT(messages_[1], HasSubstr(cannotWrite + "\n" + (folder_ / "folder.macro").string() + ": Is a directory"));
    EXPECT_THAT(messages_[2], HasSubstr(cannotImport + "\n" + (folder_ / "vanished.macro").string() + ": No such file"));
    EXPECT_THAT(messages_[3], HasSubstr(cannotImport + "\n" + (folder_ / "folder.macro").string() + ": not a regular file"));
    EXPECT_EQ(macros.Size(), 0U);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "folder.macro"));
    EXPECT_THAT(screen_.ModalHistory(), ElementsAre("MsgWnd", "MsgWnd", "MsgWnd", "MsgWnd"));
}

}  // namespace
}  // namespace orvex::ui
