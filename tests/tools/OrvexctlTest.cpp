/*
 * Runs orvexctl in this process through the Orvexctl helper, which gathers standard output and
 * error into strings and returns them with the exit code; a few tests run the built program
 * instead, to see its real output streams. The tests fall into groups. Profile-file commands
 * (new-profile, reports, show) work on files in a TempDir. Store commands work on a data folder of
 * their own, which OrvexctlStoreTest::Store names with --data-dir. Escaping is checked for names
 * read from files and lock files. Apply and status run against a simulated mouse, with a MockBluez
 * on a private system bus wherever Bluetooth has to answer.
 */
#include "Orvexctl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <streambuf>
#include <thread>
#include <vector>

#include "Version.h"
#include "device/model/ProfileRecord.h"
#include "device/model/RecordImage.h"
#include "device/model/TextField.h"
#include "platform/DataFolderLock.h"
#include "platform/fake/VirtualClock.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "sim/SimSupport.h"
#include "sim/bluez/MockBluez.h"
#include "support/PrivateSystemBus.h"
#include "support/FileSizeLimit.h"
#include "support/SimulatedMouse.h"
#include "support/TempDir.h"

namespace orvex::cli {
namespace {

using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// What one run left behind; out stays empty when a watcher stream took the standard output.
struct CommandResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs orvexctl with the given keyboard layout active; its standard output also goes to watcher
// when one is given, and clock paces the mouse's protocol when one is given.
CommandResult Orvexctl(std::vector<std::string> arguments, const std::string& layout = "us",
                       std::ostream* watcher = nullptr, platform::Clock* clock = nullptr) {
    // Written to only when no watcher is given, so a caller that passes a watcher must read its
    // text from the watcher itself.
    std::ostringstream collected;
    std::ostream& out = watcher != nullptr ? *watcher : collected;
    std::ostringstream err;
    // The environment holds references to out and err, which live until this function returns, so
    // they outlive RunOrvexctl. dataDirectory stays empty because the store tests pass --data-dir.
    const CommandEnvironment environment{
        .out = out,
        .err = err,
        .resourceDirectory = std::filesystem::path(ORVEX_SOURCE_DIR) / "res",
        .dataDirectory = {},  // the store tests name their folder with --data-dir
        .keyboardLayout = [&layout]() -> std::unique_ptr<platform::KeyboardLayout> {
            // Only the layout name is set, so "fr" gives French key names and "us" English ones.
            // The lambda captures layout by reference, so it is valid only while this call lasts.
            platform::KeymapNames names;
            names.layout = layout;
            std::string error;
            // Any error text goes unread; whatever FromNames returns is handed to the command as
            // it is.
            return platform::XkbKeyboardLayout::FromNames(names, error);
        },
        .clock = clock,
    };
    const int exitCode = RunOrvexctl(arguments, environment);
    return {exitCode, collected.str(), err.str()};
}

// An output stream another thread can wait on: keeps what is written and wakes whoever waits
// for a piece of text.
class WatchedOutput final : public std::streambuf {
public:
    // True once text has been written; false when it was not within ten seconds.
    bool WaitFor(const std::string& text) {
        // A condition variable needs a unique_lock. Because the predicate is checked under the
        // mutex, text written before the wait began also counts, and spurious wakeups are
        // absorbed. The result is the predicate's value when the wait ends, so false means the
        // text never appeared within ten seconds.
        std::unique_lock lock(mutex_);
        return written_.wait_for(lock, std::chrono::seconds(10), [&] { return text_.find(text) != std::string::npos; });
    }
    // Copies under the lock, so a reader never sees an append half done.
    std::string Text() const {
        const std::lock_guard lock(mutex_);
        return text_;
    }

protected:
    // This buffer never sets a put area, so each single character the stream writes arrives here.
    // An EOF argument writes nothing, and not_eof tells the stream the call succeeded.
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            const char c = traits_type::to_char_type(character);
            xsputn(&c, 1);
        }
        return traits_type::not_eof(character);
    }
    // Appends under the lock but notifies after releasing it, so a woken waiter can take the mutex
    // at once. Returning count tells the stream that every character was taken.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        {
            const std::lock_guard lock(mutex_);
            text_.append(text, static_cast<std::size_t>(count));
        }
        written_.notify_all();
        return count;
    }

private:
    // Mutable so that the const Text can lock it.
    mutable std::mutex mutex_;
    std::condition_variable written_;
    std::string text_;
};

// Splits on newlines: "a\nb\n" gives {"a","b"} with no empty last element, "a\n\nb" keeps an empty
// middle line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk before the next command reads them. A failed open is not reported.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Reads the profile of file, lets edit change it and writes it back.
void EditProfileFile(const std::filesystem::path& file, const std::function<void(ProfileRecord&)>& edit) {
    const std::string bytes = ReadAll(file);
    // The record is built on the heap; its image is 32992 bytes, as the new-profile test checks.
    auto profile = std::make_unique<ProfileRecord>();
    ReadImage(*profile, std::as_bytes(std::span(bytes)));
    edit(*profile);
    // Reserialises the whole record, so the file always comes back at full record size, whatever
    // its size before.
    const auto image = ImageOf(*profile);
    WriteAll(file, std::string(reinterpret_cast<const char*>(image.data()), image.size()));
}

class OrvexctlTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, so a failed new-profile still returns the path and the caller's
    // own checks report what follows.
    std::filesystem::path NewProfileFile(const std::string& name = "Default") {
        const auto file = dir_ / (name + ".pro");
        const CommandResult run = Orvexctl({"new-profile", name, file.string()});
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        return file;
    }

    // Created fresh for each test, so files never carry over between tests.
    test::TempDir dir_;
};

TEST_F(OrvexctlTest, NewProfileWritesAWholeRecordImage) {
    const auto file = NewProfileFile("Alpha");
    const std::string image = ReadAll(file);
    ASSERT_EQ(image.size(), 32992u);
    // The name leads the image in UTF-16 little-endian with a terminator: the five letters of
    // "Alpha" take 10 bytes, and two zero bytes make 12.
    EXPECT_EQ(image.substr(0, 12), std::string("A\0l\0p\0h\0a\0\0\0", 12));
}

