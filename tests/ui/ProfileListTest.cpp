// The profile list of the settings page, without a mouse: switching, add, delete, rename,
// restore defaults, import and export through the file dialogs, and the desktop's mouse
// settings. Every change of the list is kept in the profile store, written by the file worker
// (whose jobs the tests run).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "device/model/RecordImage.h"
#include "device/model/TextField.h"
#include "storage/Exchange.h"
#include "storage/FileBytes.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "support/FileSizeLimit.h"
#include "support/Profiles.h"
#include "support/ScopedEnvironment.h"
#include "support/ShownNames.h"
#include "support/TempDir.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"
#include "ui/HostedPageTest.h"
#include "ui/MS_1_Page.h"

namespace orvex::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Starts nothing; keeps what it was asked to start, and fails when told to.
class RecordingStarter final : public platform::ProgramStarter {
public:
    explicit RecordingStarter(std::vector<std::vector<std::string>>& started, bool fails)
        : started_(started), fails_(fails) {}
    bool StartDetached(const std::vector<std::string>& command, std::string& error) override {
        started_.push_back(command);
        if (fails_) {
            error = command.front() + ": No such file or directory";
        }
        return !fails_;
    }

private:
    std::vector<std::vector<std::string>>& started_;
    bool fails_;
};

std::unique_ptr<ProfileRecord> DefaultProfile(std::u16string_view name) {
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    WriteTextField(profile->name, name);
    return profile;
}

class ProfileListTest : public HostedPageTest {
protected:
    // Stores profiles of these names with the current one at current, and starts the page on them.
    void Start(const std::vector<std::u16string>& names, std::size_t current) {
        storage::ProfileList profiles;
        for (const std::u16string& name : names) {
            profiles.Append(DefaultProfile(name));
        }
        profiles.Select(current);
        std::string error;
        ASSERT_TRUE(storage::ProfileStore(data_.path()).SaveProfileStore(profiles, error)) << error;
        page_.LoadPageData(data_.path());
        loop_.RunPending();
        window_.applyRequests = 0;
    }

    [[nodiscard]] toolkit::List& List() { return *window_.FindControl<toolkit::List>("ms_1_list_profile"); }

    // The names the rows show.
    [[nodiscard]] std::vector<std::string> Rows() {
        std::vector<std::string> texts;
        for (int row = 0; row < List().RowCount(); ++row) {
            texts.push_back(test::NameShownBy(List().Row(row)->Text()));
        }
        return texts;
    }

    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (std::size_t index = 0; index < page_.Profiles().Size(); ++index) {
            names.push_back(ToUtf8(storage::NameOf(page_.Profiles().At(index))));
        }
        return names;
    }

    [[nodiscard]] storage::ProfileList Stored() const {
        storage::ProfileList stored;
        storage::ProfileStore(data_.path()).LoadProfileStore(stored, u"Profile");
        return stored;
    }

    // Runs the file worker's jobs; then, whether the store holds names with the current one at
    // current.
    bool StoreBecomes(const std::vector<std::string>& names, std::size_t current) {
        RunFileWork();
        const storage::ProfileList stored = Stored();
        std::vector<std::string> storedNames;
        for (std::size_t index = 0; index < stored.Size(); ++index) {
            storedNames.push_back(ToUtf8(storage::NameOf(stored.At(index))));
        }
        return storedNames == names && stored.CurrentIndex() == current;
    }

    // The current profile is the selected row's, goes whole with the apply that was requested.
    void ExpectSwitchedTo(std::size_t index) {
        loop_.RunPending();
        EXPECT_EQ(List().SelectedIndex(), static_cast<int>(index));
        EXPECT_EQ(page_.Profiles().CurrentIndex(), index);
        EXPECT_EQ(page_.CurrentProfile(), &page_.Profiles().At(index));
        EXPECT_TRUE(page_.FullApplyPending());
        EXPECT_EQ(window_.applyRequests, 1);
    }

    // Answers the next message box with OK (or cancel), keeping its text.
    void AnswerMessage(bool ok = true) {
        screen_.AnswerNextModal([this, ok](toolkit::WindowImplBase& box) {
            messages_.push_back(user_.TextOf(box, "warning"));
            user_.Click(box, ok ? "btn_ok" : "btn_cancel");
        });
    }

    // Answers the next name dialog: each name is typed and confirmed in turn (a refused one
    // opens a message box, answered here), the title it showed is kept.
    void AnswerNameDialog(const std::vector<std::string>& names) {
        screen_.AnswerNextModal([this, names](toolkit::WindowImplBase& dialog) {
            nameDialogTitle_ = user_.TextOf(dialog, "title_string");
            for (const std::string& name : names) {
                user_.TypeText(dialog, "edit_name", name);
                user_.Click(dialog, "btn_ok");
                stillOpen_.push_back(dialog.IsOpen());
            }
        });
        for (std::size_t refused = 1; refused < names.size(); ++refused) {
            AnswerMessage();
        }
    }

    [[nodiscard]] std::string Text(const char* key) { return toolkit_.GetResources().Text(key); }

    std::vector<std::string> messages_;
    std::string nameDialogTitle_;
    std::vector<bool> stillOpen_;
};

