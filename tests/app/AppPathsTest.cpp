/*
 * Tests how the program's data folder is found and made. ChooseDataDirectory works only from the
 * sources it is given, so its cases need no real folders. GetAppDirectory, EnsureFolder and
 * IsWritableFolder are checked against the running program and against temporary folders.
 */
#include "app/AppPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/TempDir.h"

namespace orvex::app {
namespace {

// The cases show the order of choice. A writable program folder wins. Next comes an absolute
// XDG_DATA_HOME with "orvex/Data/" added, then HOME with ".local/share/orvex/Data/". With neither,
// the program folder is used even when it is not writable. A relative XDG_DATA_HOME counts as
// unset. A set fifth field keeps data away from the program folder even when it is writable.
TEST(ChooseDataDirectory, PortableInAWritableBuildFolderOtherwiseBelowTheUserDataHome) {
    const struct {
        const char* what;
        DataDirectorySources sources;
        std::filesystem::path expected;
    } cases[] = {
        {"writable program folder", {"/opt/orvex/", true, "/x/data", "/home/u"}, "/opt/orvex/Data/"},
        {"XDG_DATA_HOME", {"/opt/orvex/", false, "/x/data", "/home/u"}, "/x/data/orvex/Data/"},
        {"HOME without XDG_DATA_HOME", {"/opt/orvex/", false, "", "/home/u"}, "/home/u/.local/share/orvex/Data/"},
        {"relative XDG_DATA_HOME is ignored", {"/opt/orvex/", false, "data", "/home/u"},
         "/home/u/.local/share/orvex/Data/"},
        {"neither variable", {"/opt/orvex/", false, "", ""}, "/opt/orvex/Data/"},
        // root may write to /usr/bin, but an installed program never keeps data beside itself
        {"installed in a writable folder", {"/usr/bin/", true, "", "/root", true}, "/root/.local/share/orvex/Data/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseDataDirectory(c.sources), c.expected) << c.what;
    }
}

TEST(GetAppDirectory, IsTheRunningProgramsFolderEndingInASeparator) {
    const std::filesystem::path folder = GetAppDirectory();
    // ORVEX_OUTPUT_DIR is the build's output folder, where the test program itself runs.
    EXPECT_TRUE(std::filesystem::equivalent(folder, ORVEX_OUTPUT_DIR));
    // The trailing separator is checked on the string, because equivalent only compares the
    // folders the paths name.
    EXPECT_EQ(folder.string().back(), '/');
}

TEST(EnsureFolder, CreatesTheFolderWithItsParents) {
    const test::TempDir dir;
    const std::filesystem::path folder = dir / "share/orvex/Data/";  // as the data folder is named
    EXPECT_EQ(EnsureFolder(folder), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(EnsureFolder, APlainFileInItsPlaceIsNoError) {
    const test::TempDir dir;
    std::ofstream(dir / "Data") << "not a folder";
    // The result still ends in a separator, and the plain file is left as it was.
    EXPECT_EQ(EnsureFolder(dir / "Data"), dir / "Data/");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Data"));
}

TEST(IsWritableFolder, FollowsTheAccessRightsOfThisProcess) {
    const test::TempDir dir;
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
    // 0555 takes write access away from everyone. The effective user id decides the expected
    // answer, because root passes the check anyway.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
    EXPECT_EQ(IsWritableFolder(dir.path()), ::geteuid() == 0);  // root may write anywhere
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
}

}  // namespace
}  // namespace orvex::app
