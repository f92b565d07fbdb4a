#include "storage/Exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <span>

#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "storage/StoreFile.h"
#include "storage/StoreTestSupport.h"
#include "support/TempDir.h"

namespace orvex::storage {
namespace {

using ::testing::HasSubstr;
using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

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

std::unique_ptr<MacroRecord> NamedMacro(std::u16string_view name) {
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, name);
    macro->eventCount = 1;
    return macro;
}

class ExchangeTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name) const { return dir_.path() / name; }

    orvex::test::TempDir dir_;
    ProfileList profiles_;
    MacroLibrary macros_;
};

TEST_F(ExchangeTest, ExportingAndImportingAProfileAddsACopyWithItsMacrosRelinked) {
    ProfileRecord& game = profiles_.Append(test::NamedProfile(u"Game"));
    AssignMacro(game, 2, u"Fast", 4, 3);
    AssignMacro(game, 5, u"Slow", 46, 1);
    AssignMacro(game, 20, u"Never", 2, 1);  // entries past the mouse's buttons are not looked at
    macros_.Append(NamedMacro(u"fast"));

    std::string error;
    ASSERT_TRUE(ExportProfile(game, File("game.pro"), error)) << error;
    EXPECT_EQ(ReadBytes(File("game.pro")), Bytes(ImageOf(game).begin(), ImageOf(game).end()));
    const auto imported = ImportProfile(File("game.pro"), profiles_, macros_, error);
    ASSERT_TRUE(imported) << error;

    EXPECT_EQ(imported->index, 1u);
    EXPECT_EQ(imported->macrosAdded, 2u);
    EXPECT_FALSE(imported->shortFile);
    ASSERT_EQ(macros_.Size(), 3u);
    const MacroRecord& fast = macros_.At(1);
    EXPECT_EQ(NameOf(fast), u"Fast_1");
    EXPECT_EQ(fast.loopCount, 3);
    EXPECT_EQ(fast.eventCount, 4);
    EXPECT_EQ(std::memcmp(&fast.events, &game.buttons[2].macroEvents, sizeof(MacroEvents)), 0);
    EXPECT_EQ(NameOf(macros_.At(2)), u"Slow");
    EXPECT_EQ(macros_.At(2).eventCount, 46);

    // Byte-identical apart from the name and the re-linked macro fields.
    const ProfileRecord& copy = profiles_.At(1);
    auto expected = std::make_unique<ProfileRecord>(game);
    WriteTextField(expected->name, u"Game_1");
    WriteTextField(expected->buttons[2].macroName, u"Fast_1");
    expected->buttons[2].macroIndex = 1;
    expected->buttons[5].macroIndex = 2;
    EXPECT_EQ(NameOf(copy), u"Game_1");
    EXPECT_EQ(std::memcmp(expected.get(), &copy, sizeof(ProfileRecord)), 0);
}

