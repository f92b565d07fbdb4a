// Replacing a file whole, and what a write cut short leaves beside it.

#include "storage/FileBytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "device/model/RecordImage.h"
#include "storage/Exchange.h"
#include "storage/StoreTemporaries.h"
#include "storage/StoreTestSupport.h"
#include "support/Profiles.h"
#include "support/TempDir.h"

namespace orvex::storage {
namespace {

using test::Bytes;
using test::FilesIn;
using test::ReadBytes;
using test::WriteBytes;

// Whether the file system of folder makes files without a name.
bool MakesUnnamedFiles(const std::filesystem::path& folder) {
    // O_TMPFILE asks the kernel for a file in this folder that has no name; a file system that
    // cannot make one fails the open, and a negative descriptor reads as no.
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    // The probe file had no name, so closing its only descriptor frees it and leaves nothing in
    // the folder.
    return true;
}

using FileBytesDeathTest = ::testing::Test;

// The check that nothing is left beside game.pro runs only where the folder can hold unnamed
// files, so on other file systems the test is skipped rather than failed.
TEST_F(FileBytesDeathTest, AWriteKilledHalfWayLeavesTheOldFileAndNothingBesideIt) {
    const orvex::test::TempDir folder;
    if (!MakesUnnamedFiles(folder.path())) {
        GTEST_SKIP() << "the file system of " << folder.path() << " makes no files without a name";
    }
    // The old content is 100 bytes of 0x11 and the new one is 5000 bytes of 0x22, so any part of
    // the new write that reached game.pro would show up as a changed size or changed bytes.
    const Bytes old(100, std::byte{0x11});
    WriteBytes(folder / "game.pro", old);
    // The block runs in a child process, where test::WriteHalfThenDie stops the write part way.
    // The child must end by SIGKILL, and the empty pattern accepts any output on stderr.
    EXPECT_EXIT(
        {
            std::string error;
            WriteFileAtomically(folder / "game.pro", Bytes(5000, std::byte{0x22}), error, test::WriteHalfThenDie);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Back in the parent, the file must still hold the old bytes and must be the only entry in the
    // folder.
    EXPECT_EQ(ReadBytes(folder / "game.pro"), old);
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"game.pro"});
}

// SecondName is a hard link to keep, so that entry shares its file with keep.
enum class Entry { File, Folder, SymbolicLink, SecondName };

// removed is whether the export is expected to delete the entry.
struct Neighbour {
    const char* name;
    Entry entry;
    bool removed;
};

// Exporting to game.pro again removes only what an earlier export to it, killed half-way, left:
// a file of this user, named as its temporaries are, with no other name.
TEST(StaleTemporariesTest, AnExportRemovesOnlyTheTemporariesOfItsFileThatAKilledExportLeft) {
    const orvex::test::TempDir folder;
    WriteBytes(folder / "keep", Bytes(3, std::byte{0x33}));
    // Only ".game.pro." followed by exactly six letters or digits is removed. Five or seven
    // characters, a hyphen or dot in the six, another letter case, a second leading dot, no
    // leading dot, no suffix, another file's name, a folder, a symbolic link and a file with a
    // second name all stay.
    const std::vector<Neighbour> neighbours{
        {".game.pro.a1B2c3", Entry::File, true},
        {".game.pro.XXXXXX", Entry::File, true},
        {".game.pro.a1B2c", Entry::File, false},
        {".game.pro.a1B2c3d", Entry::File, false},
        {".game.pro.a1-2c3", Entry::File, false},
        {".game.pro.bad.12", Entry::File, false},
        {".Game.pro.a1B2c3", Entry::File, false},
        {"..game.pro.a1B2c3", Entry::File, false},
        {"game.pro.a1B2c3", Entry::File, false},
        {".game.pro", Entry::File, false},
        {".other.pro.a1B2c3", Entry::File, false},
        {".game.pro.Folder", Entry::Folder, false},
        {".game.pro.LinkTo", Entry::SymbolicLink, false},
        {".game.pro.Second", Entry::SecondName, false},
    };
    for (const Neighbour& neighbour : neighbours) {
        const std::filesystem::path path = folder / neighbour.name;
        switch (neighbour.entry) {
            case Entry::File:
                WriteBytes(path, Bytes(7, std::byte{0x44}));
                break;
            case Entry::Folder:
                std::filesystem::create_directory(path);
                break;
            case Entry::SymbolicLink:
                // The link points at keep, so removing through the link instead of removing the
                // link itself would show up in keep.
                std::filesystem::create_symlink(folder / "keep", path);
                break;
            case Entry::SecondName:
                // After this, keep and this entry are two names of one file, which the export must
                // leave alone.
                std::filesystem::create_hard_link(folder / "keep", path);
                break;
        }
    }

    const auto profile = test::NamedProfile(u"Game");
    std::string error;
    // Only ExportProfile runs here; the entries it removed are the work of this call.
    ASSERT_TRUE(ExportProfile(*profile, folder / "game.pro", error)) << error;

    for (const Neighbour& neighbour : neighbours) {
        // symlink_status looks at a link itself rather than its target, so a removed link counts
        // as gone even though keep still exists.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder / neighbour.name)), !neighbour.removed)
            << neighbour.name;
    }
    // keep must still hold its 3 bytes, so neither the link nor the second name reached it.
    EXPECT_EQ(ReadBytes(folder / "keep"), Bytes(3, std::byte{0x33}));
    // game.pro itself holds the exported image of the profile.
    EXPECT_EQ(ReadBytes(folder / "game.pro"), Bytes(ImageOf(*profile).begin(), ImageOf(*profile).end()));
}

// At a start with the data folder's lock held, the temporaries of saves that a killed run left
// in the store folder go; the stores, their damaged originals and anything else stay.
TEST(StaleTemporariesTest, TheStoreFoldersTemporariesAreRemoved) {
    // data stands for the data folder, and ms_1 is the store folder inside it.
    const orvex::test::TempDir data;
    const std::filesystem::path folder = data / "ms_1";
    // The damaged copies stay. ".pro.data.bad.1" stays because its suffix "bad.1" is five
    // characters and holds a dot.
    const std::vector<std::string> kept{"macro.data", "notes.txt", "pro.data", "pro.data.bad", ".pro.data.bad.1"};
    for (const std::string& name : kept) {
        WriteBytes(folder / name, Bytes(1, std::byte{0x55}));
    }
    // Each name is a leading dot, a store's name, a dot and six letters or digits.
    for (const char* name : {".pro.data.Ab12Cd", ".macro.data.zZ09yY", ".unsent.000000"}) {
        WriteBytes(folder / name, Bytes(1, std::byte{0x66}));
    }

    // The call is given the data folder, not ms_1, and finds the store folder itself.
    RemoveStoreTemporaries(data.path());

    // The expected names are sorted to match the order in which FilesIn lists them.
    std::vector<std::string> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(FilesIn(folder), sorted);
}

}  // namespace
}  // namespace orvex::storage
