/*
 * Tests DetectChanges, which compares an edited record with the last applied one and returns
 * SectionFlags saying which parts must be sent again: dpi, polling, lighting, buttons, and one
 * macro flag per button entry. Each case copies the factory profile, changes one field and expects
 * exactly one section, or none for fields that no flag covers. The last test checks identical
 * records and several sections at once.
 */
#include "device/model/SectionFlags.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "support/Profiles.h"

namespace orvex {

// gtest finds PrintTo through argument-dependent lookup, so it must sit in namespace orvex,
// outside the anonymous namespace; it prints the 0-based entries whose macro flag is set.
void PrintTo(const SectionFlags& flags, std::ostream* out) {
    *out << "dpi " << flags.dpi << " polling " << flags.polling << " lighting " << flags.lighting << " buttons "
         << flags.buttons << " macros";
    for (std::size_t entry = 0; entry < flags.macro.size(); ++entry) {
        if (flags.macro[entry]) {
            *out << ' ' << entry;
        }
    }
}

namespace {

struct ChangeCase {
    std::string field;
    std::function<void(ProfileRecord&)> edit;
    SectionFlags expected;
};

// The designated initializers leave every other flag at its default of false, so each helper marks
// exactly one section.
SectionFlags Dpi() { return {.dpi = true}; }
SectionFlags Polling() { return {.polling = true}; }
SectionFlags Lighting() { return {.lighting = true}; }
SectionFlags Buttons() { return {.buttons = true}; }
SectionFlags ButtonsAndMacro(std::size_t entry) {
    SectionFlags flags{.buttons = true};
    flags.macro[entry] = true;
    return flags;
}

TEST(DetectChanges, EachFieldMarksItsSectionOnly) {
    // The sections are not grouped by feature: key debounce and both timers mark lighting, while
    // lift-off distance, ripple control, angle snap and the DPI colours mark dpi. Changing a
    // macro's name or event count marks only buttons, but its loop count, repeat mode, extra value
    // or events also mark that entry's macro flag. Even buttons[20], which is never sent, marks
    // buttons.
    const ChangeCase cases[] = {
        {"name", [](ProfileRecord& p) { p.name[0] = u'X'; }, {}},
        {"moveMode", [](ProfileRecord& p) { p.moveMode = 1; }, {}},
        {"spareColor", [](ProfileRecord& p) { p.spareColor[2] = 0x0000FF; }, {}},
        {"reservedText1", [](ProfileRecord& p) { p.reservedText1[7] = u'a'; }, {}},
        {"reserved2200", [](ProfileRecord& p) { p.reserved2200 = 9; }, {}},
        {"pollingRate", [](ProfileRecord& p) { p.pollingRate = 0; }, Polling()},
        {"dpiStage", [](ProfileRecord& p) { p.dpiStage = 5; }, Dpi()},
        {"reserved2224", [](ProfileRecord& p) { p.reserved2224 = 1; }, Dpi()},
        {"reserved2232", [](ProfileRecord& p) { p.reserved2232 = 1; }, Dpi()},
        {"liftOffDistance", [](ProfileRecord& p) { p.liftOffDistance = 1; }, Dpi()},
        {"rippleControl", [](ProfileRecord& p) { p.rippleControl = 1; }, Dpi()},
        {"angleSnap", [](ProfileRecord& p) { p.angleSnap = 1; }, Dpi()},
        {"dpiValue[7]", [](ProfileRecord& p) { p.dpiValue[7] = 300; }, Dpi()},
        {"dpiValueSpare[0]", [](ProfileRecord& p) { p.dpiValueSpare[0] = 3; }, Dpi()},
        {"dpiEnabled[3]", [](ProfileRecord& p) { p.dpiEnabled[3] = 0; }, Dpi()},
        {"dpiColor[5]", [](ProfileRecord& p) { p.dpiColor[5] = 0x010203; }, Dpi()},
        {"lightMode", [](ProfileRecord& p) { p.lightMode = 3; }, Lighting()},
        {"lightModeBle", [](ProfileRecord& p) { p.lightModeBle = 7; }, Lighting()},
        {"breathSpeed", [](ProfileRecord& p) { p.breathSpeed = 1; }, Lighting()},
        {"brightness", [](ProfileRecord& p) { p.brightness = 2; }, Lighting()},
        {"keyDebounce", [](ProfileRecord& p) { p.keyDebounce = 7; }, Lighting()},
        {"lightColor", [](ProfileRecord& p) { p.lightColor = 0x00FF00; }, Lighting()},
        {"sleepTimer", [](ProfileRecord& p) { p.sleepTimer = 0x3C; }, Lighting()},
        {"lightOffTimer", [](ProfileRecord& p) { p.lightOffTimer = 9; }, Lighting()},
        {"buttons[3].assignment", [](ProfileRecord& p) { p.buttons[3].assignment = 13; }, Buttons()},
        {"buttons[20], an unused entry", [](ProfileRecord& p) { p.buttons[20].shortcutKey = 4; }, Buttons()},
        {"buttons[4].macroName", [](ProfileRecord& p) { p.buttons[4].macroName[0] = u'M'; }, Buttons()},
        {"buttons[4].macroEventCount", [](ProfileRecord& p) { p.buttons[4].macroEventCount = 2; }, Buttons()},
        {"buttons[4].macroLoopCount", [](ProfileRecord& p) { p.buttons[4].macroLoopCount = 3; },
         ButtonsAndMacro(4)},
        {"buttons[0].macroRepeatMode", [](ProfileRecord& p) { p.buttons[0].macroRepeatMode = 2; },
         ButtonsAndMacro(0)},
        {"buttons[9].macroExtra", [](ProfileRecord& p) { p.buttons[9].macroExtra = 1; }, ButtonsAndMacro(9)},
        {"buttons[17].macroEvents[45]", [](ProfileRecord& p) { p.buttons[17].macroEvents[45].delay = 1; },
         ButtonsAndMacro(17)},
    };
    const auto applied = test::DefaultProfile();
    for (const ChangeCase& change : cases) {
        // Each case edits its own copy of the applied record, so the lambda's edit is the only
        // difference.
        auto edited = std::make_unique<ProfileRecord>(*applied);
        change.edit(*edited);
        EXPECT_EQ(DetectChanges(*edited, *applied), change.expected) << change.field;
    }
}

TEST(DetectChanges, IdenticalRecordsMarkNothingAndEveryDifferenceIsFound) {
    const auto applied = test::DefaultProfile();
    EXPECT_EQ(DetectChanges(*applied, *applied), SectionFlags{});

    auto edited = std::make_unique<ProfileRecord>(*applied);
    edited->pollingRate = 0;
    edited->dpiStage = 0;
    edited->lightColor = 1;
    // AssignMacro numbers buttons from 1, so buttons 2 and 18 set macro[1] and macro[17]; the
    // change of assignment also marks buttons.
    test::AssignMacro(*edited, 2, test::kExampleMacro);
    test::AssignMacro(*edited, 18, test::kExampleMacro);
    SectionFlags expected{.dpi = true, .polling = true, .lighting = true, .buttons = true};
    expected.macro[1] = true;
    expected.macro[17] = true;
    EXPECT_EQ(DetectChanges(*edited, *applied), expected);
}

}  // namespace
}  // namespace orvex
