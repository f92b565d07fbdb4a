/*
 * Exercises the lock a program takes on its data folder, using a real lock file in a temporary
 * folder. It covers three statuses: taken, held elsewhere and impossible. It also covers the
 * holder's name a refused taker can read, and a bounded wait measured on a test clock. Other
 * holders are played by a second lock object in the same process or, for the crash case, by a
 * forked child. The wait test runs on a clock that lets the first holder go after a set amount of
 * virtual time, so no real waiting happens.
 */
#include "platform/DataFolderLock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "platform/fake/VirtualClock.h"
#include "support/LockReleasingClock.h"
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
    // Moving keeps the lock held, so a new taker is still refused.
    DataFolderLock movedTo = std::move(program);
    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").GetStatus(), Status::HeldElsewhere);

    // Assigning over the held lock gives it up even though the new lock failed in a missing
    // folder, so the next taker succeeds.
    movedTo = DataFolderLock::TryAcquire(dataFolder / "elsewhere", "orvex");
    EXPECT_EQ(movedTo.GetStatus(), Status::Unavailable);
    EXPECT_TRUE(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").IsHeld());
}

TEST(DataFolderLockTest, ARefusedTakerLearnsWhichProgramHoldsTheLock) {
    const test::TempDir dataFolder;
    {
        const DataFolderLock tool = DataFolderLock::TryAcquire(dataFolder.path(), "orvexctl");
        // The refused taker reads the holder's program name. Once the tool's lock leaves scope,
        // the roles can swap.
        EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").Holder(), "orvexctl");
    }
    const DataFolderLock program = DataFolderLock::TryAcquire(dataFolder.path(), "orvex");
    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvexctl").Holder(), "orvex");
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whatever stands at the lock file's name (a link to a file of the user's, say) is left as it
// was: the lock is refused, or taken without writing into the file or reading a name from it.
TEST(DataFolderLockTest, WhatStandsAtTheLockFilesNameIsLeftAsItWas) {
    using std::filesystem::path;
    const std::string notes = "the user's notes\n";
    // The hard link is the only case taken, being an ordinary file, yet the user's text must still
    // come back unchanged.
    const struct {
        const char* what;
        bool usersFileExists;
        std::function<void(const path& lockFile, const path& usersFile)> place;
        Status status;
    } cases[] = {
        {"a symbolic link to a file of the user's", true,
         [](const path& lockFile, const path& usersFile) { std::filesystem::create_symlink(usersFile, lockFile); },
         Status::Unavailable},
        {"a symbolic link to no file yet", false,
         [](const path& lockFile, const path& usersFile) { std::filesystem::create_symlink(usersFile, lockFile); },
         Status::Unavailable},
        {"a hard link to a file of the user's", true,
         [](const path& lockFile, const path& usersFile) { std::filesystem::create_hard_link(usersFile, lockFile); },
         Status::Acquired},
        {"a FIFO", true, [](const path& lockFile, const path& /*usersFile*/) { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); },
         Status::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dataFolder;
        const test::TempDir elsewhere;
        const path usersFile = elsewhere / "notes.txt";
        if (c.usersFileExists) {
            std::ofstream(usersFile, std::ios::binary) << notes;
        }
        c.place(dataFolder / DataFolderLock::kFileName, usersFile);
        {
            const DataFolderLock lock = DataFolderLock::TryAcquire(dataFolder.path(), "orvexctl");
            EXPECT_EQ(lock.GetStatus(), c.status);
            // A second taker is refused in every case, with an empty holder name, so no name is
            // read from whatever stands there.
            const DataFolderLock refused = DataFolderLock::TryAcquire(dataFolder.path(), "orvex");
            EXPECT_FALSE(refused.IsHeld());
            EXPECT_EQ(refused.Holder(), "");
        }
        if (c.usersFileExists) {
            EXPECT_EQ(ReadText(usersFile), notes);
        } else {
            // symlink_status reports the path itself, so this checks nothing at all was created
            // where the link points.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(usersFile)));
        }
    }
}

TEST(DataFolderLockTest, AProgramThatCrashedHoldsNothing) {
    const test::TempDir dataFolder;
    // The pipe makes the parent wait until the child has tried for the lock, and carries y or n
    // for whether it got it.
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
    // SIGKILL gives the child no chance to clean up. waitpid makes sure it is gone before the
    // retry, which must then succeed.
    ASSERT_EQ(::waitpid(program, nullptr, 0), program);
    EXPECT_EQ(DataFolderLock::TryAcquire(dataFolder.path(), "orvex").GetStatus(), Status::Acquired);
}

TEST(DataFolderLockTest, ATakerWaitsABoundedTimeForAnotherHolderToLetGo) {
    using std::chrono::milliseconds;
    constexpr milliseconds kPatience{5000};
    // A release at 1250 ms is first seen by the try that ends at 1300 ms. A release after the 5000
    // ms patience leaves exactly the patience spent, then a refusal naming the holder.
    const struct {
        const char* what;
        milliseconds releaseAfter;
        Status status;
        milliseconds waited;
    } cases[] = {
        {"lets go within the wait: taken at the next try", milliseconds(1250), Status::Acquired, milliseconds(1300)},
        {"lets go only after the wait: refused once it is over", milliseconds(60000), Status::HeldElsewhere, kPatience},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dataFolder;
        std::optional<DataFolderLock> tool = DataFolderLock::TryAcquire(dataFolder.path(), "orvexctl");
        ASSERT_TRUE(tool->IsHeld());
        // tool is an optional so LockReleasingClock can let it go after releaseAfter of virtual
        // time, standing for a holder that quits while the taker waits.
        test::LockReleasingClock clock(tool, c.releaseAfter);
        const Clock::TimePoint start = clock.Now();
        const DataFolderLock lock = DataFolderLock::AcquireWithin(dataFolder.path(), "orvex", clock, kPatience);
        EXPECT_EQ(lock.GetStatus(), c.status);
        EXPECT_EQ(clock.Now() - start, c.waited);
        if (!lock.IsHeld()) {
            EXPECT_EQ(lock.Holder(), "orvexctl");
        }
    }
}

TEST(DataFolderLockTest, ATakerDoesNotWaitForAFolderThatCannotBeLocked) {
    const test::TempDir dataFolder;
    fake::VirtualClock clock;
    const DataFolderLock lock =
        DataFolderLock::AcquireWithin(dataFolder / "missing", "orvex", clock, std::chrono::milliseconds(5000));
    EXPECT_EQ(lock.GetStatus(), Status::Unavailable);
    // No pauses were recorded, so an Unavailable folder is given up at once rather than retried
    // until the patience runs out.
    EXPECT_TRUE(clock.Pauses().empty());
}

}  // namespace
}  // namespace orvex::platform
