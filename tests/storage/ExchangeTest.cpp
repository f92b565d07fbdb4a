/*
 * Checks the exchange of profiles and macros through files and the keeping of imports in the
 * stores on disk. Export writes a record's image to a file; import reads exactly one record back,
 * checks its size and values, and appends a copy under a name free of clashes, while each macro
 * button of an imported profile either links to an equal library macro or adds its macro to the
 * library. KeepImportedProfile and KeepImportedMacro also save the changed lists through
 * ProfileStore and MacroLibraryStore, whose write function a test can replace to fail or to kill
 * the process. Refusals, store limits and all-or-nothing saving are checked against the lists and
 * the files left behind.
 */
#include "storage/Exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "storage/StoreFile.h"
#include "storage/StoreTestSupport.h"
#include "support/Profiles.h"
#include "support/TempDir.h"

namespace orvex::storage {
namespace {

using ::testing::HasSubstr;
using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

// Makes one button entry play a macro of eventCount events: keys 4, 4, 5, 5 and so on, alternately
// pressed and released, with delays 0, 10, 20 and so on; for 4 events that is key 4 pressed after
// 0 and released after 10, then key 5 pressed after 20 and released after 30.
void AssignMacro(ProfileRecord& profile, std::size_t entry, std::u16string_view name, std::uint16_t eventCount,
                 std::int32_t loopCount) {
    ButtonSlot& slot = profile.buttons[entry];
    slot.assignment = kKindMacro;
    WriteTextField(slot.macroName, name);
    slot.macroEventCount = eventCount;
    slot.macroLoopCount = loopCount;
    slot.macroIndex = 7;  // a position in the exporting computer's library
    for (std::uint16_t i = 0; i < eventCount; ++i) {
        slot.macroEvents[i] = {static_cast<std::uint8_t>(4 + i / 2), i % 2 == 0 ? kActionPressed : kActionReleased,
                               static_cast<std::uint16_t>(10 * i)};
    }
}

// A macro holding one event and a name, with every other field as make_unique value-initializes
// it, so two such macros differ only by name.
std::unique_ptr<MacroRecord> NamedMacro(std::u16string_view name) {
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, name);
    macro->eventCount = 1;
    return macro;
}

// Each test gets a fresh temporary directory for its files and starts with empty profile and macro
// lists.
class ExchangeTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name) const { return dir_.path() / name; }

    orvex::test::TempDir dir_;
    ProfileList profiles_;
    MacroLibrary macros_;
};

TEST_F(ExchangeTest, ExportingAndImportingAProfileAddsACopyWithItsMacrosRelinked) {
    // Game sits at index 0, so its imported copy lands at index 1.
    ProfileRecord& game = profiles_.Append(test::NamedProfile(u"Game"));
    AssignMacro(game, 2, u"Fast", 4, 3);
    AssignMacro(game, 5, u"Slow", 46, 1);
    AssignMacro(game, 20, u"Never", 2, 1);  // entries past the mouse's buttons are not looked at
    // The library's "fast" clashes with "Fast" ignoring case but holds another macro of one event,
    // so the imported Fast cannot link to it and joins the library as Fast_1.
    macros_.Append(NamedMacro(u"fast"));

    std::string error;
    ASSERT_TRUE(ExportProfile(game, File("game.pro"), error)) << error;
    // The exported file is exactly the record's image, byte for byte.
    EXPECT_EQ(ReadBytes(File("game.pro")), Bytes(ImageOf(game).begin(), ImageOf(game).end()));
    const auto imported = ImportProfile(File("game.pro"), profiles_, macros_, error);
    ASSERT_TRUE(imported) << error;

    EXPECT_EQ(imported->index, 1u);
    // Two macros are added, Fast_1 and Slow; the macro at entry 20 is not looked at.
    EXPECT_EQ(imported->macrosAdded, 2u);
    EXPECT_FALSE(imported->countsCorrected);
    ASSERT_EQ(macros_.Size(), 3u);
    const MacroRecord& fast = macros_.At(1);
    EXPECT_EQ(NameOf(fast), u"Fast_1");
    EXPECT_EQ(fast.loopCount, 3);
    EXPECT_EQ(fast.eventCount, 4);
    // The added macro carries the button's events unchanged.
    EXPECT_EQ(std::memcmp(&fast.events, &game.buttons[2].macroEvents, sizeof(MacroEvents)), 0);
    EXPECT_EQ(NameOf(macros_.At(2)), u"Slow");
    EXPECT_EQ(macros_.At(2).eventCount, 46);

    // Byte-identical apart from the name and the re-linked macro fields.
    const ProfileRecord& copy = profiles_.At(1);
    // The expected copy starts from the original, so entry 20 keeps its macroIndex of 7; only the
    // fields the import rewrites are set, to the new names and library positions 1 and 2.
    auto expected = std::make_unique<ProfileRecord>(game);
    WriteTextField(expected->name, u"Game_1");
    WriteTextField(expected->buttons[2].macroName, u"Fast_1");
    expected->buttons[2].macroIndex = 1;
    expected->buttons[5].macroIndex = 2;
    EXPECT_EQ(NameOf(copy), u"Game_1");
    EXPECT_EQ(std::memcmp(expected.get(), &copy, sizeof(ProfileRecord)), 0);
}