TEST_F(ProfileListTest, TheFirstNotificationAfterStartUpOnlyClearsTheGuard) {
    Start({u"Work", u"Game"}, 1);
    EXPECT_EQ(window_.applyRequests, 0) << "the start-up selection applies nothing";
    EXPECT_EQ(List().SelectedIndex(), 1);
    EXPECT_EQ(page_.CurrentProfile(), &page_.Profiles().At(1));

    user_.PickRow(window_, "ms_1_list_profile", 0);  // the user's first choice is not swallowed
    ExpectSwitchedTo(0);
}

TEST_F(ProfileListTest, ASwitchIsStoredAtOnceWithoutAMouseToApplyTo) {
    Start({u"Work", u"Game", u"Play"}, 0);
    user_.PickRow(window_, "ms_1_list_profile", 2);
    ExpectSwitchedTo(2);
    EXPECT_TRUE(StoreBecomes({"Work", "Game", "Play"}, 2));
}

// The check box shows the profile in sight, not what the one before left in it.
TEST_F(ProfileListTest, TheMovementModeCheckBoxFollowsTheProfileSwitchedTo) {
    Start({u"Work", u"Game"}, 1);
    page_.CurrentProfile()->moveMode = 1;
    page_.RefreshPage();
    const toolkit::CheckBox& moveMode = *window_.FindControl<toolkit::CheckBox>("ms_1_check_movemode");
    EXPECT_TRUE(moveMode.IsChecked());
    user_.PickRow(window_, "ms_1_list_profile", 0);
    EXPECT_FALSE(moveMode.IsChecked());
    user_.PickRow(window_, "ms_1_list_profile", 1);
    EXPECT_TRUE(moveMode.IsChecked());
}

TEST_F(ProfileListTest, AddAsksForAFreeNameAppendsTheProfileAndSwitchesToIt) {
    Start({u"Work", u"Game"}, 0);
    page_.CurrentProfile()->dpiStage = 6;  // an edit of Work, not applied
    AnswerNameDialog({"", "game", "Play"});
    user_.Click(window_, "ms_1_profile_add_btn");

    EXPECT_EQ(nameDialogTitle_, Text("profile_name_1_text"));
    EXPECT_THAT(messages_, ElementsAre(Text("warn_name_1_text"), Text("warn_name_2_text")));
    EXPECT_THAT(stillOpen_, ElementsAre(true, true, ::testing::_)) << "a refused name keeps the dialog open";
    EXPECT_THAT(Rows(), ElementsAre("Work", "Game", "Play"));
    ExpectSwitchedTo(2);
    const auto fresh = DefaultProfile(u"Play");
    EXPECT_EQ(std::memcmp(&page_.Profiles().At(2), fresh.get(), sizeof(ProfileRecord)), 0);
    EXPECT_TRUE(StoreBecomes({"Work", "Game", "Play"}, 2)) << "kept without a mouse to apply to";
}

TEST_F(ProfileListTest, ACancelledNameDialogChangesNothing) {
    Start({u"Work"}, 0);
    for (const char* button : {"btn_cancel", "btn_exit"}) {
        screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
            user_.TypeText(dialog, "edit_name", "Play");
            user_.Click(dialog, button);
        });
        user_.Click(window_, "ms_1_profile_add_btn");
        screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) { user_.Click(dialog, button); });
        user_.Click(window_, "ms_1_profile_rename_btn");
    }
    loop_.RunPending();
    EXPECT_THAT(Names(), ElementsAre("Work"));
    EXPECT_THAT(Rows(), ElementsAre("Work"));
    EXPECT_EQ(window_.applyRequests, 0);
}

TEST_F(ProfileListTest, ANameLongerThanTheFieldIsCutToIt) {
    Start({u"Work"}, 0);
    const std::string typed(150, 'n');
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        dialog.FindControl<toolkit::Edit>("edit_name")->SetText(typed);  // past the edit's own limit
        user_.Click(dialog, "btn_ok");
    });
    user_.Click(window_, "ms_1_profile_add_btn");
    loop_.RunPending();
    EXPECT_EQ(Names().back(), std::string(99, 'n'));
}

