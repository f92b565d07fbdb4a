/*
 * Tests the profile checks: CheckProfile lists each out-of-range field as an OutOfRangeValue,
 * whose Describe text numbers DPI stages and buttons from 1, and sets leftClickMissing when none
 * of buttons 1 to 16 has a left click. Every case that has either finding expects Sound() to be
 * false. Each test starts from a fresh test::DefaultProfile, applies one edit through a lambda,
 * and checks the result. MendProfile returns the same findings but also rewrites the faulty parts
 * with factory values, after which CheckProfile must report the record as sound.
 */
#include "device/model/ProfileChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/model/TextField.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Edit = std::function<void(ProfileRecord&)>;

// Keeps the findings in the order CheckProfile produced them, so ElementsAre also checks that
// order; leftClickMissing is not included here and is checked separately.
std::vector<std::string> Descriptions(const ProfileFindings& findings) {
    std::vector<std::string> texts;
    for (const OutOfRangeValue& found : findings.outOfRange) {
        texts.push_back(Describe(found));
    }
    return texts;
}

struct OutOfRangeCase {
    const char* expected;
    Edit edit;
};

// One value just past its range each, found and named as the user numbers stages and buttons.
TEST(ProfileChecks, EachValueJustOutOfItsRangeIsFoundAndNamed) {
    // Each row moves one field a single step past an edge of its range; the next test holds the
    // matching in-range edge, for example 341 here against 340 there. Array indices are 0-based
    // but the expected texts are 1-based, so dpiValue[2] is "DPI stage 3" and buttons[3] is
    // "button 4".
    const OutOfRangeCase cases[] = {
        {"lift-off distance = 2", [](ProfileRecord& p) { p.liftOffDistance = 2; }},
        {"lift-off distance = -1", [](ProfileRecord& p) { p.liftOffDistance = -1; }},
        {"value of DPI stage 3 = 341", [](ProfileRecord& p) { p.dpiValue[2] = 341; }},
        {"value of DPI stage 8 = -1", [](ProfileRecord& p) { p.dpiValue[7] = -1; }},
        {"use of DPI stage 2 = 2", [](ProfileRecord& p) { p.dpiEnabled[1] = 2; }},
        {"brightness = 16", [](ProfileRecord& p) { p.brightness = 16; }},
        {"lighting speed = 10", [](ProfileRecord& p) { p.breathSpeed = 10; }},
        {"lighting speed = -1", [](ProfileRecord& p) { p.breathSpeed = -1; }},
        {"sleep timer = 256", [](ProfileRecord& p) { p.sleepTimer = 256; }},
        {"light-off timer = -1", [](ProfileRecord& p) { p.lightOffTimer = -1; }},
        {"current DPI stage = 8", [](ProfileRecord& p) { p.dpiStage = 8; }},
        {"polling rate = 9", [](ProfileRecord& p) { p.pollingRate = 9; }},
        {"move mode = 2", [](ProfileRecord& p) { p.moveMode = 2; }},
        {"ripple control = -1", [](ProfileRecord& p) { p.rippleControl = -1; }},
        {"angle snap = 2", [](ProfileRecord& p) { p.angleSnap = 2; }},
        {"lighting effect = 16", [](ProfileRecord& p) { p.lightMode = 16; }},
        {"key debounce = 256", [](ProfileRecord& p) { p.keyDebounce = 256; }},
        {"function of button 4 = 57", [](ProfileRecord& p) { p.buttons[3].assignment = 57; }},
        {"function of button 18 = 255", [](ProfileRecord& p) { p.buttons[17].assignment = 255; }},
        {"key combination modifiers of button 5 = 16",
         [](ProfileRecord& p) {
             // The modifiers are only judged while the button holds the shortcut kind; the next
             // test puts 0xFF on a button of another kind and expects no finding.
             p.buttons[4].assignment = kKindShortcut;
             p.buttons[4].shortcutModifiers = 16;
         }},
        {"macro repeat mode of button 6 = 3",
         [](ProfileRecord& p) {
             // AssignMacro takes the 1-based button number, so 6 fills buttons[5] and makes it a
             // macro button; only then are its repeat mode and loop count judged.
             test::AssignMacro(p, 6, test::kExampleMacro);
             p.buttons[5].macroRepeatMode = 3;
         }},
        {"macro loop count of button 6 = 256",
         [](ProfileRecord& p) {
             test::AssignMacro(p, 6, test::kExampleMacro);
             p.buttons[5].macroLoopCount = 256;
         }},
        {"DPI stages in use = 0", [](ProfileRecord& p) { p.dpiEnabled.fill(0); }},
    };
    for (const OutOfRangeCase& c : cases) {
        // A new factory profile for each row keeps the edits apart, so ElementsAre sees exactly
        // the one finding that the row causes.
        auto profile = test::DefaultProfile();
        c.edit(*profile);
        const ProfileFindings findings = CheckProfile(*profile);
        EXPECT_THAT(Descriptions(findings), ElementsAre(c.expected));
        // None of these edits touches the left click on button 1, so the only reason Sound() is
        // false is the out-of-range value.
        EXPECT_FALSE(findings.leftClickMissing) << c.expected;
        EXPECT_FALSE(findings.Sound()) << c.expected;
    }
}