// Importing the same profile file again adds no copies of its macros: each macro button links
// to the macro the first import added, and a button whose macro appears twice adds it once.
TEST_F(ExchangeTest, ReimportingAProfileLinksItsButtonsToTheMacrosTheFirstImportAdded) {
    // Entries 2 and 5 play the same macro under one name, so the first import adds it only once.
    auto game = test::NamedProfile(u"Game");
    AssignMacro(*game, 2, u"Combo", 4, 3);
    AssignMacro(*game, 5, u"Combo", 4, 3);
    AssignMacro(*game, 8, u"Dash", 2, 1);
    std::string error;
    ASSERT_TRUE(ExportProfile(*game, File("game.pro"), error)) << error;

    const auto first = ImportProfile(File("game.pro"), profiles_, macros_, error);
    const auto second = ImportProfile(File("game.pro"), profiles_, macros_, error);
    ASSERT_TRUE(first && second) << error;

    EXPECT_EQ(first->macrosAdded, 2U);
    // The second import finds both macros equal under their own names and adds nothing.
    EXPECT_EQ(second->macrosAdded, 0U);
    ASSERT_EQ(macros_.Size(), 2U);
    EXPECT_EQ(NameOf(macros_.At(0)), u"Combo");
    EXPECT_EQ(NameOf(macros_.At(1)), u"Dash");
    // Both imported profiles link entries 2 and 5 to library index 0 and entry 8 to index 1.
    for (const std::size_t index : {first->index, second->index}) {
        const ProfileRecord& imported = profiles_.At(index);
        EXPECT_EQ(ReadTextField(imported.buttons[2].macroName), u"Combo");
        EXPECT_EQ(imported.buttons[2].macroIndex, 0);
        EXPECT_EQ(imported.buttons[5].macroIndex, 0);
        EXPECT_EQ(ReadTextField(imported.buttons[8].macroName), u"Dash");
        EXPECT_EQ(imported.buttons[8].macroIndex, 1);
    }
}

// The library macro a button's macro would become: its name, loop count, event count and events.
std::unique_ptr<MacroRecord> LibraryCopy(const ButtonSlot& slot, std::u16string_view name) {
    // Copies just the fields that decide whether a button's macro equals a library macro, so each
    // case below can change one of them.
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, name);
    macro->loopCount = slot.macroLoopCount;
    macro->eventCount = slot.macroEventCount;
    macro->events = slot.macroEvents;
    return macro;
}

// One library macro of a case: its name and an edit applied to an exact copy of the button's
// macro.
struct StoredMacro {
    std::u16string name;
    std::function<void(MacroRecord&)> change;
};

// The library a case starts with and the macro name and library index button 3 must end up with;
// an index equal to the library's size means the macro was appended.
struct MacroLinkCase {
    const char* name;
    std::vector<StoredMacro> library;
    std::u16string linkedName;
    std::int32_t linkedIndex;
};