// A disk that fails every write with failWith while it is not 0.
storage::DescriptorWriter FailingWhileSet(const int& failWith) {
    return [&failWith](int descriptor, std::span<const std::byte> bytes) {
        if (failWith != 0) {
            errno = failWith;
            return false;
        }
        return storage::WriteAll(descriptor, bytes);
    };
}

// The disk fills, empties and fills again, then cannot be written: each failed save is shown
// with its cause, once while that cause lasts and again after a save succeeded, and the page
// says that what it shows is not on disk until a save succeeds. Every profile added meanwhile
// stays in the list and reaches the store with that save.
TEST_F(ProfileListTest, EveryFailedSaveIsShownWithItsCauseOnceWhileItLasts) {
    int failWith = 0;
    page_.SetStoreWriter(FailingWhileSet(failWith));
    Start({u"Work"}, 0);
    const std::string folder = (data_ / "ms_1").string();
    const std::string diskFull = Text("store_disk_full_text") + " " + folder;
    const std::string readOnly = Text("store_read_only_text") + " " + folder;
    const std::string ioError =
        Text("store_save_failed_text") + " " + (data_ / "ms_1" / "pro.data").string() + ": " + std::strerror(EIO);
    const struct {
        const char* name;
        int failWith;
        const std::string* box;  // the box shown, none when null
        bool notSaved;
    } steps[] = {
        {"Full", ENOSPC, &diskFull, true},
        {"StillFull", EDQUOT, nullptr, true},
        {"Room", 0, nullptr, false},
        {"FullAgain", ENOSPC, &diskFull, true},
        {"ReadOnly", EROFS, &readOnly, true},
        {"NoPermission", EACCES, nullptr, true},
        {"Broken", EIO, &ioError, true},
        {"Fine", 0, nullptr, false},
    };
    std::vector<std::string> added{"Work"};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        messages_.clear();
        failWith = step.failWith;
        AnswerNameDialog({step.name});
        if (step.box != nullptr) {
            AnswerMessage();
        }
        user_.Click(window_, "ms_1_profile_add_btn");
        RunFileWork();
        EXPECT_EQ(screen_.PendingAnswers(), 0U) << "the box did not show";
        EXPECT_EQ(messages_, step.box != nullptr ? std::vector<std::string>{*step.box} : std::vector<std::string>{});
        EXPECT_EQ(user_.IsDisplayed(window_, "ms_1_label_not_saved"), step.notSaved);
        added.push_back(step.name);
        EXPECT_EQ(Names(), added);
    }
    EXPECT_TRUE(StoreBecomes(added, added.size() - 1));
}

// The line stays while either store's last save failed: a profile saved after a failed save of
// the macro library leaves it, the next save of the library takes it away.
TEST_F(ProfileListTest, TheNotSavedLineStaysUntilEveryStoreIsSaved) {
    int failWith = 0;
    page_.SetStoreWriter(FailingWhileSet(failWith));
    Start({u"Work"}, 0);
    // Adds a macro in the macro editor; the library is saved once the editor has closed.
    const auto addMacro = [&](bool boxShows) {
        screen_.AnswerNextModal([&](toolkit::WindowImplBase& editor) {
            user_.Click(editor, "ms_1_macro_add_btn");
            user_.Click(editor, "btn_exit");
        });
        if (boxShows) {
            AnswerMessage();
        }
        user_.Click(window_, "ms_1_btn_macro");
        RunFileWork();
    };
    failWith = ENOSPC;
    addMacro(true);
    EXPECT_EQ(messages_, std::vector<std::string>{Text("store_disk_full_text") + " " + (data_ / "ms_1").string()});
    EXPECT_TRUE(user_.IsDisplayed(window_, "ms_1_label_not_saved"));

    failWith = 0;
    AnswerNameDialog({"Game"});
    user_.Click(window_, "ms_1_profile_add_btn");
    RunFileWork();
    EXPECT_TRUE(user_.IsDisplayed(window_, "ms_1_label_not_saved")) << "the library is still not on disk";
    addMacro(false);
    EXPECT_FALSE(user_.IsDisplayed(window_, "ms_1_label_not_saved"));
    EXPECT_EQ(messages_.size(), 1U);
}

struct DeleteCase {
    const char* name;
    std::size_t current;
    std::vector<std::string> left;
    std::size_t selected;
};

void PrintTo(const DeleteCase& deletion, std::ostream* out) { *out << deletion.name; }

