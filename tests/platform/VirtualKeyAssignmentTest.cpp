#include "platform/linux/VirtualKeyAssignment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace orvex::platform {
namespace {

using ::testing::ElementsAre;

TEST(AssignVirtualKeys, EarlierRulesWinAndEachKeyGoesToOnePosition) {
    const std::vector<CharacterKey> keys{
        {U'q', U'Q', 'A'},    // letter: Q, not the US key of the position
        {U'a', U'A', 'Q'},    // letter: A
        {U'é', U'2', '2'},    // digit typed with Shift
        {U';', U':', 0xBA},   // punctuation
        {U';', U'.', 0xBF},   // ';' is taken: the US key of the position
        {U'§', U'±', 0xBF},   // the US key is taken too: the first free OEM key
        {0, 0, 0xDB},         // types nothing
        {U'й', U'Й', 'W'},    // no Latin letter: the US key of the position
    };
    EXPECT_THAT(AssignVirtualKeys(keys), ElementsAre('Q', 'A', '2', 0xBA, 0xBF, 0xBB, 0, 'W'));
}

TEST(AssignVirtualKeys, PositionsBeyondTheOemKeysGetNone) {
    const std::vector<CharacterKey> keys(16, CharacterKey{U'§', 0, 0});
    const std::vector<std::uint32_t> assigned = AssignVirtualKeys(keys);
    EXPECT_THAT(std::vector(assigned.begin(), assigned.begin() + 3), ElementsAre(0xBA, 0xBB, 0xBC));
    EXPECT_EQ(assigned[12], 0xE2u);
    EXPECT_EQ(assigned[14], 0xC2u);
    EXPECT_EQ(assigned[15], 0u);
}

}  // namespace
}  // namespace orvex::platform
