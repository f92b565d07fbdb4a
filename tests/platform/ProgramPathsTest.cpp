/*
 * Checks how FindProgramFolders tells, from the folder holding the program, an installed layout
 * from a build. Installed means resources in share/orvex and libraries in lib/orvex beside that
 * folder. A build keeps resources in res inside the program folder and libraries in the folder
 * itself.
 */
#include "platform/ProgramPaths.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orvex::platform {
namespace {

class ProgramFoldersTest : public ::testing::Test {
protected:
    test::TempDir root_;
    std::filesystem::path programs_ = root_ / "bin";
};

TEST_F(ProgramFoldersTest, AnInstalledProgramFindsItsFoldersBesideItsOwn) {
    std::filesystem::create_directories(programs_);
    std::filesystem::create_directories(root_ / "share/orvex");
    const ProgramFolders folders = FindProgramFolders(programs_);
    EXPECT_TRUE(folders.installed);
    EXPECT_EQ(folders.resources, root_ / "share/orvex");
    EXPECT_EQ(folders.libraries, root_ / "lib/orvex");
}

TEST_F(ProgramFoldersTest, ABuildFolderKeepsEverythingTogether) {
    // first a build of some programs only, without resources; then with them beside the programs,
    // which wins over an installed layout around them
    std::filesystem::create_directories(programs_);
    // With neither share/orvex nor res, the build layout is still chosen. Adding res keeps it a
    // build even when share/orvex also exists.
    for (const bool withResources : {false, true}) {
        if (withResources) {
            std::filesystem::create_directories(programs_ / "res");
            std::filesystem::create_directories(root_ / "share/orvex");
        }
        const ProgramFolders folders = FindProgramFolders(programs_);
        EXPECT_FALSE(folders.installed) << withResources;
        EXPECT_EQ(folders.resources, programs_ / "res") << withResources;
        EXPECT_EQ(folders.libraries, programs_) << withResources;
    }
}

}  // namespace
}  // namespace orvex::platform