class ProfileDeleteTest : public ProfileListTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ProfileDeleteTest, DeletesTheCurrentProfileAndSwitchesToItsNeighbour) {
    const DeleteCase& deletion = GetParam();
    Start({u"Work", u"Game", u"Play"}, deletion.current);
    AnswerMessage();
    user_.Click(window_, "ms_1_profile_delete_btn");
    EXPECT_THAT(messages_, ElementsAre(Text("delete_profile_text")));
    EXPECT_EQ(Names(), deletion.left);
    EXPECT_EQ(Rows(), deletion.left);
    ExpectSwitchedTo(deletion.selected);
    EXPECT_TRUE(StoreBecomes(deletion.left, deletion.selected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileDeleteTest,
                         ::testing::Values(DeleteCase{"Last", 2, {"Work", "Game"}, 1},
                                           DeleteCase{"First", 0, {"Game", "Play"}, 0},
                                           DeleteCase{"Middle", 1, {"Work", "Play"}, 1}));

TEST_F(ProfileListTest, DeleteKeepsTheLastProfileAndACancelledDeleteChangesNothing) {
    Start({u"Work"}, 0);
    AnswerMessage();
    user_.Click(window_, "ms_1_profile_delete_btn");
    EXPECT_THAT(messages_, ElementsAre(Text("one_profile_text")));
    EXPECT_THAT(Names(), ElementsAre("Work"));

    Start({u"Work", u"Game"}, 1);
    AnswerMessage(false);
    user_.Click(window_, "ms_1_profile_delete_btn");
    loop_.RunPending();
    EXPECT_THAT(Names(), ElementsAre("Work", "Game"));
    EXPECT_EQ(window_.applyRequests, 0);
}

TEST_F(ProfileListTest, RenameRefusesTheOwnNameInAnyCaseAndIsStoredAtOnceWithoutAMouse) {
    Start({u"Work", u"Game"}, 0);
    AnswerNameDialog({"WORK", "Office"});
    user_.Click(window_, "ms_1_profile_rename_btn");
    EXPECT_EQ(nameDialogTitle_, Text("profile_name_2_text"));
    EXPECT_THAT(messages_, ElementsAre(Text("warn_name_2_text")));
    EXPECT_THAT(Rows(), ElementsAre("Office", "Game"));
    EXPECT_THAT(Names(), ElementsAre("Office", "Game"));
    EXPECT_TRUE(StoreBecomes({"Office", "Game"}, 0));
    EXPECT_EQ(window_.applyRequests, 0) << "a name is not the mouse's";
}

// Confirming a rename with the name it started with changes nothing and warns of nothing.
TEST_F(ProfileListTest, ARenameKeptAsItWasChangesNothing) {
    Start({u"Work", u"Game"}, 1);
    AnswerNameDialog({"Game"});
    user_.Click(window_, "ms_1_profile_rename_btn");
    EXPECT_THAT(messages_, ::testing::IsEmpty());
    EXPECT_THAT(Rows(), ElementsAre("Work", "Game"));
    EXPECT_THAT(Names(), ElementsAre("Work", "Game"));
}

// The name dialog opens with the focus in its field: empty to add, holding the current name,
// selected, to rename.
TEST_F(ProfileListTest, TheNameDialogStartsInItsFieldWithTheNameToReplace) {
    Start({u"Work", u"Game"}, 1);
    struct Shown {
        std::string text;
        toolkit::TextSelection selection;
        bool focused = false;
    };
    std::vector<Shown> shown;
    for (const char* command : {"ms_1_profile_rename_btn", "ms_1_profile_add_btn"}) {
        screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
            auto& field = *dialog.FindControl<toolkit::Edit>("edit_name");
            shown.push_back({field.Text(), field.Selection(), dialog.FocusedControl() == &field});
            user_.PressEscapeKey(dialog);
        });
        user_.Click(window_, command);
    }
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].text, "Game");
    EXPECT_EQ(shown[0].selection, (toolkit::TextSelection{0, 4}));
    EXPECT_TRUE(shown[0].focused);
    EXPECT_EQ(shown[1].text, "");
    EXPECT_TRUE(shown[1].focused);
    EXPECT_THAT(Names(), ElementsAre("Work", "Game")) << "Escape changed nothing";
}

// The selected row is the one acted on: a key that moves it switches the profile.
TEST_F(ProfileListTest, TheListsKeysSwitchAsAClickDoes) {
    Start({u"Work", u"Game", u"Play"}, 0);
    user_.PressListKey(window_, "ms_1_list_profile", toolkit::ListKey::Down);
    ExpectSwitchedTo(1);
    EXPECT_TRUE(StoreBecomes({"Work", "Game", "Play"}, 1));
    window_.applyRequests = 0;
    user_.PressListKey(window_, "ms_1_list_profile", toolkit::ListKey::End);
    ExpectSwitchedTo(2);
    window_.applyRequests = 0;
    user_.PressListKey(window_, "ms_1_list_profile", toolkit::ListKey::Down);
    loop_.RunPending();
    EXPECT_EQ(window_.applyRequests, 0) << "the last row stays; nothing to switch";
}