TEST_F(OrvexctlTest, ReportsOfANewProfileInWireOrder) {
    const CommandResult run = Orvexctl({"reports", NewProfileFile().string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0C 0A 01 FE 01 FE 00 00 00 00");
    EXPECT_EQ(lines[2], "05 0F 01 70 03 A8 00 00 FF 01 04 02 1F 00 00");
    EXPECT_EQ(lines[3], "06 09 01 01 FE 00 00 00 00");
    EXPECT_EQ(lines[1].substr(0, 8), "04 38 01");
    EXPECT_EQ(lines[4].substr(lines[4].size() - 5), "00 6C");
}

TEST_F(OrvexctlTest, MacroButtonsAddTheirReports) {
    const auto file = NewProfileFile();
    std::string image = ReadAll(file);
    // 2464 + 1272 * 4 = 7552. The slots are counted from zero, so index 4 is the fifth button. The
    // byte at slot + 1 is the one the mended-store test below sets to an assignment kind.
    const std::size_t slot = 2464 + 1272 * 4;  // button 5
    image[slot + 1] = 17;
    image[slot + 64] = 1;                     // loop count
    image[slot + 68] = 2;                     // two events
    const std::string events("\x04\x01\x14\x00\x04\x02\xDC\x05", 8);  // A down 20 ms, A up 1500 ms
    // The eight event bytes go in at offset 1088 of the slot.
    image.replace(slot + 1088, events.size(), events);
    WriteAll(file, image);

    // A macro button adds a sixth report after the five of the plain profile.
    const auto lines = Lines(Orvexctl({"reports", file.string()}).out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5].substr(0, 23), "09 83 05 00 00 00 00 01");
    // Each byte prints as three characters, "XX ", so 28 * 3 = 84 is where byte 28 starts, and 18
    // characters are six bytes.
    EXPECT_EQ(lines[5].substr(28 * 3, 18), "03 03 04 8B 04 07 ");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 5), "00 A4");
}

TEST_F(OrvexctlTest, ShortFileReadsWithZerosAndAWarning) {
    const auto file = NewProfileFile();
    // A short file still gives all five reports: the missing bytes read as zero, and the warning
    // names how many bytes were present.
    WriteAll(file, ReadAll(file).substr(0, 2400));  // cuts off colours and buttons
    const CommandResult run = Orvexctl({"reports", file.string()});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_NE(run.err.find("warning"), std::string::npos);
    EXPECT_NE(run.err.find("2400 of 32992"), std::string::npos);
    EXPECT_EQ(Lines(run.out).size(), 5u);
}

TEST_F(OrvexctlTest, BytesPastTheRecordAreIgnored) {
    const auto file = NewProfileFile();
    const CommandResult before = Orvexctl({"reports", file.string()});
    // Extra bytes after the record change neither the output nor the warnings.
    WriteAll(file, ReadAll(file) + "trailing garbage");
    const CommandResult after = Orvexctl({"reports", file.string()});
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(after.err, "");
}

