/*
 * Checks the loader wrapper against a sample library that is built beside the test program. File
 * names get the platform suffix, and loading from the program folder resolves exports. Moving a
 * library hands it over, and destroying its last owner unloads it. A failure to load or resolve
 * gives null or an empty result, with the reason in Error().
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ProgramPaths.h"

namespace orvex::platform {
namespace {

using testing::HasSubstr;

// Built beside the test program by tests/platform/CMakeLists.txt.
constexpr const char* kSampleLibrary = "orvex_sample";

// RTLD_NOLOAD finds a library only if it is already loaded and loads nothing itself. Its dlclose
// then balances the count the probe took, so the probe cannot keep the library in memory.
bool StillLoaded(const std::string& baseName) {
    const std::string file = (ExecutableDirectory() / SharedLibraryFileName(baseName)).string();
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

TEST(SharedLibraryTest, FileNamesAreTheBaseNameWithThePlatformSuffix) {
    EXPECT_EQ(SharedLibraryFileName("hiddriver_1"), "hiddriver_1.so");
    EXPECT_EQ(SharedLibraryFileName("Hook"), "Hook.so");
}

TEST(SharedLibraryTest, LoadsFromTheProgramFolderResolvesExportsAndUnloadsAtTheEnd) {
    {
        SharedLibrary library = SharedLibrary::LoadFromProgramFolder(kSampleLibrary);
        ASSERT_TRUE(library.IsLoaded()) << library.Error();
        const auto answer = library.ResolveFunction<int(int)>("SampleAnswer");
        ASSERT_NE(answer, nullptr);
        // SampleAnswer adds 42, so 1 gives 43.
        EXPECT_EQ(answer(1), 43);
        EXPECT_TRUE(library.Error().empty());

        SharedLibrary movedTo = std::move(library);
        EXPECT_FALSE(library.IsLoaded());  // the move left it empty
        EXPECT_TRUE(StillLoaded(kSampleLibrary));
    }
    // movedTo went out of scope here, so the library's one remaining owner has unloaded it.
    EXPECT_FALSE(StillLoaded(kSampleLibrary));
}

TEST(SharedLibraryTest, AMissingExportGivesNullAndTheReason) {
    SharedLibrary library = SharedLibrary::LoadFromProgramFolder(kSampleLibrary);
    ASSERT_TRUE(library.IsLoaded()) << library.Error();

    EXPECT_EQ(library.Resolve("Open_DevMonitor"), nullptr);
    EXPECT_THAT(library.Error(), HasSubstr("Open_DevMonitor"));
}

TEST(SharedLibraryTest, AMissingLibraryGivesAnEmptyResultAndTheReason) {
    SharedLibrary library = SharedLibrary::LoadFromProgramFolder("hiddriver_missing");

    EXPECT_FALSE(library.IsLoaded());
    EXPECT_THAT(library.Error(), HasSubstr("hiddriver_missing.so"));
    EXPECT_EQ(library.Resolve("SetFeature"), nullptr);
}

}  // namespace
}  // namespace orvex::platform