// The list shows a few rows: the current one is brought into sight at start-up, and a new one
// when it is added below the others.
TEST_F(ProfileListTest, TheCurrentRowIsInSight) {
    std::vector<std::u16string> names;
    for (char16_t letter = u'A'; letter <= u'L'; ++letter) {
        names.push_back(std::u16string(3, letter));
    }
    Start(names, 10);
    const auto inSight = [this](int row) {
        const toolkit::Rect list = List().GetRect();
        const toolkit::Rect shown = List().Row(row)->GetRect();
        return shown.top >= list.top && shown.bottom <= list.bottom;
    };
    ASSERT_FALSE(inSight(0));
    EXPECT_TRUE(inSight(10));

    user_.PickRow(window_, "ms_1_list_profile", 0);
    ASSERT_FALSE(inSight(11));
    AnswerNameDialog({"Play"});
    user_.Click(window_, "ms_1_profile_add_btn");
    EXPECT_TRUE(inSight(12));
}

// Names come from files and other programs. A row shows its name isolated from everything
// around it, whatever the name holds; the name itself is kept as it is.
TEST_F(ProfileListTest, RowsIsolateHostileNames) {
    const struct {
        std::u16string name;
        std::string shown;
    } cases[] = {
        {u"Work", "\u2068Work\u2069"},
        {u"\u202Egpj.exe", "\u2068\u202Egpj.exe\u2069"},                  // the override ends with the name
        {u"a\u2069\u202Eb", "\u2068a\u202Eb\u2069"},                        // a PDI of its own cannot end the isolation
        {u"\u2067\u05D0\u2066x", "\u2068\u2067\u05D0\u2066x\u2069\u2069\u2069"},  // isolates it opens are closed
        {u"\u2067\u05D0\u2069b", "\u2068\u2067\u05D0\u2069b\u2069"},        // and those it closes stay
        {u"Work\r\nGame\u2029x\u2028y", "\u2068Work\u240D\u240AGame\uFFFDx\uFFFDy\u2069"},  // one line
        {u"\x1B[2J\x7F\x85", "\u2068\u241B[2J\u2421\uFFFD\u2069"},          // controls show as pictures
    };
    std::vector<std::u16string> names;
    std::vector<std::string> shown;
    std::vector<std::string> kept;
    for (const auto& row : cases) {
        names.push_back(row.name);
        shown.push_back(row.shown);
        kept.push_back(ToUtf8(row.name));
    }
    Start(names, 0);
    std::vector<std::string> rows;
    for (int row = 0; row < List().RowCount(); ++row) {
        rows.push_back(List().Row(row)->Text());
    }
    EXPECT_EQ(rows, shown);
    EXPECT_EQ(Names(), kept);

    AnswerNameDialog({"\u202Eexe.gpj"});
    user_.Click(window_, "ms_1_profile_rename_btn");
    EXPECT_EQ(List().Row(0)->Text(), "\u2068\u202Eexe.gpj\u2069");
    AnswerNameDialog({"\u202Dnew"});
    user_.Click(window_, "ms_1_profile_add_btn");
    EXPECT_EQ(List().Row(List().RowCount() - 1)->Text(), "\u2068\u202Dnew\u2069");
    EXPECT_EQ(Names().front(), "\u202Eexe.gpj");
    EXPECT_EQ(Names().back(), "\u202Dnew");
}

TEST_F(ProfileListTest, RestoreKeepsTheNameAndTheMovementModeAndAppliesTheRest) {
    Start({u"Work"}, 0);
    ProfileRecord& work = *page_.CurrentProfile();
    work.moveMode = 1;
    work.dpiStage = 5;
    work.lightMode = 2;
    work.buttons[3].assignment = kKindMacro;
    for (const char* button : {"ms_1_profile_reset_btn", "ms_1_btn_reset"}) {
        AnswerMessage();
        user_.Click(window_, button);
        EXPECT_EQ(messages_.back(), Text("restore_text"));
        auto expected = DefaultProfile(u"Work");
        expected->moveMode = 1;
        EXPECT_EQ(std::memcmp(page_.CurrentProfile(), expected.get(), sizeof(ProfileRecord)), 0) << button;
        EXPECT_TRUE(window_.FindControl<toolkit::Option>("ms_1_option_dpi_step_2")->IsSelected()) << "shown";
        ExpectSwitchedTo(0);
        window_.applyRequests = 0;
        work.dpiStage = 5;
    }
}

class ProfileExchangeTest : public ProfileListTest {
protected:
    // Chooses file in the next file dialog.
    void Choose(const std::filesystem::path& file) {
        screen_.AnswerNextFileDialog([file](const toolkit::FileDialogRequest&) { return file; });
    }

    test::TempDir files_;
};

