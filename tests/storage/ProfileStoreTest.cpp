/*
 * Tests ProfileStore on ms_1/pro.data, a ProfileStoreHeader followed by whole ProfileRecord
 * images, whose header names the current profile. Loading a missing or unusable store still hands
 * back one default profile, Profile1. Loading a damaged store keeps every complete record, mends
 * records that break the rules in place and keeps the original as pro.data.bad, or .bad.1 when
 * that name is taken. Saves replace the file whole. They are refused while the store could not be
 * read, while no copy of a damaged original exists, or while another program holds the folder. A
 * writer passed to the constructor lets tests cut a save short, fail it, or watch it for
 * overlapping writes.
 */
#include "storage/ProfileStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <thread>

#include "storage/RecordNames.h"
#include "storage/StoreTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/Profiles.h"
#include "support/TempDir.h"

namespace orvex::storage {
namespace {

using ::testing::HasSubstr;
using test::Bytes;
using test::FilesIn;
using test::ReadBytes;
using test::StoreImage;
using test::WriteBytes;
using test::WriteHalfThenDie;
using test::WriteHalfThenFail;

// The header size that every store image starts with.
constexpr std::size_t kHeaderSize = sizeof(ProfileStoreHeader);
constexpr std::size_t kRecordSize = sizeof(ProfileRecord);

std::vector<std::u16string> Names(const ProfileList& profiles) {
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < profiles.Size(); ++i) {
        names.push_back(NameOf(profiles.At(i)));
    }
    return names;
}

// Appends extra bytes of fill, which a load reads as a partial trailing record.
Bytes Concatenated(Bytes bytes, std::size_t extra, std::byte fill = std::byte{0xEE}) {
    bytes.insert(bytes.end(), extra, fill);
    return bytes;
}

// Drops the last by bytes; by must not exceed the size.
Bytes Shortened(Bytes bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
}

class ProfileStoreTest : public ::testing::Test {
protected:
    std::filesystem::path StorePath() const { return dir_.path() / "ms_1" / "pro.data"; }
    std::filesystem::path Beside(const std::string& suffix) const {
        // For example, Beside(".bad") is pro.data.bad.
        return StorePath().string() + suffix;
    }

    // The base name "Profile" is what a default profile is named from, as Profile1 in the tests
    // below.
    StoreLoadReport Load(ProfileList& profiles) { return store_.LoadProfileStore(profiles, u"Profile"); }

    // Stores the header of StoreImage(index, {}) followed by records, loads the store, which must
    // find it damaged, keep the original aside and mend corrected of the records, and returns what
    // it loaded.
    ProfileList LoadMended(std::uint32_t index, std::initializer_list<const ProfileRecord*> records,
                           std::size_t corrected) {
        // StoreImage(index, {}) is the header alone, and the records follow it.
        Bytes image = StoreImage(index, {});
        for (const ProfileRecord* record : records) {
            test::Append(image, ImageOf(*record));
        }
        WriteBytes(StorePath(), image);
        ProfileList profiles;
        const StoreLoadReport report = Load(profiles);
        EXPECT_EQ(report.condition, StoreCondition::Repaired);
        EXPECT_EQ(report.recordsCorrected, corrected);
        // The copy must hold the exact bytes that were stored.
        EXPECT_EQ(ReadBytes(Beside(".bad")), image);
        return profiles;
    }

