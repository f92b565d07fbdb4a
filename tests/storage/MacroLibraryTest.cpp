/*
 * Tests MacroLibraryStore on ms_1/macro.data, a file of whole MacroRecord images laid end to end
 * with no header, which loads in file order and saves back byte for byte. Loading a missing file
 * creates nothing. A damaged file keeps its complete records and a copy of the original, and
 * leaves the file as it was until the next save. Impossible event counts are cut and count as
 * damage. CreateMacro picks a name no macro holds in any letter case and saves the library at
 * once. Each test gets a fresh folder, store and empty library from the fixture.
 */
#include "storage/MacroLibrary.h"

#include <gtest/gtest.h>

#include "storage/RecordNames.h"
#include "storage/StoreTestSupport.h"
#include "support/TempDir.h"

namespace orvex::storage {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

// An intact library file is a whole number of records of this size.
constexpr std::size_t kMacroSize = sizeof(MacroRecord);

// eventCount is stored as given, even when it is negative or too large, so tests can build damaged
// records. Only event 0 is filled in.
MacroRecord NamedMacro(std::u16string_view name, std::int32_t eventCount) {
    MacroRecord macro;
    WriteTextField(macro.name, name);
    macro.eventCount = eventCount;
    macro.events[0] = {0x04, kActionPressed, 20};
    return macro;
}

// The records are appended one after another with nothing between or before them, which is the
// whole file format these tests expect.
Bytes LibraryImage(const std::vector<MacroRecord>& macros) {
    Bytes image;
    for (const MacroRecord& macro : macros) {
        test::Append(image, ImageOf(macro));
    }
    return image;
}

class MacroLibraryTest : public ::testing::Test {
protected:
    std::filesystem::path LibraryPath() const { return dir_.path() / "ms_1" / "macro.data"; }