// A button of an imported profile links to a library macro only when its events, event count and
// loop count are the same and its name is the button's macro name or a free name made from it
// (the name itself first); otherwise its macro joins the library under a free name.
TEST_F(ExchangeTest, AnImportedMacroButtonLinksOnlyToTheSameMacroUnderItsNameOrAFreeNameOfIt) {
    const auto same = [](MacroRecord&) {};
    // "combo_2" counts as a free name of "Combo" ignoring case, "Combo_x" does not; changing
    // events[30], past the four counted events, still leaves the macro equal.
    const MacroLinkCase cases[] = {
        {"same macro, same name", {{u"Combo", same}}, u"Combo", 0},
        {"free name in another letter case", {{u"Other", same}, {u"combo_2", same}}, u"combo_2", 1},
        {"the name itself before a free name", {{u"Combo_1", same}, {u"Combo", same}}, u"Combo", 1},
        {"stale events past the count do not matter",
         {{u"Combo", [](MacroRecord& m) { m.events[30] = {9, kActionPressed, 9}; }}}, u"Combo", 0},
        {"other events", {{u"Combo", [](MacroRecord& m) { m.events[1].delay += 1; }}}, u"Combo_1", 1},
        {"other event count", {{u"Combo", [](MacroRecord& m) { m.eventCount = 3; }}}, u"Combo_1", 1},
        {"other loop count", {{u"Combo", [](MacroRecord& m) { m.loopCount = 1; }}}, u"Combo_1", 1},
        {"same macro under another name", {{u"Dash", same}}, u"Combo", 1},
        {"a name that is no free name of it", {{u"Combo_x", same}}, u"Combo", 1},
    };
    for (const MacroLinkCase& c : cases) {
        auto game = test::NamedProfile(u"Game");
        AssignMacro(*game, 3, u"Combo", 4, 3);
        MacroLibrary macros;
        for (const StoredMacro& stored : c.library) {
            // Each library macro starts as an exact copy of button 3's macro under the case's
            // name, then takes the case's edit.
            auto macro = LibraryCopy(game->buttons[3], stored.name);
            stored.change(*macro);
            macros.Append(std::move(macro));
        }
        ProfileList profiles;
        const ImportedProfile imported = AddImportedProfile(std::move(game), {}, profiles, macros);
        const ButtonSlot& slot = profiles.At(imported.index).buttons[3];
        EXPECT_EQ(ReadTextField(slot.macroName), c.linkedName) << c.name;
        EXPECT_EQ(slot.macroIndex, c.linkedIndex) << c.name;
        // An expected index equal to the library's old size means the macro was appended and
        // counted once; otherwise the button linked and nothing was added.
        const bool added = static_cast<std::size_t>(c.linkedIndex) == c.library.size();
        EXPECT_EQ(imported.macrosAdded, added ? 1U : 0U) << c.name;
        EXPECT_EQ(macros.Size(), c.library.size() + imported.macrosAdded) << c.name;
    }
}

