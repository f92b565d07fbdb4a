#include "platform/DataFolderLock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orvex::platform {
namespace {

using Status = DataFolderLock::Status;

TEST(DataFolderLockTest, OneHolderAtATimeUntilItReleases) {
    const test::TempDir dataFolder;
    DataFolderLock program = DataFolderLock::TryAcquire(dataFolder.path(), "orvex");
    ASSERT_EQ(program.GetStatus(), Status::Acquired);
    EXPECT_TRUE(std::filesystem::exists(dataFolder / DataFolderLock::kFileName));

    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").GetStatus(), Status::HeldElsewhere);
    DataFolderLock movedTo = std::move(program);
    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").GetStatus(), Status::HeldElsewhere);

    movedTo = DataFolderLock::TryAcquire(dataFolder / "elsewhere", "orvex");
    EXPECT_EQ(movedTo.GetStatus(), Status::Unavailable);
    EXPECT_TRUE(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").IsHeld());
}

TEST(DataFolderLockTest, ARefusedTakerLearnsWhichProgramHoldsTheLock) {
    const test::TempDir dataFolder;
    {
        const DataFolderLock tool = DataFolderLock::TryAcquire(dataFolder.path(), "orvexctl");
        EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").Holder(), "orvexctl");
    }
    const DataFolderLock program = DataFolderLock::TryAcquire(dataFolder.path(), "orvex");
    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvexctl").Holder(), "orvex");
}

TEST(DataFolderLockTest, AProgramThatCrashedHoldsNothing) {
    const test::TempDir dataFolder;
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        const DataFolderLock lock = DataFolderLock::TryAcquire(dataFolder.path(), "orvex");
        const char held = lock.IsHeld() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) {
            ::_exit(1);
        }
        ::pause();  // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');

    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").GetStatus(), Status::HeldElsewhere);
    ::kill(program, SIGKILL);
    ASSERT_EQ(::waitpid(program, nullptr, 0), program);
    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").GetStatus(), Status::Acquired);
}

}  // namespace
}  // namespace orvex::platform