// The edges of every range are sound, and so are the fields nothing sends: the macro and key
// combination settings of a button that holds another function, and the entries past the
// mouse's buttons.
TEST(ProfileChecks, ValuesAtTheEdgesOfTheirRangesAndUnsentFieldsAreSound) {
    auto profile = test::DefaultProfile();
    profile->liftOffDistance = 1;
    // Both ends of the stage range, 0 and 340, are present, along with 220 and 221 on either side
    // of where the encoder changes.
    profile->dpiValue = {340, 0, 1, 220, 221, 300, 0, 0};
    // One enabled stage is enough; dpiStage 7 still passes even though stage 8 is not enabled, so
    // the check does not tie the current stage to an enabled stage.
    profile->dpiEnabled = {0, 0, 1, 0, 0, 0, 0, 0};
    profile->brightness = 15;
    profile->breathSpeed = 9;
    profile->sleepTimer = 255;
    profile->lightOffTimer = 0;
    profile->dpiStage = 7;
    profile->pollingRate = 8;
    profile->lightMode = 15;
    // lightModeBle 200 and an all-ones lightColor produce no finding.
    profile->lightModeBle = 200;
    profile->keyDebounce = 255;
    profile->lightColor = 0xFFFFFFFF;
    // Kind 121 is accepted and 57 is rejected, while the factory kind 0 is also accepted, so the
    // accepted kinds are not one contiguous range.
    profile->buttons[1].assignment = 121;
    profile->buttons[2].assignment = kKindShortcut;
    profile->buttons[2].shortcutModifiers = 15;
    test::AssignMacro(*profile, 4, test::kExampleMacro);
    profile->buttons[3].macroRepeatMode = 2;
    profile->buttons[3].macroLoopCount = 255;
    test::AssignMacro(*profile, 5, test::kExampleMacro);
    // A loop count of 0 is accepted on a macro button.
    profile->buttons[4].macroLoopCount = 0;
    // buttons[5] still holds its factory kind, so its macro repeat mode and modifiers are never
    // judged, even at values that would fail on a macro or shortcut button.
    profile->buttons[5].macroRepeatMode = 9;
    profile->buttons[5].shortcutModifiers = 0xFF;
    // buttons[20] lies past the mouse's buttons and is not checked.
    profile->buttons[20].assignment = 255;

    const ProfileFindings findings = CheckProfile(*profile);
    EXPECT_THAT(Descriptions(findings), IsEmpty());
    EXPECT_TRUE(findings.Sound());
}

struct LeftClickCase {
    const char* name;
    Edit edit;
    bool missing;
};

// The rule looks at buttons 1..16: a left click on button 17 or 18 (the wheel's tilt) does not
// count.
TEST(ProfileChecks, ALeftClickMustBeOnOneOfTheFirstSixteenButtons) {
    // Both helpers take 0-based entries, so click(p, 15) puts the left click on button 16.
    const auto off = [](ProfileRecord& p, std::size_t entry) { p.buttons[entry].assignment = kKindButtonOff; };
    const auto click = [](ProfileRecord& p, std::size_t entry) { p.buttons[entry].assignment = kKindLeftClick; };
    const LeftClickCase cases[] = {
        {"factory", [](ProfileRecord&) {}, false},
        {"button 1 off", [&](ProfileRecord& p) { off(p, 0); }, true},
        {"button 1 a macro", [](ProfileRecord& p) { test::AssignMacro(p, 1, test::kExampleMacro); }, true},
        {"left click on button 16", [&](ProfileRecord& p) {
             off(p, 0);
             click(p, 15);
         }, false},
        {"left click on button 17", [&](ProfileRecord& p) {
             off(p, 0);
             click(p, 16);
         }, true},
    };
    for (const LeftClickCase& c : cases) {
        auto profile = test::DefaultProfile();
        c.edit(*profile);
        // HasLeftClick must agree with CheckProfile's flag, and the missing left click alone is
        // enough to make Sound() false.
        EXPECT_EQ(HasLeftClick(*profile), !c.missing) << c.name;
        const ProfileFindings findings = CheckProfile(*profile);
        EXPECT_EQ(findings.leftClickMissing, c.missing) << c.name;
        EXPECT_EQ(findings.Sound(), !c.missing) << c.name;
    }
}