// A library that can take no more macros still takes a profile whose macros it already holds.
TEST_F(ExchangeTest, AFullLibraryTakesAProfileWhoseMacrosItHolds) {
    auto game = test::NamedProfile(u"Game");
    AssignMacro(*game, 3, u"Combo", 4, 3);
    // kMaxStoredMacros - 1 filler macros plus the equal copy of Combo fill the library exactly.
    for (std::size_t count = 0; count + 1 < kMaxStoredMacros; ++count) {
        macros_.Append(NamedMacro(u"M"));
    }
    macros_.Append(LibraryCopy(game->buttons[3], u"Combo"));
    ProfileStore profileStore(dir_.path());
    MacroLibraryStore macroStore(dir_.path());
    std::string error;
    // Combo links to the stored copy, so the full library needs no room and the import is kept.
    const auto kept =
        KeepImportedProfile(std::move(game), {}, profiles_, macros_, {profileStore, macroStore, {}}, error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(kept->macrosAdded, 0U);
    EXPECT_EQ(macros_.Size(), kMaxStoredMacros);
}

TEST_F(ExchangeTest, ImportingAProfileWithoutMacrosAddsNoMacro) {
    std::string error;
    ASSERT_TRUE(ExportProfile(*test::NamedProfile(u"Plain"), File("plain.pro"), error)) << error;
    const auto imported = ImportProfile(File("plain.pro"), profiles_, macros_, error);
    ASSERT_TRUE(imported) << error;
    // With no clashing name the profile keeps its own.
    EXPECT_EQ(NameOf(profiles_.At(imported->index)), u"Plain");
    EXPECT_EQ(imported->macrosAdded, 0u);
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, ImportedMacrosGetFreeNamesIgnoringCase) {
    // Macro imports add a macro even when the library holds an equal one: each import of M takes
    // the next free suffix, M_1 to M_3, and FAST becomes FAST_1 because "fast" clashes ignoring
    // case.
    macros_.Append(NamedMacro(u"M"));
    macros_.Append(NamedMacro(u"fast"));
    std::string error;
    ASSERT_TRUE(ExportMacro(*NamedMacro(u"M"), File("m.macro"), error)) << error;
    ASSERT_TRUE(ExportMacro(*NamedMacro(u"FAST"), File("fast.macro"), error)) << error;

    std::vector<std::u16string> names;
    for (const char* file : {"m.macro", "m.macro", "m.macro", "fast.macro"}) {
        const auto imported = ImportMacro(File(file), macros_, error);
        ASSERT_TRUE(imported) << error;
            names.push_back(NameOf(macros_.At(imported->index)));
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"M_1", u"M_2", u"M_3", u"FAST_1"}));
}

TEST_F(ExchangeTest, UnterminatedNamesAreCut) {
    auto unterminated = test::NamedProfile(u"");
    // Every unit of both name fields is filled, leaving no terminator; the import keeps 99 units
    // of the profile name and 23 of the macro name.
    unterminated->name.fill(u'N');
    WriteBytes(File("long-name.pro"), ImageOf(*unterminated));
    MacroRecord macro;
    macro.name.fill(u'M');
    WriteBytes(File("long-name.macro"), ImageOf(macro));
    std::string error;

    const auto longName = ImportProfile(File("long-name.pro"), profiles_, macros_, error);
    ASSERT_TRUE(longName) << error;
    EXPECT_EQ(NameOf(profiles_.At(longName->index)), std::u16string(99, u'N'));
    const auto longMacro = ImportMacro(File("long-name.macro"), macros_, error);
    ASSERT_TRUE(longMacro) << error;
    EXPECT_EQ(NameOf(macros_.At(longMacro->index)), std::u16string(23, u'M'));
}

// One refused file: its bytes, the fault the reader must report and the text the error holds right
// after the file's path.
struct RefusedFileCase {
    const char* name;
    std::string content;
    RecordFault fault;
    const char* reason;  // in the error, after the file's path
};

// Writes the content of c into file: read refuses it for c's fault with an error that names the
// file and c's reason.
template <class Record>
void ExpectRefused(const std::filesystem::path& file, const RefusedFileCase& c,
                   std::unique_ptr<Record> (*read)(const std::filesystem::path&, ImportedFile&, std::string&)) {
    // read gets a fresh ImportedFile, so the fault checked comes from this file alone.
    WriteBytes(file, std::as_bytes(std::span(c.content)));
    ImportedFile found;
    std::string error;
    EXPECT_EQ(read(file, found, error), nullptr) << c.name;
    EXPECT_EQ(found.fault, c.fault) << c.name;
    EXPECT_THAT(error, HasSubstr(file.string() + c.reason)) << c.name;
}