TEST_F(ProfileExchangeTest, AnExportedProfileComesBackUnderAFreeNameWithItsMacros) {
    Start({u"Work", u"Game"}, 1);
    ProfileRecord& game = *page_.CurrentProfile();
    game.dpiStage = 4;  // not applied: the export takes the profile as it is
    game.buttons[2].assignment = kKindMacro;
    WriteTextField(game.buttons[2].macroName, u"Dash");
    game.buttons[2].macroEventCount = 2;

    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_export_btn");
    EXPECT_FALSE(std::filesystem::exists(files_ / "game.pro")) << "written by the file worker";
    RunFileWork();
    const auto exported = ImageOf(game);
    const std::vector<std::byte> expected(exported.begin(), exported.end());
    std::string error;
    EXPECT_EQ(storage::ReadFileBytes(files_ / "game.pro", 2 * sizeof(ProfileRecord), error), expected) << error;

    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_import_btn");
    EXPECT_THAT(Rows(), ElementsAre("Work", "Game")) << "the profile joins once both stores keep it";
    EXPECT_EQ(page_.Profiles().Size(), 2U);
    RunFileWork();
    EXPECT_THAT(screen_.ModalHistory(), IsEmpty()) << "success is not announced";
    const std::vector<toolkit::FileDialogRequest>& dialogs = screen_.FileDialogHistory();
    ASSERT_EQ(dialogs.size(), 2U);
    EXPECT_EQ(dialogs[0].purpose, toolkit::FileDialogRequest::Purpose::Save);
    EXPECT_EQ(dialogs[0].filterDescription, "Profile file");
    EXPECT_EQ(dialogs[0].defaultSuffix, "pro");
    EXPECT_EQ(dialogs[0].suggestedName, "Game.pro");
    EXPECT_EQ(dialogs[1].purpose, toolkit::FileDialogRequest::Purpose::Open);
    EXPECT_EQ(dialogs[1].startFolder, files_.path()) << "where the export went";

    EXPECT_THAT(Rows(), ElementsAre("Work", "Game", "Game_1"));
    ExpectSwitchedTo(2);
    const ProfileRecord& copy = page_.Profiles().At(2);
    EXPECT_EQ(copy.dpiStage, 4);
    ASSERT_EQ(page_.Macros().Size(), 1U);
    EXPECT_EQ(ToUtf8(storage::NameOf(page_.Macros().At(0))), "Dash");
    EXPECT_EQ(copy.buttons[2].macroIndex, 0);
    storage::MacroLibrary library;
    storage::MacroLibraryStore(data_.path()).LoadMacroLibrary(library);
    EXPECT_EQ(library.Size(), 1U) << "the library is saved with the import";
    EXPECT_TRUE(StoreBecomes({"Work", "Game", "Game_1"}, 2)) << "and so is the store";
}

TEST_F(ProfileExchangeTest, AnImportThatCannotBeKeptChangesNothingAndSaysWhy) {
    Start({u"Work"}, 0);
    std::string error;
    ASSERT_TRUE(storage::ExportProfile(*DefaultProfile(u"Game"), files_ / "game.pro", error)) << error;
    const auto storeSize = std::filesystem::file_size(data_ / "ms_1" / "pro.data");
    AnswerMessage();
    Choose(files_ / "game.pro");
    {
        const test::FileSizeLimit fullDisk(storeSize);  // the store cannot grow
        user_.Click(window_, "ms_1_profile_import_btn");
        RunFileWork();
    }
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_THAT(messages_[0], HasSubstr(Text("import_failed_text") + "\n"));
    EXPECT_THAT(messages_[0], HasSubstr(std::strerror(EFBIG)));
    EXPECT_THAT(Names(), ElementsAre("Work"));
    EXPECT_THAT(Rows(), ElementsAre("Work"));
    EXPECT_EQ(page_.Profiles().CurrentIndex(), 0U);
    EXPECT_EQ(Stored().Size(), 1U);
    loop_.RunPending();
    EXPECT_EQ(window_.applyRequests, 0);
}

struct RefusedProfileFile {
    const char* name;
    std::string content;
    const char* reasonKey;
};

// The bytes of a profile file with the factory settings, edited by edit.
std::string EditedProfileBytes(const std::function<void(ProfileRecord&)>& edit) {
    auto profile = DefaultProfile(u"Odd");
    edit(*profile);
    return test::ProfileFileBytes(*profile);
}