    orvex::test::TempDir dir_;
    ProfileStore store_{dir_.path()};
};

TEST_F(ProfileStoreTest, NoFileAtFirstStartCreatesAndSavesOneDefaultProfile) {
    ProfileList profiles;
    const StoreLoadReport report = Load(profiles);

    EXPECT_EQ(report.condition, StoreCondition::Missing);
    EXPECT_EQ(report.error, "");
    // A fresh store has an all-zero header, so index 0 makes the one default profile current.
    Bytes expected(kHeaderSize, std::byte{0});
    test::Append(expected, ImageOf(*test::NamedProfile(u"Profile1")));
    EXPECT_EQ(ReadBytes(StorePath()), expected);
    ASSERT_EQ(profiles.Size(), 1u);
    EXPECT_EQ(profiles.Current(), &profiles.At(0));
}

TEST_F(ProfileStoreTest, ThreeProfilesLoadInFileOrderWithTheStoredOneSelected) {
    WriteBytes(StorePath(), StoreImage(2, {u"One", u"Two", u"Three"}));
    ProfileList profiles;
    const StoreLoadReport report = Load(profiles);

    EXPECT_EQ(report.condition, StoreCondition::Intact);
    EXPECT_EQ(report.recordsKept, 3u);
    EXPECT_EQ(Names(profiles), (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
    EXPECT_EQ(profiles.Current(), &profiles.At(2));
    // A field past the name is checked too, so whole records came through and not only their
    // names.
    EXPECT_EQ(profiles.At(2).sleepTimer, 22);
    // An intact load leaves no copy or temporary beside the store.
    EXPECT_EQ(FilesIn(StorePath().parent_path()), std::vector<std::string>{"pro.data"});
}

TEST_F(ProfileStoreTest, SavingAfterLoadingRewritesTheFileByteForByte) {
    const Bytes original = StoreImage(1, {u"One", u"Two"});
    WriteBytes(StorePath(), original);
    ProfileList profiles;
    Load(profiles);

    std::string error;
    ASSERT_TRUE(store_.SaveProfileStore(profiles, error)) << error;
    EXPECT_EQ(ReadBytes(StorePath()), original);
}

// The owner's lock is let go between the look at the list's size and its copy, and the list may
// grow meanwhile: the file holds the list as the copy found it.
TEST_F(ProfileStoreTest, AGuardedSaveWritesTheListAsTheCopyUnderTheGuardFoundIt) {
    WriteBytes(StorePath(), StoreImage(0, {u"One"}));
    ProfileList profiles;
    Load(profiles);
    // Each call runs the look and then appends a profile, as an owner would while not holding the
    // lock. The file must hold One and Added, so the copy found exactly one appended profile, and
    // any profile appended after the copy is left out of the file.
    const ProfileStore::ListGuard ownerAddingAProfileAfterEachLook = [&](const std::function<void()>& look) {
        look();
        profiles.Append(test::NamedProfile(u"Added", 21));
    };

    std::string error;
    ASSERT_TRUE(store_.SaveProfileStore(profiles, error, ownerAddingAProfileAfterEachLook)) << error;
    EXPECT_EQ(ReadBytes(StorePath()), StoreImage(0, {u"One", u"Added"}));
}

TEST_F(ProfileStoreTest, TheUnsentMarkIsSetAndClearedBesideTheStore) {
    ProfileList profiles;
    Load(profiles);
    const std::filesystem::path mark = dir_.path() / "ms_1" / "unsent";
    std::string error;
    EXPECT_FALSE(store_.MarkedUnsent());
    // Clearing a mark that is not there reports success.
    EXPECT_TRUE(store_.MarkUnsent(false, error)) << "clearing an absent mark changes nothing";

    // Setting the mark twice must succeed both times, and a new store on the same folder must see
    // it, so the mark lives on disk and not only in this object.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(store_.MarkUnsent(true, error)) << error;
        EXPECT_TRUE(std::filesystem::is_regular_file(mark));
        EXPECT_TRUE(ProfileStore(dir_.path()).MarkedUnsent()) << "the next start finds it";
    }
    ASSERT_TRUE(store_.MarkUnsent(false, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_FALSE(store_.MarkedUnsent());
    EXPECT_TRUE(error.empty());

    // A folder holding an entry, in the mark's place, is neither taken for the mark nor removed,
    // and the error names it.
    std::filesystem::create_directory(mark);
    std::filesystem::create_directory(mark / "in the way");
    EXPECT_FALSE(store_.MarkedUnsent()) << "a folder is no mark";
    EXPECT_FALSE(store_.MarkUnsent(false, error));
    EXPECT_THAT(error, HasSubstr("unsent"));
}

TEST_F(ProfileStoreTest, DamagedStoresKeepEveryCompleteRecordAndACopyOfTheOriginal) {
    const struct {
        const char* what;
        Bytes file;
        StoreCondition condition;
        std::size_t kept;
        std::size_t dropped;
        bool indexReset;
        std::vector<std::u16string> names;
        std::size_t current;
    } cases[] = {
        {"partial last record", Concatenated(StoreImage(1, {u"A", u"B"}), 100), StoreCondition::Repaired, 2, 100,
         false, {u"A", u"B"}, 1},
        {"index past the end", StoreImage(3, {u"A", u"B", u"C"}), StoreCondition::Repaired, 3, 0, true,
         {u"A", u"B", u"C"}, 0},
        {"huge index and a partial record", Concatenated(StoreImage(0xFFFFFFFF, {u"A"}), kRecordSize - 1),
         StoreCondition::Repaired, 1, kRecordSize - 1, true, {u"A"}, 0},
        {"one byte short of the first record", Shortened(StoreImage(0, {u"A"}), 1), StoreCondition::Unusable, 0,
         kHeaderSize + kRecordSize - 1, false, {u"Profile1"}, 0},
        {"header only", StoreImage(0, {}), StoreCondition::Unusable, 0, kHeaderSize, false, {u"Profile1"}, 0},
        {"shorter than the header", Bytes(1000, std::byte{1}), StoreCondition::Unusable, 0, 1000, false,
         {u"Profile1"}, 0},
        {"empty", Bytes{}, StoreCondition::Unusable, 0, 0, false, {u"Profile1"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the folder keeps an earlier case's .bad copy from pushing this case's copy to
        // another name.
        std::filesystem::remove_all(StorePath().parent_path());
        WriteBytes(StorePath(), c.file);
        ProfileStore store(dir_.path());
        ProfileList profiles;
        const StoreLoadReport report = store.LoadProfileStore(profiles, u"Profile");

        EXPECT_EQ(report.condition, c.condition);
        EXPECT_EQ(report.recordsKept, c.kept);
        EXPECT_EQ(report.bytesDropped, c.dropped);
        EXPECT_EQ(report.indexReset, c.indexReset);
        EXPECT_EQ(report.error, "");
        EXPECT_EQ(Names(profiles), c.names);
        EXPECT_EQ(profiles.CurrentIndex(), c.current);
        // Even the empty file is kept as pro.data.bad.
        EXPECT_EQ(report.originalCopy, Beside(".bad"));

        std::string error;
        ASSERT_TRUE(store.SaveProfileStore(profiles, error)) << error;
        // The save writes only the store; the copy keeps the damaged bytes.
        EXPECT_EQ(ReadBytes(Beside(".bad")), c.file);
        const Bytes saved = ReadBytes(StorePath());
        ASSERT_EQ(saved.size(), kHeaderSize + c.names.size() * kRecordSize);
        if (c.condition == StoreCondition::Repaired) {  // the reserved area survives the repair
            // Bytes 4 to the end of the header must come through from the damaged file. The first
            // 4 may differ, as they do when the index is reset.
            EXPECT_TRUE(std::equal(saved.begin() + 4, saved.begin() + kHeaderSize, c.file.begin() + 4));
        }
    }
}

// pro.data.bad is taken by an unrelated older file, so the copy goes to .bad.1. A second load
// finds that copy and reports it again instead of making .bad.2.
TEST_F(ProfileStoreTest, AnEarlierCopyIsNeitherOverwrittenNorRepeated) {
    const Bytes damaged = Concatenated(StoreImage(0, {u"A"}), 10);
    const Bytes olderCopy(50, std::byte{7});
    WriteBytes(StorePath(), damaged);
    WriteBytes(Beside(".bad"), olderCopy);

    for (int load = 0; load < 2; ++load) {
        ProfileStore store(dir_.path());
        ProfileList profiles;
        EXPECT_EQ(store.LoadProfileStore(profiles, u"Profile").originalCopy, Beside(".bad.1"));
    }
    EXPECT_EQ(ReadBytes(Beside(".bad")), olderCopy);
    EXPECT_EQ(ReadBytes(Beside(".bad.1")), damaged);
    EXPECT_EQ(FilesIn(StorePath().parent_path()), (std::vector<std::string>{"pro.data", "pro.data.bad", "pro.data.bad.1"}));
}

TEST_F(ProfileStoreTest, AStoreThatCannotBeReadIsLeftWhereItIsAndNeverWritten) {
    // A folder with content sits where pro.data should be, so the store can be neither read nor
    // replaced.
    std::filesystem::create_directories(StorePath());  // a folder where the file should be
    WriteBytes(StorePath() / "keep", Bytes(3, std::byte{1}));
    ProfileList profiles;
    const StoreLoadReport report = Load(profiles);

    EXPECT_EQ(report.condition, StoreCondition::Inaccessible);
    EXPECT_THAT(report.error, HasSubstr("pro.data: not a regular file"));
    EXPECT_EQ(report.originalCopy, "");
    EXPECT_FALSE(std::filesystem::exists(Beside(".bad")));
    EXPECT_EQ(Names(profiles), std::vector<std::u16string>{u"Profile1"}) << "the page still has a profile to show";

    std::string error;
    // StoreKept means the save refused so as not to replace something it could not read, and the
    // folder's content survives.
    EXPECT_EQ(store_.SaveProfileStore(profiles, error).Failure(), SaveFailure::StoreKept);
    EXPECT_THAT(error, HasSubstr("could not be read"));
    EXPECT_EQ(ReadBytes(StorePath() / "keep").size(), 3u);
}

// Another program holds the data folder: the store is read, but neither written over nor, when
// missing, created, and every save says that the folder is busy.
TEST_F(ProfileStoreTest, AStoreWhoseFolderAnotherProgramHoldsIsNeverWritten) {
    const Bytes original = StoreImage(0, {u"A"});
    WriteBytes(StorePath(), original);
    // RefuseWrites makes the store act as if another program held the data folder.
    store_.RefuseWrites();
    ProfileList profiles;
    EXPECT_EQ(Load(profiles).condition, StoreCondition::Intact);
    profiles.At(0).sleepTimer = 99;
    std::string error;
    EXPECT_EQ(store_.SaveProfileStore(profiles, error).Failure(), SaveFailure::FolderBusy);
    EXPECT_THAT(error, HasSubstr("another program"));
    EXPECT_EQ(ReadBytes(StorePath()), original);

    const orvex::test::TempDir empty;
    ProfileStore missing(empty.path());
    missing.RefuseWrites();
    ProfileList fresh;
    // Even a missing store is not created: the default profile exists only in memory and ms_1 is
    // never made.
    EXPECT_EQ(missing.LoadProfileStore(fresh, u"Profile").condition, StoreCondition::Missing);
    EXPECT_EQ(fresh.Size(), 1U) << "the page still has a profile to show";
    EXPECT_FALSE(std::filesystem::exists(empty / "ms_1"));
}

TEST_F(ProfileStoreTest, AStoreLargerThanAnyStoreIsNotRead) {
    WriteBytes(StorePath(), StoreImage(0, {u"A"}));
    // resize_file extends the file with zeros that take no disk space, which gives one record more
    // than kMaxStoredProfiles without writing them.
    std::filesystem::resize_file(StorePath(), kHeaderSize + (kMaxStoredProfiles + 1) * kRecordSize);  // sparse
    ProfileList profiles;
    const StoreLoadReport report = Load(profiles);
    EXPECT_EQ(report.condition, StoreCondition::Inaccessible);
    EXPECT_THAT(report.error, HasSubstr("larger than a store can be"));
    // The oversized file is reported and left at its size.
    EXPECT_EQ(std::filesystem::file_size(StorePath()), kHeaderSize + (kMaxStoredProfiles + 1) * kRecordSize);
}

TEST_F(ProfileStoreTest, ImpossibleEventCountsAreCutToTheEventsAndReportedAsDamage) {
    auto profile = test::NamedProfile(u"A");
    // 65535 is more events than a record holds, so the load must cut it to kMacroEventCapacity and
    // count one record corrected.
    profile->buttons[2].macroEventCount = 65535;
    const ProfileList profiles = LoadMended(0, {profile.get()}, 1);
    EXPECT_EQ(profiles.At(0).buttons[2].macroEventCount, kMacroEventCapacity);
}

// Every record keeps its place: one that would leave the mouse without a left click or send it
// values out of range is mended (MendProfile), the others are loaded as they are, and the
// damaged original is kept.
TEST_F(ProfileStoreTest, RecordsThatBreakTheRulesAreMendedInPlaceAndReportedAsDamage) {
    auto noLeftClick = test::NamedProfile(u"A");
    orvex::test::TurnEveryButtonOff(*noLeftClick);
    auto outOfRange = test::NamedProfile(u"B");
    // 77 is outside the range the mend accepts, and the loaded record must carry 3 instead.
    outOfRange->pollingRate = 77;
    const auto sound = test::NamedProfile(u"Sound");

    // Two of the three records are mended; Sound loads as it is, and index 1 still selects A.
    const ProfileList profiles = LoadMended(1, {sound.get(), noLeftClick.get(), outOfRange.get()}, 2);

    ASSERT_EQ(profiles.Size(), 3u);
    EXPECT_EQ(profiles.CurrentIndex(), 1u);
    EXPECT_EQ(NameOf(profiles.At(0)), u"Sound");
    EXPECT_EQ(NameOf(profiles.At(1)), u"A");
    EXPECT_EQ(profiles.At(1).buttons[0].assignment, kKindLeftClick);
    EXPECT_EQ(profiles.At(1).buttons[1].assignment, kKindButtonOff) << "only button 1 is given back";
    EXPECT_EQ(NameOf(profiles.At(2)), u"B");
    EXPECT_EQ(profiles.At(2).pollingRate, 3);
    // sleepTimer is unchanged, so the mend touched only the field that broke the rules.
    EXPECT_EQ(profiles.At(2).sleepTimer, outOfRange->sleepTimer);
}

using orvex::test::FileSizeLimit;

TEST_F(ProfileStoreTest, WhileNoCopyOfADamagedStoreCanBeMadeItIsNotWrittenOver) {
    // The file is one header, one record and 10 extra bytes.
    const Bytes damaged = Concatenated(StoreImage(0, {u"A"}), 10);
    WriteBytes(StorePath(), damaged);
    ProfileList profiles;
    {
        // The repaired store (10 bytes shorter) would fit; the copy of the original does not.
        const FileSizeLimit limit(kHeaderSize + kRecordSize);
        const StoreLoadReport report = Load(profiles);
        EXPECT_EQ(report.condition, StoreCondition::Repaired);
        EXPECT_EQ(report.originalCopy, "");
        EXPECT_THAT(report.error, HasSubstr("cannot keep the damaged original"));

        std::string error;
        // Without a copy of the original, the save refuses and the damaged file stays byte for
        // byte.
        EXPECT_EQ(store_.SaveProfileStore(profiles, error).Failure(), SaveFailure::StoreKept);
        EXPECT_THAT(error, HasSubstr("not written"));
        EXPECT_EQ(ReadBytes(StorePath()), damaged);
    }
    // Once the limit ends with its scope, this save keeps the copy at pro.data.bad and writes the
    // repaired one-record store.
    std::string error;
    ASSERT_TRUE(store_.SaveProfileStore(profiles, error)) << error;
    EXPECT_EQ(ReadBytes(Beside(".bad")), damaged);
    EXPECT_EQ(ReadBytes(StorePath()).size(), kHeaderSize + kRecordSize);
}

TEST_F(ProfileStoreTest, ASaveThatFailsHalfWayLeavesThePreviousStore) {
    const Bytes original = StoreImage(0, {u"A", u"B"});
    WriteBytes(StorePath(), original);
    // WriteHalfThenFail writes part of the data and then reports a failure, whose text the error
    // must carry.
    ProfileStore failing(dir_.path(), WriteHalfThenFail);
    ProfileList profiles;
    failing.LoadProfileStore(profiles, u"Profile");
    profiles.At(0).sleepTimer = 99;

    std::string error;
    EXPECT_FALSE(failing.SaveProfileStore(profiles, error));
    EXPECT_THAT(error, HasSubstr("No space left"));
    EXPECT_EQ(ReadBytes(StorePath()), original);
    // The failed save leaves no temporary beside the store.
    EXPECT_EQ(FilesIn(StorePath().parent_path()), std::vector<std::string>{"pro.data"});
}

using ProfileStoreDeathTest = ProfileStoreTest;

TEST_F(ProfileStoreDeathTest, KillingTheProgramInTheMiddleOfASaveLeavesThePreviousStore) {
    const Bytes original = StoreImage(0, {u"A", u"B"});
    WriteBytes(StorePath(), original);
    // The save runs in a child process, which WriteHalfThenDie kills part way. The parent then
    // checks that the old store is still whole and loads as Intact.
    EXPECT_EXIT(
        {
            ProfileStore dying(dir_.path(), WriteHalfThenDie);
            ProfileList profiles;
            dying.LoadProfileStore(profiles, u"Profile");
            profiles.At(0).sleepTimer = 99;
            std::string error;
            dying.SaveProfileStore(profiles, error);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(ReadBytes(StorePath()), original);
    ProfileList profiles;
    EXPECT_EQ(Load(profiles).condition, StoreCondition::Intact);
    EXPECT_EQ(Names(profiles), (std::vector<std::u16string>{u"A", u"B"}));
}

TEST_F(ProfileStoreTest, SavesFromSeveralThreadsNeverOverlap) {
    std::atomic<int> writing{0};
    std::atomic<bool> overlapped{false};
    // fetch_add returns the count before this writer joined, so anything other than 0 means
    // another write was already running.
    const auto watchingWriter = [&](int descriptor, std::span<const std::byte> bytes) {
        if (writing.fetch_add(1) != 0) {
            overlapped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // widens the window for an overlap
        const bool written = WriteAll(descriptor, bytes);
        writing.fetch_sub(1);
        return written;
    };
    ProfileStore store(dir_.path(), watchingWriter);
    ProfileList profiles;
    store.LoadProfileStore(profiles, u"Profile");

    std::vector<std::thread> savers;
    std::atomic<int> failures{0};
    // Four threads each save the same list five times. The list is only read by them, and every
    // save must succeed.
    for (int thread = 0; thread < 4; ++thread) {
        savers.emplace_back([&] {
            for (int save = 0; save < 5; ++save) {
                std::string error;
                if (!store.SaveProfileStore(profiles, error)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& saver : savers) {
        saver.join();
    }
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(failures, 0);
    // The last save still leaves one header and the one default profile.
    EXPECT_EQ(ReadBytes(StorePath()).size(), kHeaderSize + kRecordSize);
}

}  // namespace
}  // namespace orvex::storage