// A profile file an import would take must be exactly one record, hold no value out of range
// and leave a left click: anything else is refused with the file and the reason, and neither
// list changes.
TEST_F(ExchangeTest, ProfileFilesThatAreNotWholeAndSoundAreRefused) {
    // Builds the file bytes of a valid profile named Odd after edit has changed it.
    const auto image = [](const std::function<void(ProfileRecord&)>& edit) {
        auto profile = test::NamedProfile(u"Odd");
        edit(*profile);
        return orvex::test::ProfileFileBytes(*profile);
    };
    const std::string whole = image([](ProfileRecord&) {});
    // A profile file holds exactly 32992 bytes; a longer one is reported only as holding "more
    // than" that, and bytes of the right length are still refused for values out of range or a
    // missing left click.
    const RefusedFileCase cases[] = {
        {"empty", "", RecordFault::NotOneRecord, ": holds 0 bytes, but a profile file holds exactly 32992"},
        {"100 random bytes", orvex::test::RandomBytes(100), RecordFault::NotOneRecord, ": holds 100 bytes"},
        {"one byte short", whole.substr(1), RecordFault::NotOneRecord, ": holds 32991 bytes"},
        {"one byte long", whole + '\0', RecordFault::NotOneRecord, ": holds more than 32992 bytes"},
        {"32992 random bytes", orvex::test::RandomBytes(sizeof(ProfileRecord)), RecordFault::OutOfRange,
         ": damaged, or not a profile"},
        {"polling rate 9", image([](ProfileRecord& p) { p.pollingRate = 9; }), RecordFault::OutOfRange,
         ": damaged, or not a profile file of this program: values out of range: polling rate = 9"},
        {"every button off", image(orvex::test::TurnEveryButtonOff), RecordFault::NoLeftClick,
         ": no button of the profile does a left click"},
    };
    // The listed Work profile and the empty library must come through every refused import
    // unchanged.
    profiles_.Append(test::NamedProfile(u"Work"));
    for (const RefusedFileCase& c : cases) {
        // Each case is checked on the reader and again through ImportProfile, which must refuse
        // the same bytes.
        ExpectRefused(File("odd.pro"), c, ReadProfileFile);
        std::string error;
        EXPECT_FALSE(ImportProfile(File("odd.pro"), profiles_, macros_, error)) << c.name;
    }
    EXPECT_EQ(profiles_.Size(), 1U);
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, MacroFilesThatAreNotOneRecordLongAreRefused) {
    const auto tiny = NamedMacro(u"Tiny");
    const auto image = ImageOf(*tiny);
    const std::string whole(reinterpret_cast<const char*>(image.data()), image.size());
    // A macro file holds exactly 240 bytes; shorter or longer ones are refused.
    const RefusedFileCase cases[] = {
        {"empty", "", RecordFault::NotOneRecord, ": holds 0 bytes, but a macro file holds exactly 240"},
        {"ten bytes", whole.substr(0, 10), RecordFault::NotOneRecord, ": holds 10 bytes"},
        {"one byte long", whole + '\0', RecordFault::NotOneRecord, ": holds more than 240 bytes"},
    };
    for (const RefusedFileCase& c : cases) {
        ExpectRefused(File("odd.macro"), c, ReadMacroFile);
        std::string error;
        EXPECT_FALSE(ImportMacro(File("odd.macro"), macros_, error)) << c.name;
    }
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, AnUnreadableFileChangesNothing) {
    std::string error;
    // The error names the absent file, and the failed reads add nothing to either list.
    EXPECT_FALSE(ImportProfile(File("missing.pro"), profiles_, macros_, error));
    EXPECT_THAT(error, HasSubstr("missing.pro"));
    EXPECT_FALSE(ImportMacro(File("missing.macro"), macros_, error));
    EXPECT_TRUE(profiles_.Empty());
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, ImpossibleEventCountsAreCutWhereTheRecordEntersAndReported) {
    // Counts below zero are cut to 0 and counts above 46 to 46, including 1000 and the largest
    // int32.
    const std::int32_t counts[] = {1000, -5, 2147483647};
    for (const std::int32_t count : counts) {
        auto macro = NamedMacro(u"Odd");
        macro->eventCount = count;
        WriteBytes(File("odd.macro"), ImageOf(*macro));
        std::string error;
        const auto imported = ImportMacro(File("odd.macro"), macros_, error);
        ASSERT_TRUE(imported) << error;
        EXPECT_TRUE(imported->countsCorrected);
        EXPECT_EQ(macros_.At(imported->index).eventCount, count < 0 ? 0 : 46) << count;
    }
    auto profile = test::NamedProfile(u"Odd");
    AssignMacro(*profile, 1, u"Odd", 46, 1);
    // The import cuts 65535 to 46 both on the profile's button and on the macro it adds to the
    // library.
    profile->buttons[1].macroEventCount = 65535;
    WriteBytes(File("odd.pro"), ImageOf(*profile));
    std::string error;
    const auto imported = ImportProfile(File("odd.pro"), profiles_, macros_, error);
    ASSERT_TRUE(imported) << error;
    EXPECT_TRUE(imported->countsCorrected);
    EXPECT_EQ(profiles_.At(imported->index).buttons[1].macroEventCount, 46);
    EXPECT_EQ(macros_.At(macros_.Size() - 1).eventCount, 46);
}