// A file that is not one whole, sound profile is refused: the user is shown which file and why,
// nothing joins the list or the store, and nothing is applied.
TEST_F(ProfileExchangeTest, AFileThatIsNotOneWholeSoundProfileIsRefusedWithTheFileAndTheReason) {
    Start({u"Work"}, 0);
    const RefusedProfileFile cases[] = {
        {"random.pro", test::RandomBytes(100), "import_not_profile_text"},
        {"random-record.pro", test::RandomBytes(sizeof(ProfileRecord)), "import_out_of_range_text"},
        {"no-click.pro", EditedProfileBytes(test::TurnEveryButtonOff), "import_no_left_click_text"},
        {"dpi.pro", EditedProfileBytes([](ProfileRecord& profile) { profile.dpiStage = 8; }),
         "import_out_of_range_text"},
    };
    for (const RefusedProfileFile& c : cases) {
        const std::filesystem::path file = files_ / c.name;
        std::ofstream(file, std::ios::binary) << c.content;
        AnswerMessage();
        Choose(file);
        user_.Click(window_, "ms_1_profile_import_btn");
        RunFileWork();
        ASSERT_FALSE(messages_.empty()) << c.name;
        EXPECT_EQ(messages_.back(), Text("import_failed_text") + "\n" + file.string() + ": " + Text(c.reasonKey));
    }
    EXPECT_EQ(messages_.size(), std::size(cases));
    EXPECT_THAT(Names(), ElementsAre("Work"));
    EXPECT_THAT(Rows(), ElementsAre("Work"));
    EXPECT_EQ(page_.Profiles().CurrentIndex(), 0U);
    EXPECT_TRUE(page_.Macros().Empty());
    EXPECT_EQ(Stored().Size(), 1U);
    loop_.RunPending();
    EXPECT_EQ(window_.applyRequests, 0);
}

// The library is written after the store: when it cannot be, the store is written back without
// the profile, and neither the lists nor the files keep anything of the import.
TEST_F(ProfileExchangeTest, AnImportTheLibraryCannotKeepLeavesNoTraceInEitherStore) {
    Start({u"Work"}, 0);
    const auto game = DefaultProfile(u"Game");
    game->buttons[1].assignment = kKindMacro;
    WriteTextField(game->buttons[1].macroName, u"Dash");
    std::string error;
    ASSERT_TRUE(storage::ExportProfile(*game, files_ / "game.pro", error)) << error;
    std::filesystem::create_directory(data_ / "ms_1" / "macro.data");  // no file can replace a folder
    AnswerMessage();
    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_import_btn");
    RunFileWork();
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_THAT(messages_[0], HasSubstr(Text("import_failed_text") + "\n"));
    EXPECT_THAT(Names(), ElementsAre("Work"));
    EXPECT_THAT(Rows(), ElementsAre("Work"));
    EXPECT_TRUE(page_.Macros().Empty());
    EXPECT_TRUE(StoreBecomes({"Work"}, 0));
    EXPECT_TRUE(std::filesystem::is_directory(data_ / "ms_1" / "macro.data"));
    EXPECT_EQ(window_.applyRequests, 0);
}

// The import is tried on copies of the lists while the user goes on; a rename made meanwhile is
// saved before the profile joins, and the store then keeps both.
TEST_F(ProfileExchangeTest, AChangeMadeWhileTheImportIsUnderWayIsKeptBesideIt) {
    Start({u"Work"}, 0);
    std::string error;
    ASSERT_TRUE(storage::ExportProfile(*DefaultProfile(u"Game"), files_ / "game.pro", error)) << error;
    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_import_btn");
    AnswerNameDialog({"Office"});
    user_.Click(window_, "ms_1_profile_rename_btn");
    RunFileWork();
    EXPECT_THAT(Names(), ElementsAre("Office", "Game"));
    EXPECT_THAT(Rows(), ElementsAre("Office", "Game"));
    EXPECT_TRUE(StoreBecomes({"Office", "Game"}, 1));
}

TEST_F(ProfileExchangeTest, AFullListTakesNoNewProfile) {
    Start(std::vector<std::u16string>(storage::kMaxStoredProfiles, u"Work"), 0);
    std::string error;
    ASSERT_TRUE(storage::ExportProfile(*DefaultProfile(u"Game"), files_ / "game.pro", error)) << error;
    AnswerMessage();
    user_.Click(window_, "ms_1_profile_add_btn");
    AnswerMessage();
    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_import_btn");
    RunFileWork();
    ASSERT_EQ(messages_.size(), 2U);
    EXPECT_EQ(messages_[0], Text("profile_limit_text"));
    EXPECT_THAT(messages_[1], HasSubstr(Text("import_failed_text")));
    EXPECT_EQ(page_.Profiles().Size(), storage::kMaxStoredProfiles);
    EXPECT_EQ(List().RowCount(), static_cast<int>(storage::kMaxStoredProfiles));
}