// A damaged record keeps everything that is sound; what is not takes its factory value, and
// button 1 gets its factory left click back whole, the macro it held gone.
TEST(ProfileChecks, MendingPutsFactoryValuesWhereValuesAreOutOfRangeAndGivesButtonOneItsLeftClick) {
    auto profile = test::DefaultProfile();
    WriteTextField(profile->name, u"Kept");
    profile->lightColor = 0x123456;
    // dpiValue[1] = 100 is in range, so mending must keep it; dpiValue[2] = 5000 is out of range
    // and is replaced.
    profile->dpiValue[1] = 100;
    profile->dpiValue[2] = 5000;
    profile->pollingRate = 9;
    profile->sleepTimer = 300;
    profile->buttons[3].assignment = 57;
    // Button 1 becomes a named macro; after mending, the memcmp below needs the whole slot to
    // match the factory one, so the macro name and events are cleared as well.
    test::AssignMacro(*profile, 1, test::kExampleMacro);
    WriteTextField(profile->buttons[0].macroName, u"Combo");
    // Only the bad repeat mode on button 7 is reset, to 0; the button keeps its macro kind and its
    // events.
    test::AssignMacro(*profile, 7, test::kExampleMacro);
    profile->buttons[6].macroRepeatMode = 5;

    const ProfileFindings findings = MendProfile(*profile);

    // The findings do not follow the order of the edits: the sleep timer comes before the polling
    // rate even though it was edited after it.
    EXPECT_THAT(Descriptions(findings),
                ElementsAre("value of DPI stage 3 = 5000", "sleep timer = 300", "polling rate = 9",
                            "function of button 4 = 57", "macro repeat mode of button 7 = 5"));
    // The findings describe the record as it was before mending, so leftClickMissing stays true
    // even though button 1 now clicks.
    EXPECT_TRUE(findings.leftClickMissing);
    const auto factory = test::DefaultProfile();
    EXPECT_EQ(profile->dpiValue[2], factory->dpiValue[2]);
    EXPECT_EQ(profile->sleepTimer, factory->sleepTimer);
    EXPECT_EQ(profile->pollingRate, factory->pollingRate);
    EXPECT_EQ(profile->buttons[3].assignment, DefaultAssignment(3));
    EXPECT_EQ(profile->buttons[6].macroRepeatMode, 0);
    EXPECT_EQ(profile->buttons[6].assignment, kKindMacro) << "the rest of the macro button is sound";
    // memcmp covers the whole ButtonSlot, including fields the check never reads.
    EXPECT_EQ(std::memcmp(&profile->buttons[0], &factory->buttons[0], sizeof(ButtonSlot)), 0);
    EXPECT_EQ(ReadTextField(profile->name), u"Kept");
    EXPECT_EQ(profile->lightColor, 0x123456U);
    EXPECT_EQ(profile->dpiValue[1], 100);
    // A single pass of mending is enough to make the record sound.
    EXPECT_TRUE(CheckProfile(*profile).Sound());
}

// Only dpiStage, at 3, is in its own range, yet the values, the enables and the current stage all
// come back as factory values, so this part is replaced as one group.
TEST(ProfileChecks, MendingADpiPartWithoutAStageInUseGivesTheFactoryOne) {
    auto profile = test::DefaultProfile();
    profile->dpiValue = {0, 0, 0, 0, 0, 0, 0, 0};
    profile->dpiStage = 3;
    MendProfile(*profile);
    const auto factory = test::DefaultProfile();
    EXPECT_EQ(profile->dpiValue, factory->dpiValue);
    EXPECT_EQ(profile->dpiEnabled, factory->dpiEnabled);
    EXPECT_EQ(profile->dpiStage, factory->dpiStage);
    EXPECT_TRUE(CheckProfile(*profile).Sound());
}

// Button 1 is off but button 2 clicks, and pollingRate sits at its top edge 8; MendProfile must
// not change a single byte of this sound record, including bytes no check reads.
TEST(ProfileChecks, ASoundRecordIsLeftAsItIs) {
    auto profile = test::DefaultProfile();
    profile->buttons[0].assignment = kKindButtonOff;
    profile->buttons[1].assignment = kKindLeftClick;
    profile->pollingRate = 8;
    const ProfileRecord before = *profile;
    EXPECT_TRUE(MendProfile(*profile).Sound());
    EXPECT_EQ(std::memcmp(&before, profile.get(), sizeof(ProfileRecord)), 0);
}

}  // namespace
}  // namespace orvex