TEST_F(OrvexctlTest, Errors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"reports", (dir_ / "missing.pro").string()}, "cannot read"},
        {{"show", dir_.path().string()}, "cannot read"},
        {{"new-profile", "X", (dir_ / "no-such-folder" / "x.pro").string()}, "cannot write"},
        {{"reports"}, "usage"},
        {{"frobnicate"}, "unknown command"},
        {{}, "usage"},
    };
    // Each failure must exit with kExitError, name its cause on standard error and print nothing
    // on standard output. A directory given to show counts as unreadable.
    for (const auto& c : cases) {
        const CommandResult run = Orvexctl(c.arguments);
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(OrvexctlTest, HelpAndVersionGoToStandardOutput) {
    // Help goes to standard output with exit code 0, so it can be piped.
    const CommandResult help = Orvexctl({"--help"});
    EXPECT_EQ(help.exitCode, kExitOk);
    EXPECT_THAT(help.out, HasSubstr("usage: orvexctl [--data-dir DIR] COMMAND [ARGUMENTS]\n"));
    EXPECT_THAT(help.out, HasSubstr("\n  import-profile FILE "));

    const CommandResult commandHelp = Orvexctl({"export-macro", "--help"});
    EXPECT_EQ(commandHelp.exitCode, kExitOk);
    // Help for one command is exactly its single usage line.
    EXPECT_EQ(commandHelp.out, "usage: orvexctl export-macro NAME FILE      write the stored macro NAME to FILE\n");
    EXPECT_EQ(commandHelp.err, "");

    const CommandResult version = Orvexctl({"--version"});
    EXPECT_EQ(version.exitCode, kExitOk);
    EXPECT_EQ(version.out, "orvexctl " + std::string(kVersion) + "\n");
}

TEST_F(OrvexctlTest, ShowReadsLikeTheFactorySettings) {
    const CommandResult run = Orvexctl({"show", NewProfileFile("Factory").string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const auto lines = Lines(run.out);
    // Matches whole lines, so the leading spaces and the "*" marking the current DPI stage are
    // part of each expectation.
    const auto has = [&lines](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(has("Name: Factory"));
    EXPECT_TRUE(has("    1  800 DPI  #FF0000"));
    EXPECT_TRUE(has("  * 2  1600 DPI  #00FF00"));
    EXPECT_TRUE(has("    6  12000 DPI  #00FFFF"));
    EXPECT_TRUE(has("    7  off"));
    EXPECT_TRUE(has("Polling rate: 1000 Hz"));
    EXPECT_TRUE(has("Key debounce: 8 ms"));
    EXPECT_TRUE(has("   1  Left Click")) << run.out;
    EXPECT_TRUE(has("  18  Scroll Up")) << run.out;
}

TEST_F(OrvexctlTest, ShowPrintsWhatAnApplySetsForOutOfRangeValues) {
    const auto file = NewProfileFile();
    EditProfileFile(file, [](ProfileRecord& profile) {
        profile.dpiValue[0] = std::numeric_limits<std::int32_t>::max();
        profile.dpiValue[1] = std::numeric_limits<std::int32_t>::min();
        // Sets the three fields to the int32 maximum in one chained assignment.
        profile.dpiStage = profile.keyDebounce = profile.liftOffDistance = std::numeric_limits<std::int32_t>::max();
    });

    const CommandResult run = Orvexctl({"show", file.string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const auto lines = Lines(run.out);
    // show prints the value an apply would send, clamped to 24000 here, and then the stored value,
    // flagged as out of range. The stored minimum shows as off.
    EXPECT_EQ(lines[2], "    1  24000 DPI  #FF0000  (stored value 2147483647, out of range)");
    EXPECT_EQ(lines[3], "    2  off  (stored value -2147483648, out of range)");
    EXPECT_THAT(lines, ::testing::Contains("Key debounce: 510 ms  (stored value 2147483647, out of range)"));
    // The expected option is one above the stored value.
    EXPECT_THAT(lines, ::testing::Contains("Lift-off distance: option 2147483648"));
    // reports still succeeds on the same out-of-range file.
    EXPECT_EQ(Orvexctl({"reports", file.string()}).exitCode, kExitOk);
}

// A profile whose button 5 is Ctrl+Shift and the key of usage 4, and whose button 6 is a
// macro of a key and a mouse button.
void WriteShortcutAndMacroButtons(const std::filesystem::path& file) {
    EditProfileFile(file, [](ProfileRecord& profile) {
        // buttons is indexed from zero, so buttons[4] is button 5 and buttons[5] is button 6.
        ButtonSlot& shortcut = profile.buttons[4];
        shortcut.assignment = kKindShortcut;
        shortcut.shortcutModifiers = kModifierCtrl | kModifierShift;
        shortcut.shortcutKey = 4;
        ButtonSlot& macro = profile.buttons[5];
        macro.assignment = kKindMacro;
        WriteTextField(macro.macroName, u"Dash");
        macro.macroLoopCount = 1;
        macro.macroEventCount = 3;
        // Each event is {code, action, delay in ms}. The tests below expect code 4 to show as A
        // and code 241 as Left Button.
        macro.macroEvents[0] = {4, kActionPressed, 20};
        macro.macroEvents[1] = {4, kActionReleased, 1500};
        macro.macroEvents[2] = {241, kActionPressed, 10};
    });
}

TEST_F(OrvexctlTest, ShowNamesTheKeysOfShortcutsAndMacros) {
    const auto file = NewProfileFile();
    WriteShortcutAndMacroButtons(file);
    const CommandResult run = Orvexctl({"show", file.string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    // The shortcut line anchors the search. The macro's header follows it, and then one indented
    // line per event.
    const auto at = std::find(lines.begin(), lines.end(), "   5  Ctrl+Shift+A");
    ASSERT_NE(at, lines.end()) << run.out;
    // Ensures that at[1] through at[4] exist before they are read.
    ASSERT_GE(lines.end() - at, 6);
    EXPECT_NE(at[1].find("Dash (repeat mode 0, loop count 1, 3 events)"), std::string::npos) << at[1];
    EXPECT_EQ(at[2], "        A down 20 ms");
    EXPECT_EQ(at[3], "        A up 1500 ms");
    EXPECT_EQ(at[4], "        Left Button down 10 ms");
}

TEST_F(OrvexctlTest, ShowNamesKeysInTheActiveLayout) {
    const auto file = NewProfileFile();
    WriteShortcutAndMacroButtons(file);
    // The same key usage 4 is named Q under the "fr" layout and A under "us".
    const auto lines = Lines(Orvexctl({"show", file.string()}, "fr").out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   5  Ctrl+Shift+Q"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "        Q down 20 ms"), lines.end());
}

// The program itself: key names trace "m_key = ...", which must stay off the results.
TEST_F(OrvexctlTest, TracesGoToStandardErrorOnlyWhenAskedFor) {
    const auto file = NewProfileFile();
    WriteShortcutAndMacroButtons(file);
    const std::string program = std::string(ORVEX_OUTPUT_DIR) + "/orvexctl";
    // Runs the built program through the shell, with both streams sent to files. The paths are
    // single-quoted so that spaces in them stay within one word.
    const auto run = [&](const std::string& environment) {
        const std::string command = environment + " '" + program + "' show '" + file.string() + "' >'" +
                                    (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
        // std::system gives 0 only when the shell, and so the program, exited with 0.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return std::pair(ReadAll(dir_ / "out"), ReadAll(dir_ / "err"));
    };
    // env -u removes ORVEX_TRACE even if the test runner has it set, so this run stays untraced.
    const auto [quietOut, quietErr] = run("env -u ORVEX_TRACE");
    EXPECT_NE(quietOut.find("Ctrl+Shift+"), std::string::npos) << quietOut;
    EXPECT_EQ(quietOut.find("m_key"), std::string::npos);
    EXPECT_EQ(quietErr.find("m_key"), std::string::npos);
    const auto [tracedOut, tracedErr] = run("env ORVEX_TRACE=1");
    // Turning tracing on must leave standard output byte for byte the same.
    EXPECT_EQ(tracedOut, quietOut);
    EXPECT_NE(tracedErr.find("m_key = "), std::string::npos) << tracedErr;
}

// The store commands, on a data folder of the test's own.
class OrvexctlStoreTest : public OrvexctlTest {
protected:
    CommandResult Store(std::vector<std::string> arguments) {
        // Taking arguments by value lets the option be put first without changing the caller's
        // vector.
        arguments.insert(arguments.begin(), {"--data-dir", data_.string()});
        return Orvexctl(arguments);
    }

    // Writes the image bytes under dir_ and returns the path.
    std::filesystem::path WriteImage(const std::string& name, std::span<const std::byte> image) {
        const auto file = dir_ / name;
        WriteAll(file, std::string(reinterpret_cast<const char*>(image.data()), image.size()));
        return file;
    }

    // Apart from its name and an event count of 2, the macro keeps MacroRecord's default contents.
    // The 2 is what the macros listing prints after the tab.
    std::filesystem::path MacroFile(const std::string& file, std::u16string_view name) {
        MacroRecord macro;
        WriteTextField(macro.name, name);
        macro.eventCount = 2;
        return WriteImage(file, ImageOf(macro));
    }

    // Base-class members are constructed first, so dir_ already exists when this path is built.
    // The folder itself is created by the first store command.
    std::filesystem::path data_ = dir_ / "Data";
};

TEST_F(OrvexctlStoreTest, ListStartsAMissingStoreLikeTheProgram) {
    // The first list creates the store with one profile and warns that there was none; the second
    // finds it and says nothing.
    const CommandResult first = Store({"list"});
    EXPECT_EQ(first.exitCode, kExitOk);
    EXPECT_EQ(first.out, "* Profile1\n");
    EXPECT_NE(first.err.find("no profile store yet"), std::string::npos) << first.err;
    const CommandResult second = Store({"list"});
    EXPECT_EQ(second.out, "* Profile1\n");
    EXPECT_EQ(second.err, "");
}

TEST_F(OrvexctlStoreTest, ImportedProfilesJoinInOrderAndTheLastImportIsCurrent) {
    // Each import prints the name it was stored under, and the latest one becomes current, marked
    // "*".
    for (const std::string name : {"Work", "Game"}) {
        const CommandResult run = Store({"import-profile", NewProfileFile(name).string()});
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_EQ(run.out, name + "\n");
    }
    EXPECT_EQ(Store({"list"}).out, "  Profile1\n  Work\n* Game\n");
}

TEST_F(OrvexctlStoreTest, ExportedProfileComesBackUnderAFreeName) {
    const auto file = dir_ / "copy.pro";
    // "PROFILE1" finds Profile1, so names are matched without regard to case.
    const CommandResult exported = Store({"export-profile", "PROFILE1", file.string()});
    ASSERT_EQ(exported.exitCode, kExitOk) << exported.err;
    EXPECT_EQ(ReadAll(file).size(), sizeof(ProfileRecord));
    // Importing a name already taken stores it with "_1" added.
    EXPECT_EQ(Store({"import-profile", file.string()}).out, "Profile1_1\n");
    EXPECT_EQ(Store({"list"}).out, "  Profile1\n* Profile1_1\n");
}

TEST_F(OrvexctlStoreTest, ImportedProfileAddsItsMacrosToTheLibrary) {
    // A full default profile whose button 4 plays a macro named Dash with three events.
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    WriteTextField(profile->name, u"Dashing");
    profile->buttons[3].assignment = kKindMacro;
    WriteTextField(profile->buttons[3].macroName, u"Dash");
    profile->buttons[3].macroEventCount = 3;
    const auto file = WriteImage("dashing.pro", ImageOf(*profile));

    Store({"import-profile", file.string()});
    Store({"import-profile", file.string()});
    // The first import adds Dash to the macro library; the second links to it instead of adding a
    // copy.
    EXPECT_EQ(Store({"macros"}).out, "Dash\t3\n") << "the second import links to the macro the first added";
    EXPECT_EQ(Store({"list"}).out, "  Profile1\n  Dashing\n* Dashing_1\n");
}

// The bytes of a profile file with the factory settings, edited by edit.
std::string EditedProfileBytes(const std::function<void(ProfileRecord&)>& edit) {
    // test::DefaultProfile gives the factory settings; ProfileFileBytes turns the edited record
    // back into file bytes.
    const auto profile = test::DefaultProfile();
    edit(*profile);
    return test::ProfileFileBytes(*profile);
}

// One refused file: the command, the file name under dir_, its bytes, and the text the refusal
// must contain.
struct RefusedImportCase {
    const char* command;
    const char* file;
    std::string content;
    const char* reason;
};

// Only a file of exactly one sound record is imported; any other is refused with the file and
// the reason, and neither store changes.
TEST_F(OrvexctlStoreTest, ImportsRefuseFilesThatAreNotWholeAndSound) {
    // Creates the store first, so there is a file to compare after the refusals.
    Store({"list"});
    const std::string storeBefore = ReadAll(data_ / "ms_1" / "pro.data");
    // The cases cover a wrong size, random bytes of the right size, a profile with no left click,
    // an out-of-range polling rate and a macro file of the wrong size.
    const RefusedImportCase cases[] = {
        {"import-profile", "random.pro", test::RandomBytes(100),
         ": holds 100 bytes, but a profile file holds exactly 32992"},
        {"import-profile", "random-record.pro", test::RandomBytes(sizeof(ProfileRecord)),
         ": damaged, or not a profile file"},
        {"import-profile", "no-click.pro", EditedProfileBytes(test::TurnEveryButtonOff),
         ": no button of the profile does a left click"},
        {"import-profile", "polling.pro", EditedProfileBytes([](ProfileRecord& p) { p.pollingRate = 9; }),
         "values out of range: polling rate = 9"},
        {"import-macro", "short.macro", test::RandomBytes(10), ": holds 10 bytes, but a macro file holds exactly 240"},
    };
    for (const RefusedImportCase& c : cases) {
        const auto file = dir_ / c.file;
        WriteAll(file, c.content);
        const CommandResult run = Store({c.command, file.string()});
        EXPECT_EQ(run.exitCode, kExitError) << c.file;
        EXPECT_THAT(run.err, HasSubstr("orvexctl: refused " + file.string())) << c.file;
        EXPECT_THAT(run.err, HasSubstr(c.reason)) << c.file;
        EXPECT_EQ(run.out, "") << c.file;
    }
    // After all five refusals the profile store is byte for byte the same, and no macro library
    // has been created.
    EXPECT_EQ(ReadAll(data_ / "ms_1" / "pro.data"), storeBefore);
    EXPECT_FALSE(std::filesystem::exists(data_ / "ms_1" / "macro.data"));
}

// A stored profile in which no button does a left click keeps its place with button 1's left
// click given back, and the user is told.
TEST_F(OrvexctlStoreTest, AStoredProfileWithoutALeftClickIsMendedAndReported) {
    Store({"list"});
    const auto store = data_ / "ms_1" / "pro.data";
    std::string image = ReadAll(store);
    // Offset 2464 + 1 inside the first profile, which starts at 164964 in the store, is the same
    // slot byte that is read back from the exported file.
    image[164964 + 2464 + 1] = static_cast<char>(kKindButtonOff);  // button 1 of the first profile
    WriteAll(store, image);

    const auto exported = dir_ / "mended.pro";
    const CommandResult run = Store({"export-profile", "Profile1", exported.string()});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(run.err, HasSubstr("the left click given back to button 1 where no button had one): 1"));
    // The unmended store is kept beside it, with ".bad" added to its name.
    EXPECT_THAT(run.err, HasSubstr("the original is kept as " + store.string() + ".bad"));
    EXPECT_EQ(ReadAll(exported)[2464 + 1], static_cast<char>(kKindLeftClick));
}

// A run killed half-way through its saves may leave a profile playing a macro the library
// lacks, and temporaries of the stores: the next import resets that button, keeps that and says
// so, and removes the temporaries (it holds the data folder's lock, so they are nobody's at work).
TEST_F(OrvexctlStoreTest, WhatAKilledRunLeftIsMendedByTheNextImport) {
    Store({"list"});
    const auto folder = data_ / "ms_1";
    const auto store = folder / "pro.data";
    std::string image = ReadAll(store);
    // The profile that fills the end of the store; after the first list it is the only one,
    // Profile1.
    const std::size_t profileOffset = image.size() - sizeof(ProfileRecord);
    auto profile = std::make_unique<ProfileRecord>();
    ReadImage(*profile, std::as_bytes(std::span(image)).subspan(profileOffset));
    profile->buttons[3].assignment = kKindMacro;
    WriteTextField(profile->buttons[3].macroName, u"Dash");
    const auto edited = ImageOf(*profile);
    image.replace(profileOffset, edited.size(), reinterpret_cast<const char*>(edited.data()), edited.size());
    WriteAll(store, image);
    // The first two names follow the pattern of store temporaries and are removed; notes.txt does
    // not, so it stays.
    for (const char* name : {".pro.data.Ab12Cd", ".macro.data.zZ09yY", "notes.txt"}) {
        WriteAll(folder / name, "left");
    }

    const CommandResult run = Store({"import-profile", NewProfileFile("Work").string()});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(run.err, HasSubstr("1 macro buttons of " + store.string() + " played macros missing from"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    // Only notes.txt and pro.data remain. No macro.data appears, because the imported Work profile
    // adds no macro.
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("notes.txt", "pro.data"));
    const auto exported = dir_ / "mended.pro";
    ASSERT_EQ(Store({"export-profile", "Profile1", exported.string()}).exitCode, kExitOk);
    EditProfileFile(exported, [](ProfileRecord& mended) {
        // Button 4, index 3, is back to its default assignment, since the macro it played was not
        // in the library.
        EXPECT_EQ(mended.buttons[3].assignment, DefaultAssignment(3));
    });
}

TEST_F(OrvexctlStoreTest, MacrosImportUnderFreeNamesAndExportByNameIgnoringCase) {
    const auto file = MacroFile("fast.macro", u"Fast");
    // The same macro imported twice is stored as Fast and then Fast_1.
    EXPECT_EQ(Store({"import-macro", file.string()}).out, "Fast\n");
    EXPECT_EQ(Store({"import-macro", file.string()}).out, "Fast_1\n");
    EXPECT_EQ(Store({"macros"}).out, "Fast\t2\nFast_1\t2\n");

    const auto exported = dir_ / "out.macro";
    ASSERT_EQ(Store({"export-macro", "FAST_1", exported.string()}).exitCode, kExitOk);
    const std::string image = ReadAll(exported);
    ASSERT_EQ(image.size(), sizeof(MacroRecord));
    // "_\0" and "1\0" are split into two literals so that \0 followed by 1 is not read as the
    // octal escape \01. Six UTF-16 characters plus a terminator make 14 bytes.
    EXPECT_EQ(image.substr(0, 14), std::string("F\0a\0s\0t\0_\0" "1\0\0\0", 14));
}

TEST_F(OrvexctlStoreTest, ImportsWaitForTheRunningProgramToQuit) {
    Store({"list"});
    const std::string storeBefore = ReadAll(data_ / "ms_1" / "pro.data");
    const auto profile = NewProfileFile("Work");
    const auto macro = MacroFile("fast.macro", u"Fast");
    {
        // What the running program holds on its data folder for its whole life.
        const platform::DataFolderLock program =
            platform::DataFolderLock::TryAcquire(data_, platform::DataFolderLock::kProgramHolder);
        // While this holder lock lives, the imports must fail with kExitFailure rather than
        // kExitError, and neither store may change.
        ASSERT_TRUE(program.IsHeld());
        for (const auto& arguments : {std::vector<std::string>{"import-profile", profile.string()},
                                      std::vector<std::string>{"import-macro", macro.string()}}) {
            const CommandResult run = Store(arguments);
            EXPECT_EQ(run.exitCode, kExitFailure);
            EXPECT_NE(run.err.find("Orvex is running"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
        EXPECT_EQ(ReadAll(data_ / "ms_1" / "pro.data"), storeBefore);
        EXPECT_FALSE(std::filesystem::exists(data_ / "ms_1" / "macro.data"));
        // The lock blocks changes only; list still reads the stores.
        EXPECT_EQ(Store({"list"}).exitCode, kExitOk) << "reading stays possible";
    }
    // Once the block has ended and the lock is released, the same imports succeed.
    EXPECT_EQ(Store({"import-profile", profile.string()}).out, "Work\n");
    EXPECT_EQ(Store({"import-macro", macro.string()}).out, "Fast\n");
}

TEST_F(OrvexctlStoreTest, ConcurrentImportsIntoAMissingFolderStoreEveryImportTheyReport) {
    const auto profile = NewProfileFile("Work");
    constexpr int kImporters = 4;
    constexpr int kImportsEach = 5;
    // Each round removes the data folder, so the importers also race to create the folder and the
    // stores.
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove_all(data_);
        std::atomic<int> reported = 0;
        std::atomic<bool> go = false;
        std::vector<std::thread> importers;
        for (int i = 0; i < kImporters; ++i) {
            importers.emplace_back([&] {
                // Spins until every thread has been started, so that the imports begin together.
                while (!go) {
                    std::this_thread::yield();
                }
                for (int n = 0; n < kImportsEach; ++n) {
                    // Counts only the runs that reported success; a run turned away by another
                    // importer's lock does not count.
                    reported += Store({"import-profile", profile.string()}).exitCode == kExitOk ? 1 : 0;
                }
            });
        }
        go = true;
        for (std::thread& importer : importers) {
            importer.join();
        }
        const auto stored = Lines(Store({"list"}).out);
        ASSERT_FALSE(stored.empty());
        // One line per profile: the default profile plus exactly one for each import reported
        // stored, so none was lost or doubled.
        EXPECT_EQ(static_cast<int>(stored.size()) - 1, reported.load()) << "the default profile plus each import";
    }
}

TEST_F(OrvexctlStoreTest, ARefusedImportSaysWhichProgramHoldsTheStores) {
    std::filesystem::create_directories(data_);
    // A lock held as kToolHolder gives a different message from one held by the running program.
    const platform::DataFolderLock other =
        platform::DataFolderLock::TryAcquire(data_, platform::DataFolderLock::kToolHolder);
    ASSERT_TRUE(other.IsHeld());
    const CommandResult run = Store({"import-macro", MacroFile("fast.macro", u"Fast").string()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_THAT(run.err, HasSubstr("another orvexctl command is changing the stores"));
    EXPECT_EQ(run.err.find("Orvex is running"), std::string::npos);
}

TEST_F(OrvexctlStoreTest, OnlyRegularFilesAreRead) {
    const auto pipe = dir_ / "pipe.pro";
    // A FIFO and /dev/zero stand for files whose reading could block or never end; each is refused
    // before any read.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& arguments : {std::vector<std::string>{"show", pipe.string()},
                                  std::vector<std::string>{"reports", "/dev/zero"},
                                  std::vector<std::string>{"import-profile", pipe.string()},
                                  std::vector<std::string>{"import-macro", "/dev/zero"}}) {
        const CommandResult run = Store(arguments);
        EXPECT_EQ(run.exitCode, kExitError) << arguments[0];
        EXPECT_THAT(run.err, HasSubstr("not a regular file"));
        EXPECT_EQ(run.out, "");
    }
    // The refusals did not disturb the store.
    EXPECT_EQ(Store({"list"}).out, "* Profile1\n");
}

TEST_F(OrvexctlStoreTest, AnImportThatCannotBeStoredChangesNeitherFile) {
    Store({"list"});
    const auto store = data_ / "ms_1" / "pro.data";
    const std::string storeBefore = ReadAll(store);
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    profile->buttons[3].assignment = kKindMacro;
    WriteTextField(profile->buttons[3].macroName, u"Dash");
    const auto file = WriteImage("dashing.pro", ImageOf(*profile));
    {
        // The limit lets the macro library be written but not the store, which grows with the
        // import. The import must then write neither file.
        const test::FileSizeLimit fullDisk(storeBefore.size());  // the library fits, the larger store does not
        const CommandResult run = Store({"import-profile", file.string()});
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_THAT(run.err, HasSubstr("cannot write"));
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(ReadAll(store), storeBefore);
    EXPECT_FALSE(std::filesystem::exists(data_ / "ms_1" / "macro.data"));
}

TEST_F(OrvexctlStoreTest, AStoreThatCannotBeCreatedIsAFailure) {
    // With a 1000-byte limit the first store cannot be written. The error names pro.data and does
    // not claim the store was created.
    const test::FileSizeLimit fullDisk(1000);
    const CommandResult run = Store({"list"});
    EXPECT_EQ(run.exitCode, kExitError);
    EXPECT_EQ(run.err.find("created"), std::string::npos) << run.err;
    EXPECT_THAT(run.err, HasSubstr("pro.data"));
    EXPECT_EQ(run.out, "");
}

TEST_F(OrvexctlStoreTest, StoresThatCannotBeReadAreReportedAndLeftWhereTheyAre) {
    for (const auto& [command, name] : {std::pair{"list", "pro.data"}, std::pair{"macros", "macro.data"}}) {
        const auto store = data_ / "ms_1" / name;
        // A directory sits where the store file belongs. Each command must fail with the message,
        // leave the directory in place and make no ".bad" copy.
        std::filesystem::create_directories(store);  // a folder where the file should be
        const CommandResult run = Store({command});
        EXPECT_EQ(run.exitCode, kExitError) << command;
        EXPECT_THAT(run.err, HasSubstr("not a regular file; it is left as it is"));
        EXPECT_TRUE(std::filesystem::is_directory(store));
        EXPECT_FALSE(std::filesystem::exists(store.string() + ".bad"));
    }
}

TEST_F(OrvexctlStoreTest, ImpossibleEventCountsAreCutAndReported) {
    std::filesystem::create_directories(data_ / "ms_1");
    MacroRecord macro;
    WriteTextField(macro.name, u"Big");
    // An event count far above what the record can hold.
    macro.eventCount = 2147483647;
    const auto image = ImageOf(macro);
    WriteAll(data_ / "ms_1" / "macro.data", std::string(reinterpret_cast<const char*>(image.data()), image.size()));
    const CommandResult run = Store({"macros"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // The listing shows the count after it was cut, 46, and standard error reports the damage.
    EXPECT_EQ(run.out, "Big\t46\n");
    EXPECT_THAT(run.err, HasSubstr("is damaged"));
    EXPECT_THAT(run.err, HasSubstr("event count exceeded their events and was cut: 1"));
}

TEST_F(OrvexctlStoreTest, ADamagedStoreIsReportedWithWhatWasKept) {
    Store({"list"});
    const auto store = data_ / "ms_1" / "pro.data";
    // Appends 100 stray bytes. list keeps the one whole profile and reports the 100 bytes dropped
    // and the ".bad" copy.
    WriteAll(store, ReadAll(store) + std::string(100, 'x'));

    const CommandResult run = Store({"list"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.out, "* Profile1\n");
    EXPECT_NE(run.err.find("is damaged (profiles kept: 1, bytes dropped: 100)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the original is kept as " + store.string() + ".bad"), std::string::npos) << run.err;
}

TEST_F(OrvexctlStoreTest, Errors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"export-profile", "Nobody", (dir_ / "x.pro").string()}, "no profile named 'Nobody'"},
        {{"export-macro", "Nothing", (dir_ / "x.macro").string()}, "no macro named 'Nothing'"},
        {{"import-profile", (dir_ / "missing.pro").string()}, "cannot read"},
        {{"import-macro", (dir_ / "missing.macro").string()}, "cannot read"},
        {{"export-profile", "Profile1", (dir_ / "no-such-folder" / "x.pro").string()}, "cannot write"},
    };
    for (const auto& c : cases) {
        const CommandResult run = Store(c.arguments);
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // --data-dir as the last argument, with no folder after it.
    const CommandResult noFolder = Orvexctl({"--data-dir"});
    EXPECT_EQ(noFolder.exitCode, kExitError);
    EXPECT_NE(noFolder.err.find("--data-dir needs a folder"), std::string::npos);
}

// Names come from files and other programs: whatever they hold, every name orvexctl prints
// stays on its line and can neither command the terminal nor reorder the text around it.
struct HostileName {
    // label names the test instance, name is what goes into the record, and printed is the UTF-8
    // text orvexctl must show for it.
    const char* label;
    std::u16string name;
    std::string printed;
};

const HostileName kHostileNames[] = {
    {"ClearsTheScreen", u"\x1B[2J\x1B[HGame", "\\x1B[2J\\x1B[HGame"},
    {"SetsTheTerminalTitle", u"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
    {"SplitsItsLine", u"Work\r\n* Game", "Work\\x0D\\x0A* Game"},
    {"HidesBehindDeleteAndC1", u"a\x7F\x9B" u"31mb\x85", "a\\x7F\\x9B31mb\\x85"},
    {"OverridesItsDirection", u"\u202Egpj.exe", "\\u202Egpj.exe"},
    {"IsolatesAndMarks", u"\u2067\u05D0\u2069\u200F\u061C", "\\u2067\u05D0\\u2069\\u200F\\u061C"},
    {"LooksLikeAnEscape", u"C:\\x1B", "C:\\\\x1B"},
    {"IsPlainText", u"游戏 ✓ 😀 Ω", "游戏 ✓ 😀 Ω"},
};

// Lets gtest name a failing row by its label instead of printing its raw bytes.
void PrintTo(const HostileName& hostile, std::ostream* out) { *out << hostile.label; }

// Gets Store and MacroFile from OrvexctlStoreTest and GetParam from WithParamInterface.
class OrvexctlHostileNameTest : public OrvexctlStoreTest, public ::testing::WithParamInterface<HostileName> {
protected:
    // A profile of that name whose button 4 plays a macro of that name with three events.
    std::filesystem::path ProfileFile(std::u16string_view name) {
        auto profile = std::make_unique<ProfileRecord>();
        ApplyDefaults(*profile);
        WriteTextField(profile->name, name);
        profile->buttons[3].assignment = kKindMacro;
        WriteTextField(profile->buttons[3].macroName, name);
        profile->buttons[3].macroEventCount = 3;
        // Every call writes to the same named.pro under dir_.
        return WriteImage("named.pro", ImageOf(*profile));
    }
};

TEST_P(OrvexctlHostileNameTest, PrintsEscaped) {
    const HostileName& hostile = GetParam();
    const std::string& printed = hostile.printed;
    const auto profile = ProfileFile(hostile.name);

    // The profile import also adds its macro under the same name with three events, so the macro
    // file imported next is stored with "_1" added and lists two events.
    EXPECT_EQ(Store({"import-profile", profile.string()}).out, printed + "\n");
    EXPECT_EQ(Store({"list"}).out, "  Profile1\n* " + printed + "\n");
    EXPECT_EQ(Store({"import-macro", MacroFile("named.macro", hostile.name).string()}).out, printed + "_1\n");
    EXPECT_EQ(Store({"macros"}).out, printed + "\t3\n" + printed + "_1\t2\n");

    const auto lines = Lines(Orvexctl({"show", profile.string()}).out);
    EXPECT_THAT(lines, Contains("Name: " + printed));
    EXPECT_THAT(lines, Contains("   4  Macro: " + printed + " (repeat mode 0, loop count 1, 3 events)"));

    // The raw name plus "?" names no profile, so the error message echoes the name and must escape
    // it as well.
    const CommandResult missing = Store({"export-profile", ToUtf8(hostile.name) + "?", (dir_ / "x.pro").string()});
    EXPECT_EQ(missing.err, "orvexctl: no profile named '" + printed + "?'\n");
}

// The label becomes the instance name; it has to be a valid test name, which the raw names are
// not.
INSTANTIATE_TEST_SUITE_P(Names, OrvexctlHostileNameTest, ::testing::ValuesIn(kHostileNames),
                         [](const ::testing::TestParamInfo<HostileName>& row) { return std::string(row.param.label); });

// The holder's name comes from the lock file, which any program of the user can write.
TEST_F(OrvexctlStoreTest, AHostileLockHolderPrintsEscaped) {
    std::filesystem::create_directories(data_);
    const platform::DataFolderLock other =
        platform::DataFolderLock::TryAcquire(data_, "\x1B]0;owned\x07\xE2\x80\xAE" "evil");
    ASSERT_TRUE(other.IsHeld());
    const CommandResult run = Store({"import-macro", MacroFile("fast.macro", u"Fast").string()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_THAT(run.err, HasSubstr("another program (\\x1B]0;owned\\x07\\u202Eevil) holds the lock"));
}

// apply and status against the virtual mouse: the driver libraries of the program folder, with
// the fake hidapi first on the library path (set by ctest for this program).

TEST(OrvexctlMouseTest, ApplySendsEveryReportOverTheCable) {
    // A simulated mouse on the cable only; the apply must list six reports, including button 5's
    // macro, and the mouse must end up matching the profile.
    const test::SimulatedMouse mouse("wired");
    const auto profile = sim::test::CustomProfile();
    const CommandResult run = Orvexctl({"apply", mouse.WriteProfile(*profile, "custom.pro").string()});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(Lines(run.out), ElementsAre("report 0C, 10 bytes: sent over wired", "report 04, 56 bytes: sent over wired",
                                            "report 05, 15 bytes: sent over wired", "report 06, 9 bytes: sent over wired",
                                            "report 08, 59 bytes: sent over wired",
                                            "report 09 (button 5), 131 bytes: sent over wired"));
    EXPECT_EQ(mouse.Compare(*profile), "ok");
}

// The Bluetooth mouse is listed by the HID enumeration and reached through a BlueZ of the test's
// own on a private system bus.
TEST(OrvexctlMouseTest, ApplyOverBluetoothWritesEveryReportButThePollingRate) {
    const test::PrivateSystemBus bus;
    // MockBluez uses the bus's address, so bus is declared first and is destroyed after it.
    sim::MockBluez bluez(bus.Address());
    const test::SimulatedMouse mouse("ble");
    const auto profile = sim::test::CustomProfile();
    const CommandResult run = Orvexctl({"apply", mouse.WriteProfile(*profile, "custom.pro").string()});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_THAT(Lines(run.out),
                ElementsAre("report 0C, 10 bytes: sent over bluetooth", "report 04, 56 bytes: sent over bluetooth",
                            "report 05, 15 bytes: sent over bluetooth", "report 06, 9 bytes: not carried over bluetooth",
                            "report 08, 59 bytes: sent over bluetooth",
                            "report 09 (button 5), 131 bytes: sent over bluetooth"));
    std::vector<std::string> differences;
    bluez.WithMouse([&](sim::VirtualMouse& held) { differences = held.DifferencesFrom(*profile); });
    // The only difference the mouse reports mentions polling.
    EXPECT_THAT(differences, ElementsAre(HasSubstr("polling"))) << "everything else reached the mouse";
}

// The mouse leaves the receiver's range as the apply starts, so it acknowledges nothing. On the
// virtual clock the ten tries of a report take no time; on the way the receiver's watchdog
// gives the channel up, and the reports after that are not sent at all.
TEST(OrvexctlMouseTest, ApplyToAMouseThatWentSilentListsTheReportsNotConfirmedAndFails) {
    const test::SimulatedMouse mouse("receiver", "100");
    // Set before the command runs, so the mouse goes silent from the next report on.
    const test::ScopedEnvironmentVariable silence("ORVEX_SIM_SILENT", "next");
    const std::string file = mouse.WriteProfile(*sim::test::CustomProfile(), "custom.pro").string();
    // Passed to the command, so the retries and the watchdog run on virtual time and the test does
    // not wait.
    platform::fake::VirtualClock clock;

    const CommandResult run = Orvexctl({"apply", file}, "us", nullptr, &clock);

    EXPECT_EQ(run.exitCode, kExitFailure);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 6U) << run.out;
    EXPECT_EQ(lines[0], "report 0C, 10 bytes: not confirmed over receiver");
    EXPECT_EQ(lines[1], "report 04, 56 bytes: not confirmed over receiver");
    for (const std::string& line : lines) {
        // The reports sent before the watchdog gave the channel up end "not confirmed over
        // receiver"; the ones after it end "not sent over none".
        EXPECT_THAT(line, AnyOf(EndsWith(": not confirmed over receiver"), EndsWith(": not sent over none")));
    }
    EXPECT_EQ(run.err, "orvexctl: the mouse did not confirm report 0C, report 04, report 05, report 06, report 08, "
                       "report 09 (button 5)\n");
    // The mouse's log shows that the first report did go out; it was only never acknowledged.
    EXPECT_THAT(mouse.LogLines(), ::testing::Contains("0C 0A 01 FE 01 FE 00 00 00 00")) << "the reports went out";
}

// Nothing reaches the mouse from a file an import would refuse: above all not a profile that
// would leave it without a left click.
TEST(OrvexctlMouseTest, ApplyRefusesFilesThatAreNotWholeAndSound) {
    const test::SimulatedMouse mouse("wired");
    const test::TempDir dir;
    const std::pair<std::string, const char*> files[] = {
        {EditedProfileBytes(test::TurnEveryButtonOff), ": no button of the profile does a left click"},
        {test::RandomBytes(sizeof(ProfileRecord)), ": damaged, or not a profile file"},
        {test::RandomBytes(100), ": holds 100 bytes"},
    };
    for (const auto& [content, reason] : files) {
        const auto file = dir / "refused.pro";
        WriteAll(file, content);
        // --wait 0 keeps the command from waiting for a mouse, so each file is refused right away.
        const CommandResult run = Orvexctl({"apply", "--wait", "0", file.string()});
        EXPECT_EQ(run.exitCode, kExitError) << reason;
        EXPECT_THAT(run.err, HasSubstr("orvexctl: refused " + file.string() + reason));
        EXPECT_EQ(run.out, "");
    }
    // None of the refused files sent anything to the mouse.
    EXPECT_THAT(mouse.LogLines(), ::testing::IsEmpty());
}

TEST(OrvexctlMouseTest, ApplyWithoutAMouseFails) {
    // An empty channel list plugs in nothing, so no cable, receiver or Bluetooth mouse can be
    // found.
    const test::SimulatedMouse mouse("");
    const CommandResult run =
        Orvexctl({"apply", "--wait", "0", mouse.WriteProfile(*sim::test::DefaultProfile(), "default.pro").string()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_THAT(run.err, HasSubstr("no mouse on the cable, behind the receiver or over Bluetooth"));
    EXPECT_THAT(run.err, HasSubstr("\norvexctl: No mouse found. Connect the mouse"));
    EXPECT_EQ(run.out, "");
}

// None runs no BlueZ; Away has a paired mouse with Bluetooth powered but the mouse not connected;
// BluetoothOff has the adapter unpowered.
enum class PairedMouse { None, Away, BluetoothOff };

struct AbsenceCase {
    const char* name;
    // The channel lists are plain text, and an empty one plugs in nothing.
    const char* plugged;  // the channels of the virtual mouse's HID devices
    const char* denied;   // those of them this user may not open
    PairedMouse paired;
    const char* reason;
};

class OrvexctlAbsenceTest : public ::testing::TestWithParam<AbsenceCase> {};

// What status says right after the connection, for each way the mouse can be missing. A paired
// Bluetooth mouse is one that a BlueZ of the test's own knows, on a private system bus.
TEST_P(OrvexctlAbsenceTest, StatusSaysWhyNoMouseCanBeReached) {
    const AbsenceCase& row = GetParam();
    // Declared before the mouse, so the denial is in place before the simulated devices appear.
    const test::ScopedEnvironmentVariable denied("ORVEX_SIM_DENIED", row.denied);
    const test::SimulatedMouse mouse(row.plugged);
    std::optional<test::PrivateSystemBus> bus;
    std::optional<sim::MockBluez> bluez;
    if (row.paired != PairedMouse::None) {
        // The bus is emplaced before bluez and, as optionals declared in that order, destroyed
        // after it.
        bus.emplace();
        bluez.emplace(bus->Address(), sim::MockDeviceOptions{.connected = false});
        bluez->SetPowered(row.paired != PairedMouse::BluetoothOff);
    }

    // With --seconds 0, status prints its first state and stops, which is exactly two lines.
    const CommandResult run = Orvexctl({"status", "--seconds", "0"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2U) << run.out;
    EXPECT_THAT(lines[0], ::testing::StartsWith("connection: "));
    EXPECT_THAT(lines[1], ::testing::StartsWith(std::string("no mouse reachable: ") + row.reason));
}

// Each row's name becomes the instance name.
INSTANTIATE_TEST_SUITE_P(
    Reasons, OrvexctlAbsenceTest,
    ::testing::Values(
        AbsenceCase{"NothingPluggedIn", "", "", PairedMouse::None, "No mouse found. Connect the mouse"},
        AbsenceCase{"ReceiverThatMayNotBeOpened", "receiver", "receiver", PairedMouse::None,
                    "The mouse's cable or receiver is plugged in, but Orvex may not open it"},
        AbsenceCase{"CableThatMayNotBeOpened", "wired", "wired", PairedMouse::None,
                    "The mouse's cable or receiver is plugged in, but Orvex may not open it"},
        AbsenceCase{"PairedMouseAway", "", "", PairedMouse::Away,
                    "The mouse is paired over Bluetooth but not connected."},
        AbsenceCase{"PairedMouseWithBluetoothOff", "", "", PairedMouse::BluetoothOff,
                    "The mouse is paired over Bluetooth, but Bluetooth is off"}),
    [](const ::testing::TestParamInfo<AbsenceCase>& row) { return std::string(row.param.name); });

TEST(OrvexctlMouseTest, StatusShowsTheConnectionAndTheMousesMessages) {
    // Starts on the receiver only, with the mouse offline.
    const test::SimulatedMouse mouse("receiver", "200");
    WatchedOutput output;
    std::ostream out(&output);
    // Waits on the watched output, so the controls are sent only after status has shown the mouse
    // online, however long the command took to start.
    std::thread buttons([&] {
        // The buttons are pressed once the command follows the mouse, however long it took to start.
        if (output.WaitFor("(mouse online)")) {
            mouse.Control("dpi-stage 3");
            mouse.Control("light-effect 4");
        }
    });
    // Ends once the last change is shown; the time limit is only a backstop.
    const CommandResult run =
        Orvexctl({"status", "--until", "receiver: lighting effect 4", "--seconds", "60"}, "us", &out);
    // Joined before the output is read, so the thread never outlives mouse or output.
    buttons.join();

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    const std::string text = output.Text();
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 6u) << text;
    // The order is fixed: the offline state and its reason, then the battery, then the online
    // state. The DPI and lighting lines come later, wherever they fall.
    EXPECT_EQ(lines[0], "connection: wired never attached, receiver attached (mouse offline), bluetooth absent, mouse asleep");
    EXPECT_THAT(lines[1], ::testing::StartsWith("no mouse reachable: The 2.4 GHz receiver is plugged in, but the mouse "
                                                "does not answer"));
    EXPECT_EQ(lines[2], "receiver: battery 80% (discharging)");
    EXPECT_EQ(lines[3], "connection: wired never attached, receiver attached (mouse online), bluetooth absent, mouse awake");
    EXPECT_THAT(text, HasSubstr("\nreceiver: DPI stage 3\n"));
    EXPECT_THAT(text, HasSubstr("\nreceiver: lighting effect 4\n"));
}

TEST(OrvexctlMouseTest, StatusUntilATextNeverShownFailsAtTheTimeLimit) {
    const test::SimulatedMouse mouse("");
    // With --seconds 0 and a text never shown, the command fails with a message naming the text;
    // the connection line is still printed.
    const CommandResult run = Orvexctl({"status", "--seconds", "0", "--until", "DPI stage"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.err, "orvexctl: no line showed \"DPI stage\" within 0 seconds\n");
    EXPECT_THAT(run.out, ::testing::StartsWith("connection: wired never attached"));
}

TEST(OrvexctlMouseTest, ArgumentAndFileErrors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"apply", "--wait", "0", "/nonexistent/profile.pro"}, "cannot read"},
        {{"apply", "--wait", "soon", "profile.pro"}, "--wait needs a number of seconds"},
        {{"apply", "--wait", "3"}, "apply needs one profile file"},
        {{"status", "--seconds", "-1"}, "--seconds needs a number of seconds"},
        {{"status", "now"}, "status takes no argument but --seconds N and --until TEXT"},
        {{"status", "--seconds", "1", "2"}, "status takes no argument"},
        {{"status", "--until"}, "status takes no argument"},
        {{"status", "--until", "", "--seconds", "1"}, "status takes no argument"},
        {{"status", "--seconds", "1", "--until", "a", "b"}, "usage: orvexctl status"},
    };
    for (const auto& c : cases) {
        const CommandResult run = Orvexctl(c.arguments);
        // Every case has at least two arguments, so arguments[1] always exists.
        EXPECT_EQ(run.exitCode, kExitError) << c.arguments[1];
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace orvex::cli
