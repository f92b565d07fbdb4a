/*
 * Tests the two startup checks: whether this process hands over to an instance already running,
 * and whether it may run alone. A stub instance answers the rendezvous questions with flags fixed
 * at construction. HandOverToRunningInstance is judged by the exit code it returns and the text it
 * writes. MayRunAlone is judged against real data-folder locks taken in a temporary folder. Error
 * text is captured in string streams so it can be matched.
 */
#include "app/Startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/TempDir.h"

namespace orvex::app {
namespace {

using ::testing::HasSubstr;
using platform::DataFolderLock;

// An instance whose rendezvous state the test chooses.
class StubInstance final : public platform::SingleInstance {
public:
    // The flags come in the order of the three queries, so (true, false, false) is a running first
    // instance that does not guard others and never answers.
    StubInstance(bool anotherRuns, bool guards, bool answers)
        : anotherRuns_(anotherRuns), guards_(guards), answers_(answers) {}

    [[nodiscard]] bool AnotherInstanceRuns() const override { return anotherRuns_; }
    [[nodiscard]] bool GuardsOthers() const override { return guards_; }
    // The timeout is ignored and the fixed answer returns at once, so the 3000 ms shows up only in
    // the message text.
    bool NotifyExisting(std::chrono::milliseconds /*timeout*/) override { return answers_; }
    void Listen(platform::EventLoop& /*loop*/, platform::MessageSink& /*window*/) override {}

private:
    bool anotherRuns_;
    bool guards_;
    bool answers_;
};

TEST(StartupTest, ASecondInstanceWhoseFirstDoesNotAnswerSaysSoAndEndsWithOne) {
    std::ostringstream err;
    StubInstance silentFirst(true, false, false);
    // A timeout of 3000 ms is written as "3 seconds" in the message.
    EXPECT_EQ(HandOverToRunningInstance(silentFirst, std::chrono::milliseconds(3000), err), kExitAnotherInstance);
    EXPECT_THAT(err.str(), HasSubstr("did not answer within 3 seconds"));

    std::ostringstream quiet;
    StubInstance answeringFirst(true, false, true);
    EXPECT_EQ(HandOverToRunningInstance(answeringFirst, std::chrono::milliseconds(3000), quiet), kExitAnotherInstance);
    EXPECT_EQ(quiet.str(), "");
    StubInstance first(false, true, false);
    // With no other instance the result is nullopt, meaning startup goes on; the quiet stream is
    // reused and is still empty here.
    EXPECT_EQ(HandOverToRunningInstance(first, std::chrono::milliseconds(3000), quiet), std::nullopt);
}

TEST(StartupTest, AnInstanceRunsOnlyWithTheGuardOrTheDataFolderLock) {
    const test::TempDir data;
    const StubInstance guarded(false, true, false);
    const StubInstance unguarded(false, false, false);
    std::ostringstream err;
    {
        // The first lock in a fresh folder is granted, so even an unguarded instance may run.
        const DataFolderLock ours = DataFolderLock::TryAcquire(data.path(), DataFolderLock::kProgramHolder);
        EXPECT_TRUE(MayRunAlone(unguarded, ours, data.path(), err));
        // A second lock on the same folder is refused while `ours` is held; the guard alone is
        // still enough, and nothing is written.
        const DataFolderLock refused = DataFolderLock::TryAcquire(data.path(), DataFolderLock::kProgramHolder);
        EXPECT_TRUE(MayRunAlone(guarded, refused, data.path(), err));
        EXPECT_EQ(err.str(), "");

        // With neither guard nor lock the start is refused, and the message names the lock's
        // holder and the folder path.
        EXPECT_FALSE(MayRunAlone(unguarded, refused, data.path(), err));
        EXPECT_THAT(err.str(), HasSubstr("cannot make sure that Orvex runs only once"));
        EXPECT_THAT(err.str(), HasSubstr("orvex works on " + data.path().string()));
    }
    std::ostringstream unlockable;
    // The locks above were released at the end of the block; a folder that does not exist cannot
    // be locked at all, which is a different message from a refusal.
    const DataFolderLock none = DataFolderLock::TryAcquire(data / "missing", DataFolderLock::kProgramHolder);
    EXPECT_FALSE(MayRunAlone(unguarded, none, data / "missing", unlockable));
    EXPECT_THAT(unlockable.str(), HasSubstr("cannot be locked"));
}

// The holder's name is file content: printed as it is, it could clear the terminal or turn the
// message around.
TEST(StartupTest, TheHolderARefusedStartNamesIsPrintedEscaped) {
    const test::TempDir data;
    // This lock holds the folder under a name that contains an escape sequence and a direction
    // override, so the next acquire is refused and must print that name.
    const DataFolderLock other = DataFolderLock::TryAcquire(data.path(), "tool\x1b[2J\u202E");
    const DataFolderLock refused = DataFolderLock::TryAcquire(data.path(), DataFolderLock::kProgramHolder);
    std::ostringstream err;
    EXPECT_FALSE(MayRunAlone(StubInstance(false, false, false), refused, data.path(), err));
    EXPECT_THAT(err.str(), HasSubstr("tool\\x1B[2J\\u202E works on"));
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace orvex::app