TEST_F(ExchangeTest, ImportingAProfileWithoutMacrosAddsNoMacro) {
    std::string error;
    ASSERT_TRUE(ExportProfile(*test::NamedProfile(u"Plain"), File("plain.pro"), error)) << error;
    const auto imported = ImportProfile(File("plain.pro"), profiles_, macros_, error);
    ASSERT_TRUE(imported) << error;
    EXPECT_EQ(NameOf(profiles_.At(imported->index)), u"Plain");
    EXPECT_EQ(imported->macrosAdded, 0u);
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, ImportedMacrosGetFreeNamesIgnoringCase) {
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

TEST_F(ExchangeTest, ShortFilesReadAsZeroAndUnterminatedNamesAreCut) {
    auto profile = test::NamedProfile(u"Short");
    const auto image = ImageOf(*profile);
    WriteBytes(File("short.pro"), image.first(2400));
    auto unterminated = test::NamedProfile(u"");
    unterminated->name.fill(u'N');
    WriteBytes(File("long-name.pro"), ImageOf(*unterminated));
    std::string error;

    const auto shortProfile = ImportProfile(File("short.pro"), profiles_, macros_, error);
    ASSERT_TRUE(shortProfile) << error;
    EXPECT_TRUE(shortProfile->shortFile);
    const Bytes loaded(ImageOf(profiles_.At(shortProfile->index)).begin(), ImageOf(profiles_.At(shortProfile->index)).end());
    EXPECT_EQ(Bytes(loaded.begin(), loaded.begin() + 2400), Bytes(image.begin(), image.begin() + 2400));
    EXPECT_EQ(Bytes(loaded.begin() + 2400, loaded.end()), Bytes(sizeof(ProfileRecord) - 2400, std::byte{0}));

    const auto longName = ImportProfile(File("long-name.pro"), profiles_, macros_, error);
    ASSERT_TRUE(longName) << error;
    EXPECT_EQ(NameOf(profiles_.At(longName->index)), std::u16string(99, u'N'));

    MacroRecord macro;
    macro.name.fill(u'M');
    WriteBytes(File("long-name.macro"), ImageOf(macro));
    WriteBytes(File("short.macro"), ImageOf(*NamedMacro(u"Tiny")).first(10));
    const auto longMacro = ImportMacro(File("long-name.macro"), macros_, error);
    const auto shortMacro = ImportMacro(File("short.macro"), macros_, error);
    ASSERT_TRUE(longMacro && shortMacro) << error;
    EXPECT_EQ(NameOf(macros_.At(longMacro->index)), std::u16string(23, u'M'));
    EXPECT_TRUE(shortMacro->shortFile);
    EXPECT_EQ(NameOf(macros_.At(shortMacro->index)), u"Tiny");
    EXPECT_EQ(macros_.At(shortMacro->index).eventCount, 0);
}

TEST_F(ExchangeTest, AnUnreadableFileChangesNothing) {
    std::string error;
    EXPECT_FALSE(ImportProfile(File("missing.pro"), profiles_, macros_, error));
    EXPECT_THAT(error, HasSubstr("missing.pro"));
    EXPECT_FALSE(ImportMacro(File("missing.macro"), macros_, error));
    EXPECT_TRUE(profiles_.Empty());
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, EmptyFilesReadAsAllZeroRecords) {
    WriteBytes(File("empty.pro"), {});
    WriteBytes(File("empty.macro"), {});
    std::string error;
    const auto profile = ImportProfile(File("empty.pro"), profiles_, macros_, error);
    const auto macro = ImportMacro(File("empty.macro"), macros_, error);
    ASSERT_TRUE(profile && macro) << error;
    EXPECT_TRUE(profile->shortFile);
    EXPECT_TRUE(macro->shortFile);
    EXPECT_EQ(profiles_.At(profile->index).buttons[0].assignment, kKindButtonOff);
    EXPECT_EQ(macros_.At(macro->index).eventCount, 0);
}

TEST_F(ExchangeTest, ImpossibleEventCountsAreCutWhereTheRecordEntersAndReported) {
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
    ASSERT_EQ(::mkfifo(File("pipe.pro").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(ImportProfile(File("pipe.pro"), profiles_, macros_, error));
    EXPECT_THAT(error, HasSubstr("not a regular file"));
    EXPECT_FALSE(ImportMacro("/dev/zero", macros_, error));

    WriteBytes(File("huge.pro"), ImageOf(*test::NamedProfile(u"Huge")));
    std::filesystem::resize_file(File("huge.pro"), 8ULL << 30);  // sparse: reading it whole would take 8 GB
    const auto imported = ImportProfile(File("huge.pro"), profiles_, macros_, error);
    ASSERT_TRUE(imported) << error;
    EXPECT_EQ(NameOf(profiles_.At(imported->index)), u"Huge");
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(ExchangeTest, ExportReplacesAnExistingFileWhole) {
    WriteBytes(File("old.macro"), Bytes(50000, std::byte{0x55}));
    const auto macro = NamedMacro(u"New");
    std::string error;
    ASSERT_TRUE(ExportMacro(*macro, File("old.macro"), error)) << error;
    EXPECT_EQ(ReadBytes(File("old.macro")), Bytes(ImageOf(*macro).begin(), ImageOf(*macro).end()));
}

bool FullDisk(int /*descriptor*/, std::span<const std::byte> /*bytes*/) {
    errno = ENOSPC;
    return false;
}

struct StoreFailure {
    const char* failing;
    bool storeFails;
    bool libraryFails;
};

// Both stores keep the import, or neither does: a failed save leaves the lists and the files as
// they were, whichever store failed.
TEST_F(ExchangeTest, AnImportKeptInTheStoresIsAllOrNothing) {
    for (const StoreFailure& failure : {StoreFailure{"store", true, false}, StoreFailure{"library", false, true}}) {
        const orvex::test::TempDir data;
        ProfileList profiles;
        profiles.Append(test::NamedProfile(u"Game"));
        MacroLibrary macros;
        macros.Append(NamedMacro(u"Fast"));
        std::string error;
        ASSERT_TRUE(ProfileStore(data.path()).SaveProfileStore(profiles, error)) << error;
        ASSERT_TRUE(MacroLibraryStore(data.path()).SaveMacroLibrary(macros, error)) << error;
        const Bytes storeBefore = ReadBytes(data.path() / "ms_1" / "pro.data");
        const Bytes libraryBefore = ReadBytes(data.path() / "ms_1" / "macro.data");

        auto imported = test::NamedProfile(u"Game");
        AssignMacro(*imported, 1, u"Fast", 2, 1);
        ProfileStore profileStore(data.path(), failure.storeFails ? FullDisk : WriteAll);
        MacroLibraryStore macroStore(data.path(), failure.libraryFails ? FullDisk : WriteAll);
        int guardedRuns = 0;
        const ImportStores stores{profileStore, macroStore, [&guardedRuns](const std::function<void()>& work) {
                                      ++guardedRuns;
                                      work();
                                  }};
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

// A store larger than its limit is not read back at the next start: a full list takes no import.
TEST_F(ExchangeTest, FullListsTakeNoImport) {
    ProfileStore profileStore(dir_.path());
    MacroLibraryStore macroStore(dir_.path());
    const ImportStores stores{profileStore, macroStore, {}};
    std::string error;
    for (std::size_t count = 0; count + 1 < kMaxStoredMacros; ++count) {
        macros_.Append(NamedMacro(u"M"));
    }
    auto twoMacros = test::NamedProfile(u"Game");
    AssignMacro(*twoMacros, 0, u"A", 1, 1);
    AssignMacro(*twoMacros, 1, u"B", 1, 1);
    EXPECT_FALSE(KeepImportedProfile(std::move(twoMacros), {}, profiles_, macros_, stores, error));
    EXPECT_THAT(error, HasSubstr("macro library holds as many records as it can (10000)"));
    EXPECT_TRUE(KeepImportedMacro(NamedMacro(u"Last"), {}, macros_, macroStore, error)) << error;
    EXPECT_FALSE(KeepImportedMacro(NamedMacro(u"More"), {}, macros_, macroStore, error));
    EXPECT_EQ(macros_.Size(), kMaxStoredMacros);

    for (std::size_t count = 0; count < kMaxStoredProfiles; ++count) {
        profiles_.Append(test::NamedProfile(u"Work"));
    }
    error.clear();
    EXPECT_FALSE(KeepImportedProfile(test::NamedProfile(u"Game"), {}, profiles_, macros_, stores, error));
    EXPECT_THAT(error, HasSubstr("profile store holds as many records as it can (1000)"));
    EXPECT_EQ(profiles_.Size(), kMaxStoredProfiles);
    EXPECT_FALSE(std::filesystem::exists(profileStore.Path()));
}

TEST_F(ExchangeTest, AnImportKeptInTheStoresIsSelectedAndSavedInBoth) {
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