// The import's save of the store is held open while a profile is added in the list's last free
// place: the import, which found room in its copies of the lists, is refused when it joins,
// and the store is written back without it.
TEST_F(ProfileExchangeTest, AnImportOvertakenByANewProfileInTheLastPlaceIsRefused) {
    bool addWhileWriting = false;
    page_.SetStoreWriter([&](int descriptor, std::span<const std::byte> bytes) {
        if (std::exchange(addWhileWriting, false)) {
            AnswerNameDialog({"Office"});
            AnswerMessage();  // the refused import, once it comes back
            user_.Click(window_, "ms_1_profile_add_btn");
        }
        return storage::WriteAll(descriptor, bytes);
    });
    Start(std::vector<std::u16string>(storage::kMaxStoredProfiles - 1, u"Work"), 0);
    std::string error;
    ASSERT_TRUE(storage::ExportProfile(*DefaultProfile(u"Game"), files_ / "game.pro", error)) << error;
    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_import_btn");
    addWhileWriting = true;
    RunFileWork();
    ASSERT_FALSE(addWhileWriting) << "the import saved the store";
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_THAT(messages_[0], HasSubstr(Text("import_failed_text") + "\n"));
    EXPECT_THAT(messages_[0], HasSubstr("holds as many records as it can"));
    ASSERT_EQ(page_.Profiles().Size(), storage::kMaxStoredProfiles);
    EXPECT_EQ(Names().back(), "Office");
    EXPECT_EQ(List().RowCount(), static_cast<int>(storage::kMaxStoredProfiles));
    const storage::ProfileList stored = Stored();
    ASSERT_EQ(stored.Size(), storage::kMaxStoredProfiles);
    EXPECT_EQ(ToUtf8(storage::NameOf(stored.At(stored.Size() - 1))), "Office");
}

// An import that joins while the name dialog of "add" is open takes the last place: the name
// confirmed afterwards finds the list full and adds nothing.
TEST_F(ProfileExchangeTest, ANewProfileOvertakenByAnImportInTheLastPlaceIsRefused) {
    Start(std::vector<std::u16string>(storage::kMaxStoredProfiles - 1, u"Work"), 0);
    std::string error;
    ASSERT_TRUE(storage::ExportProfile(*DefaultProfile(u"Game"), files_ / "game.pro", error)) << error;
    Choose(files_ / "game.pro");
    user_.Click(window_, "ms_1_profile_import_btn");
    screen_.AnswerNextModal([this](toolkit::WindowImplBase& dialog) {
        RunFileWork();
        user_.TypeText(dialog, "edit_name", "Office");
        user_.Click(dialog, "btn_ok");
    });
    AnswerMessage();
    user_.Click(window_, "ms_1_profile_add_btn");
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0], Text("profile_limit_text"));
    ASSERT_EQ(page_.Profiles().Size(), storage::kMaxStoredProfiles);
    EXPECT_EQ(Names().back(), "Game");
    EXPECT_EQ(List().RowCount(), static_cast<int>(storage::kMaxStoredProfiles));
    RunFileWork();
    EXPECT_EQ(Stored().Size(), storage::kMaxStoredProfiles);
}

struct MouseSettingsCase {
    const char* desktop;
    bool startFails;
    std::vector<std::vector<std::string>> started;
    const char* messageKey;  // null: no message
};

void PrintTo(const MouseSettingsCase& row, std::ostream* out) { *out << row.desktop; }

class SystemMouseSettingsTest : public ProfileListTest, public ::testing::WithParamInterface<MouseSettingsCase> {};

TEST_P(SystemMouseSettingsTest, OpensTheDesktopsOwnSettingsOrSaysWhyNot) {
    const MouseSettingsCase& row = GetParam();
    const test::ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP", row.desktop);
    const test::ScopedEnvironmentVariable session("DESKTOP_SESSION", "");
    std::vector<std::vector<std::string>> started;
    page_.SetProgramStarter(std::make_unique<RecordingStarter>(started, row.startFails));
    Start({u"Work"}, 0);
    if (row.messageKey != nullptr) {
        AnswerMessage();
    }
    user_.Click(window_, "ms_1_check_mouse_attribute");  // opens the section
    user_.Click(window_, "ms_1_btn_mouse_attribute");
    EXPECT_EQ(started, row.started);
    if (row.messageKey != nullptr) {
        ASSERT_EQ(messages_.size(), 1U);
        EXPECT_THAT(messages_[0], HasSubstr(Text(row.messageKey)));
    }
    EXPECT_EQ(screen_.PendingAnswers(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, SystemMouseSettingsTest,
    ::testing::Values(MouseSettingsCase{"XFCE", false, {{"xfce4-mouse-settings"}}, nullptr},
                      MouseSettingsCase{"KDE", true, {{"systemsettings", "kcm_mouse"}}, "mouse_settings_failed_text"},
                      MouseSettingsCase{"Hyprland", false, {}, "no_mouse_settings_text"}));

}  // namespace
}  // namespace orvex::ui