    orvex::test::TempDir dir_;
    // store_ is built from dir_, which works only because dir_ is declared first and so is
    // constructed first.
    MacroLibraryStore store_{dir_.path()};
    MacroLibrary macros_;
};

TEST_F(MacroLibraryTest, NoFileGivesAnEmptyLibraryAndCreatesNone) {
    // Missing means there was no file; the library stays empty and not even ms_1 is created.
    EXPECT_EQ(store_.LoadMacroLibrary(macros_).condition, StoreCondition::Missing);
    EXPECT_TRUE(macros_.Empty());
    EXPECT_FALSE(std::filesystem::exists(LibraryPath().parent_path()));
}

TEST_F(MacroLibraryTest, RecordsLoadInFileOrderAndSaveBackUnchanged) {
    const Bytes original = LibraryImage({NamedMacro(u"First", 1), NamedMacro(u"Second", 2)});
    WriteBytes(LibraryPath(), original);
    // Intact means nothing was dropped or mended.
    EXPECT_EQ(store_.LoadMacroLibrary(macros_).condition, StoreCondition::Intact);
    ASSERT_EQ(macros_.Size(), 2u);
    EXPECT_EQ(NameOf(macros_.At(0)), u"First");
    EXPECT_EQ(macros_.At(1).eventCount, 2);

    std::string error;
    ASSERT_TRUE(store_.SaveMacroLibrary(macros_, error)) << error;
    EXPECT_EQ(ReadBytes(LibraryPath()), original);
}

TEST_F(MacroLibraryTest, AnEmptyFileIsAnIntactEmptyLibrary) {
    WriteBytes(LibraryPath(), Bytes{});
    const StoreLoadReport report = store_.LoadMacroLibrary(macros_);
    EXPECT_EQ(report.condition, StoreCondition::Intact);
    // An empty file is not damage, so no copy of it is kept.
    EXPECT_EQ(report.originalCopy, "");
    EXPECT_TRUE(macros_.Empty());
}

TEST_F(MacroLibraryTest, SavingAnEmptyLibraryLeavesAnEmptyFile) {
    WriteBytes(LibraryPath(), LibraryImage({NamedMacro(u"Last", 1)}));
    std::string error;
    // macros_ is still empty, so saving it over a one-record file must cut the file to zero bytes.
    ASSERT_TRUE(store_.SaveMacroLibrary(macros_, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(LibraryPath()), 0u);
}

TEST_F(MacroLibraryTest, DamagedLibrariesKeepTheirCompleteRecordsAndACopy) {
    const Bytes two = LibraryImage({NamedMacro(u"First", 1), NamedMacro(u"Second", 2)});
    const struct {
        const char* what;
        Bytes file;
        StoreCondition condition;
        std::size_t kept;
        std::size_t dropped;
    } cases[] = {
        {"partial last record", Bytes(two.begin(), two.end() - 20), StoreCondition::Repaired, 1, kMacroSize - 20},
        {"no complete record", Bytes(two.begin(), two.begin() + 100), StoreCondition::Unusable, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the folder stops a copy made in an earlier case from being in the way of this
        // one.
        std::filesystem::remove_all(LibraryPath().parent_path());
        WriteBytes(LibraryPath(), c.file);
        MacroLibraryStore store(dir_.path());
        MacroLibrary macros;
        const StoreLoadReport report = store.LoadMacroLibrary(macros);

        EXPECT_EQ(report.condition, c.condition);
        EXPECT_EQ(report.recordsKept, c.kept);
        EXPECT_EQ(report.bytesDropped, c.dropped);
        EXPECT_EQ(macros.Size(), c.kept);
        EXPECT_EQ(ReadBytes(report.originalCopy), c.file);
        EXPECT_EQ(ReadBytes(LibraryPath()), c.file);  // untouched until the next save
    }
}

// Worked numbers: a count of 1000 must load as 46, -5 as 0, and 3 stays as it is. That makes two
// records corrected, a Repaired condition and a kept copy of the original file.
TEST_F(MacroLibraryTest, ImpossibleEventCountsAreCutToTheEventsAndCountAsDamage) {
    const Bytes image = LibraryImage({NamedMacro(u"Big", 1000), NamedMacro(u"Negative", -5), NamedMacro(u"Fine", 3)});
    WriteBytes(LibraryPath(), image);
    const StoreLoadReport report = store_.LoadMacroLibrary(macros_);
    EXPECT_EQ(report.condition, StoreCondition::Repaired);
    EXPECT_EQ(report.recordsCorrected, 2u);
    ASSERT_EQ(macros_.Size(), 3u);
    EXPECT_EQ(macros_.At(0).eventCount, 46);
    EXPECT_EQ(macros_.At(1).eventCount, 0);
    EXPECT_EQ(macros_.At(2).eventCount, 3);
    EXPECT_EQ(ReadBytes(report.originalCopy), image);
}

TEST_F(MacroLibraryTest, CreateMacroInAnEmptyLibrary) {
    std::string error;
    // CreateMacro saves at once, so the file exists after this call without any explicit save.
    const MacroRecord& created = CreateMacro(macros_, u"Macro", store_, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(NameOf(created), u"Macro1");
    const Bytes file = ReadBytes(LibraryPath());
    ASSERT_EQ(file.size(), kMacroSize);
    // Beyond the first 48 bytes, the new record's image must be all zero.
    EXPECT_EQ(Bytes(file.begin() + 48, file.end()), Bytes(kMacroSize - 48, std::byte{0}));
}

// Both the Macro1 name for an empty library and the Macro3 name tried here fit a number one past
// the library's size. MACRO3 and macro3_1 are both taken when compared without letter case, which
// leaves Macro3_2.
TEST_F(MacroLibraryTest, CreateMacroAddsASuffixWhileTheNameIsTakenInAnyCase) {
    macros_.Append(std::make_unique<MacroRecord>(NamedMacro(u"MACRO3", 0)));
    macros_.Append(std::make_unique<MacroRecord>(NamedMacro(u"macro3_1", 0)));
    std::string error;
    EXPECT_EQ(NameOf(CreateMacro(macros_, u"Macro", store_, error)), u"Macro3_2");
    // The file has three records: the two appended in memory and the new one.
    EXPECT_EQ(ReadBytes(LibraryPath()).size(), 3 * kMacroSize);
}

}  // namespace
}  // namespace orvex::storage
