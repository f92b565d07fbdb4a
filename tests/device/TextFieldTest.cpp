#include "device/model/TextField.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(TextField, ReadStopsAtTheTerminator) {
    std::array<char16_t, 6> field{u'a', u'b', u'\0', u'x', u'y', u'z'};
    EXPECT_EQ(ReadTextField(field), u"ab");
}

TEST(TextField, ReadOfAFieldWithoutTerminatorTakesTheWholeField) {
    std::array<char16_t, 3> field{u'a', u'b', u'c'};
    EXPECT_EQ(ReadTextField(field), u"abc");
}

TEST(TextField, WriteCutsToLeaveRoomForTheTerminator) {
    std::array<char16_t, 4> field{};
    field.fill(u'#');
    WriteTextField(field, u"abcdef");
    EXPECT_EQ(field, (std::array<char16_t, 4>{u'a', u'b', u'c', u'\0'}));
    WriteTextField(field, u"z");
    EXPECT_EQ(field, (std::array<char16_t, 4>{u'z', u'\0', u'\0', u'\0'}));
}

TEST(TextField, WriteNeverSplitsASurrogatePair) {
    std::array<char16_t, 4> field{};
    WriteTextField(field, u"ab\U0001F600");  // a, b, then a pair that does not fit
    EXPECT_EQ(ReadTextField(field), u"ab");
}

TEST(TextField, Utf8RoundTrip) {
    const std::u16string text = u"Profile 配置 \U0001F600";
    EXPECT_EQ(ToUtf16(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(u"配置"), "\xE9\x85\x8D\xE7\xBD\xAE");
}

TEST(TextField, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(ToUtf16("\xE9\x85"), u"\uFFFD\uFFFD");
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace orvex