TEST_F(ExchangeTest, OnlyRegularFilesAreReadAndOnlyAsFarAsARecord) {
    // Opening a FIFO with no writer for reading would block, so the import must refuse it as not a
    // regular file; /dev/zero, a device that never ends, is refused as well.
    ASSERT_EQ(::mkfifo(File("pipe.pro").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(ImportProfile(File("pipe.pro"), profiles_, macros_, error));
    EXPECT_THAT(error, HasSubstr("not a regular file"));
    EXPECT_FALSE(ImportMacro("/dev/zero", macros_, error));

    WriteBytes(File("huge.pro"), ImageOf(*test::NamedProfile(u"Huge")));
    // 8ULL << 30 is 8 GiB: one record followed by a sparse hole, and the refusal only says "more
    // than 32992 bytes" because the reader stops short of the whole file.
    std::filesystem::resize_file(File("huge.pro"), 8ULL << 30);  // sparse: reading it whole would take 8 GB
    ImportedFile found;
    EXPECT_EQ(ReadProfileFile(File("huge.pro"), found, error), nullptr);
    EXPECT_EQ(found.fault, RecordFault::NotOneRecord);
    EXPECT_THAT(error, HasSubstr("holds more than 32992 bytes"));
    EXPECT_TRUE(profiles_.Empty());
}

TEST_F(ExchangeTest, ExportReplacesAnExistingFileWhole) {
    // The 50000 bytes of 0x55 are longer than the record, so any old bytes left past the new image
    // would show in the comparison.
    WriteBytes(File("old.macro"), Bytes(50000, std::byte{0x55}));
    const auto macro = NamedMacro(u"New");
    std::string error;
    ASSERT_TRUE(ExportMacro(*macro, File("old.macro"), error)) << error;
    EXPECT_EQ(ReadBytes(File("old.macro")), Bytes(ImageOf(*macro).begin(), ImageOf(*macro).end()));
}

// A descriptor writer that fails as a full disk would, setting errno to ENOSPC for the error
// message.
bool FullDisk(int /*descriptor*/, std::span<const std::byte> /*bytes*/) {
    errno = ENOSPC;
    return false;
}

// Which of the two stores gets the failing writer in a run.
struct StoreFailure {
    const char* failing;
    bool storeFails;
    bool libraryFails;
};

// Both stores keep the import, or neither does: a failed save leaves the lists and the files as
// they were, whichever store failed.
TEST_F(ExchangeTest, AnImportKeptInTheStoresIsAllOrNothing) {
    // Each run starts from freshly saved stores in its own directory and makes one store's save
    // fail.
    for (const StoreFailure& failure : {StoreFailure{"store", true, false}, StoreFailure{"library", false, true}}) {
        const orvex::test::TempDir data;
        ProfileList profiles;
        profiles.Append(test::NamedProfile(u"Game"));
        MacroLibrary macros;
        macros.Append(NamedMacro(u"Fast"));
        std::string error;
        ASSERT_TRUE(ProfileStore(data.path()).SaveProfileStore(profiles, error)) << error;
        ASSERT_TRUE(MacroLibraryStore(data.path()).SaveMacroLibrary(macros, error)) << error;
        // The store files' bytes before the import, to compare after the failed keep.
        const Bytes storeBefore = ReadBytes(data.path() / "ms_1" / "pro.data");
        const Bytes libraryBefore = ReadBytes(data.path() / "ms_1" / "macro.data");

        auto imported = test::NamedProfile(u"Game");
        AssignMacro(*imported, 1, u"Fast", 2, 1);
        ProfileStore profileStore(data.path(), failure.storeFails ? FullDisk : WriteAll);
        MacroLibraryStore macroStore(data.path(), failure.libraryFails ? FullDisk : WriteAll);
        int guardedRuns = 0;
        // The guard runs each piece of work it is handed and counts the runs.
        const ImportStores stores{profileStore, macroStore, [&guardedRuns](const std::function<void()>& work) {
                                      ++guardedRuns;
                                      work();
                                  }};
        // The keep must fail and report the disk error; the lists, the current index and both
        // files stay as they were.
        EXPECT_FALSE(KeepImportedProfile(std::move(imported), {}, profiles, macros, stores, error)) << failure.failing;
        EXPECT_THAT(error, HasSubstr(std::strerror(ENOSPC))) << failure.failing;
        EXPECT_EQ(profiles.Size(), 1U) << failure.failing;
        EXPECT_EQ(profiles.CurrentIndex(), 0U) << failure.failing;
        EXPECT_EQ(macros.Size(), 1U) << failure.failing;
        EXPECT_EQ(ReadBytes(data.path() / "ms_1" / "pro.data"), storeBefore) << failure.failing;
        EXPECT_EQ(ReadBytes(data.path() / "ms_1" / "macro.data"), libraryBefore) << failure.failing;
        EXPECT_GE(guardedRuns, 2) << "the lists change under their owner's lock";
    }
}

// The names of the macros that macro buttons of profiles play but the library lacks.
std::vector<std::u16string> MacrosMissing(const ProfileList& profiles, const MacroLibrary& macros) {
    // A name is listed once for every button that plays it.
    std::vector<std::u16string> missing;
    for (std::size_t index = 0; index < profiles.Size(); ++index) {
        for (const ButtonSlot& slot : profiles.At(index).buttons) {
            if (slot.assignment == kKindMacro && !NameExists(macros, ReadTextField(slot.macroName))) {
                missing.push_back(ReadTextField(slot.macroName));
            }
        }
    }
    return missing;
}

using ExchangeDeathTest = ExchangeTest;

// Whichever store is written second, the program killed before it leaves no profile playing a
// macro the library lacks.
TEST_F(ExchangeDeathTest, AnImportKilledBetweenItsTwoSavesLeavesStoresThatAgree) {
    // The profile store starts with Game only.
    profiles_.Append(test::NamedProfile(u"Game"));
    std::string error;
    ASSERT_TRUE(ProfileStore(dir_.path()).SaveProfileStore(profiles_, error)) << error;
    // EXPECT_EXIT runs the block in a child process, so the lists here stay as they were and only
    // the files the child wrote remain for the checks below.
    EXPECT_EXIT(
        {
            int writes = 0;
            const DescriptorWriter dieAtTheSecondWrite = [&writes](int descriptor, std::span<const std::byte> bytes) {
                // The first write goes through and the second kills the process, so only the first
                // write reaches the disk.
                if (++writes == 2) {
                    std::raise(SIGKILL);
                }
                return WriteAll(descriptor, bytes);
            };
            ProfileStore profileStore(dir_.path(), dieAtTheSecondWrite);
            MacroLibraryStore macroStore(dir_.path(), dieAtTheSecondWrite);
            auto imported = test::NamedProfile(u"Game");
            AssignMacro(*imported, 1, u"Fast", 2, 1);
            AssignMacro(*imported, 4, u"Slow", 3, 1);
            KeepImportedProfile(std::move(imported), {}, profiles_, macros_, {profileStore, macroStore, {}}, error);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    // Both stores are read back from disk: the profile store must not hold the import, and every
    // macro its profiles play must be in the library.
    ProfileList stored;
    ProfileStore(dir_.path()).LoadProfileStore(stored, u"Profile");
    MacroLibrary library;
    MacroLibraryStore(dir_.path()).LoadMacroLibrary(library);
    EXPECT_EQ(MacrosMissing(stored, library), std::vector<std::u16string>{});
    EXPECT_EQ(stored.Size(), 1U) << "the import is not in the store";
}

// A store larger than its limit is not read back at the next start: a full list takes no import.
TEST_F(ExchangeTest, FullListsTakeNoImport) {
    ProfileStore profileStore(dir_.path());
    MacroLibraryStore macroStore(dir_.path());
    const ImportStores stores{profileStore, macroStore, {}};
    std::string error;
    // kMaxStoredMacros - 1 macros leave room for one more, so a profile bringing two new macros is
    // refused while a single macro fits.
    for (std::size_t count = 0; count + 1 < kMaxStoredMacros; ++count) {
        macros_.Append(NamedMacro(u"M"));
    }
    auto twoMacros = test::NamedProfile(u"Game");
    AssignMacro(*twoMacros, 0, u"A", 1, 1);
    AssignMacro(*twoMacros, 1, u"B", 1, 1);
    EXPECT_FALSE(KeepImportedProfile(std::move(twoMacros), {}, profiles_, macros_, stores, error));
    EXPECT_THAT(error, HasSubstr("macro library holds as many records as it can (10000)"));
    EXPECT_TRUE(KeepImportedMacro(NamedMacro(u"Last"), {}, macros_, macroStore, error)) << error;
    // The library is now at its limit and the next macro is refused.
    EXPECT_FALSE(KeepImportedMacro(NamedMacro(u"More"), {}, macros_, macroStore, error));
    EXPECT_EQ(macros_.Size(), kMaxStoredMacros);

    // The profile list is filled to its limit, so even a profile without macros is refused.
    for (std::size_t count = 0; count < kMaxStoredProfiles; ++count) {
        profiles_.Append(test::NamedProfile(u"Work"));
    }
    error.clear();
    EXPECT_FALSE(KeepImportedProfile(test::NamedProfile(u"Game"), {}, profiles_, macros_, stores, error));
    EXPECT_THAT(error, HasSubstr("profile store holds as many records as it can (1000)"));
    EXPECT_EQ(profiles_.Size(), kMaxStoredProfiles);
    // No profile keep succeeded, so the profile store file was never written.
    EXPECT_FALSE(std::filesystem::exists(profileStore.Path()));
}

TEST_F(ExchangeTest, AnImportKeptInTheStoresIsSelectedAndSavedInBoth) {
    // The imported Game clashes with the listed one and becomes Game_1 at index 1.
    profiles_.Append(test::NamedProfile(u"Game"));
    auto imported = test::NamedProfile(u"Game");
    AssignMacro(*imported, 1, u"Fast", 2, 1);
    ProfileStore profileStore(dir_.path());
    MacroLibraryStore macroStore(dir_.path());
    std::string error;
    const auto kept = KeepImportedProfile(std::move(imported), {}, profiles_, macros_, {profileStore, macroStore, {}}, error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(kept->index, 1U);
    EXPECT_EQ(kept->macrosAdded, 1U);

    // Loading the stores back shows the keep saved both lists and made the imported profile
    // current.
    ProfileList stored;
    profileStore.LoadProfileStore(stored, u"Profile");
    ASSERT_EQ(stored.Size(), 2U);
    EXPECT_EQ(stored.CurrentIndex(), 1U);
    EXPECT_EQ(NameOf(stored.At(1)), u"Game_1");
    MacroLibrary library;
    macroStore.LoadMacroLibrary(library);
    ASSERT_EQ(library.Size(), 1U);
    EXPECT_EQ(NameOf(library.At(0)), u"Fast");
}

}  // namespace
}  // namespace orvex::storage
