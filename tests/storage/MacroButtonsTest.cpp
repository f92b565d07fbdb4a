// A button's copy of a macro: made when the macro is chosen, refreshed from the library by name
// after the library was edited, reset when its macro is gone.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "device/model/ProfileRecord.h"
#include "device/model/TextField.h"
#include "storage/MacroButtons.h"

namespace orvex::storage {
namespace {

MacroRecord& AddMacro(MacroLibrary& macros, std::u16string_view name, std::int32_t eventCount, std::uint8_t code) {
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, name);
    macro->eventCount = eventCount;
    for (MacroEvent& event : macro->events) {
        event = {code, kActionPressed, 25};
    }
    return macros.Append(std::move(macro));
}

ProfileRecord DefaultProfile() {
    ProfileRecord profile;
    ApplyDefaults(profile);
    return profile;
}

TEST(MacroButtonsTest, AssigningCopiesTheWholeMacroWithThePlayback) {
    MacroLibrary macros;
    AddMacro(macros, u"First", 3, 4);
    const MacroRecord& full = AddMacro(macros, u"Full", 46, 9);
    ButtonSlot slot;
    AssignMacro(slot, macros, 1, {2, 200});
    EXPECT_EQ(slot.assignment, kKindMacro);
    EXPECT_EQ(slot.macroIndex, 1);
    EXPECT_EQ(slot.macroRepeatMode, 2);
    EXPECT_EQ(slot.macroLoopCount, 200);
    EXPECT_EQ(ReadTextField(slot.macroName), u"Full");
    EXPECT_EQ(slot.macroEventCount, 46);
    EXPECT_EQ(std::memcmp(slot.macroEvents.data(), full.events.data(), sizeof(MacroEvents)), 0);
}

// The library was edited: one macro renamed in letter case and changed, one deleted.
TEST(MacroButtonsTest, RelinkingFollowsTheLibraryByNameAndResetsButtonsWhoseMacroIsGone) {
    MacroLibrary before;
    AddMacro(before, u"Combo", 2, 4);
    AddMacro(before, u"Gone", 5, 5);
    ProfileRecord profile = DefaultProfile();
    AssignMacro(profile.buttons[2], before, 0, {1, 7});
    AssignMacro(profile.buttons[5], before, 1, {0, 3});
    // A button that is no longer a macro button but still names a macro takes part too.
    WriteTextField(profile.buttons[7].macroName, u"combo");
    // Buttons 12 and later are left alone.
    AssignMacro(profile.buttons[12], before, 1, {0, 3});
    const ButtonSlot untouched = profile.buttons[12];

    MacroLibrary after;
    AddMacro(after, u"Other", 1, 6);
    const MacroRecord& edited = AddMacro(after, u"COMBO", 9, 8);

    EXPECT_TRUE(RelinkMacroButtons(profile, after));

    const ButtonSlot& relinked = profile.buttons[2];
    EXPECT_EQ(relinked.assignment, kKindMacro);
    EXPECT_EQ(relinked.macroIndex, 0) << "the position stays";
    EXPECT_EQ(relinked.macroRepeatMode, 1);
    EXPECT_EQ(relinked.macroLoopCount, 7);
    EXPECT_EQ(ReadTextField(relinked.macroName), u"COMBO");
    EXPECT_EQ(relinked.macroEventCount, 9);
    EXPECT_EQ(std::memcmp(relinked.macroEvents.data(), edited.events.data(), sizeof(MacroEvents)), 0);

    ButtonSlot reset;
    reset.assignment = DefaultAssignment(5);
    reset.macroIndex = -1;
    EXPECT_EQ(std::memcmp(&profile.buttons[5], &reset, sizeof(ButtonSlot)), 0);

    EXPECT_EQ(profile.buttons[7].assignment, DefaultAssignment(7));
    EXPECT_EQ(profile.buttons[7].macroEventCount, 9);
    EXPECT_EQ(std::memcmp(&profile.buttons[12], &untouched, sizeof(ButtonSlot)), 0);
}

TEST(MacroButtonsTest, AProfileWithoutMacroButtonsIsNotTouched) {
    MacroLibrary macros;
    AddMacro(macros, u"Combo", 2, 4);
    ProfileRecord profile = DefaultProfile();
    const ProfileRecord before = profile;
    EXPECT_FALSE(RelinkMacroButtons(profile, macros));
    EXPECT_EQ(std::memcmp(&profile, &before, sizeof(ProfileRecord)), 0);
}

// What a save cut short between a changed library and the profiles that follow it leaves: only
// macro buttons 0..11 whose macro the library lacks are reset; a macro the library holds in
// another letter case, a button of another kind that still names a macro and the buttons past
// 11 stay as they are.
TEST(MacroButtonsTest, OnlyMacroButtonsWhoseMacroTheLibraryLacksAreReset) {
    MacroLibrary before;
    AddMacro(before, u"Combo", 2, 4);
    AddMacro(before, u"Gone", 5, 5);
    RecordList<ProfileRecord> profiles;
    ProfileRecord& first = profiles.Append(std::make_unique<ProfileRecord>(DefaultProfile()));
    AssignMacro(first.buttons[2], before, 0, {1, 7});
    AssignMacro(first.buttons[5], before, 1, {0, 3});
    AssignMacro(first.buttons[7], before, 1, {0, 3});
    first.buttons[7].assignment = kKindLeftClick;
    AssignMacro(first.buttons[12], before, 1, {0, 3});
    ProfileRecord& second = profiles.Append(std::make_unique<ProfileRecord>(DefaultProfile()));
    AssignMacro(second.buttons[0], before, 1, {2, 1});
    ProfileRecord expectedFirst = first;
    ProfileRecord expectedSecond = second;
    for (auto [expected, entry] : {std::pair{&expectedFirst, std::size_t{5}}, std::pair{&expectedSecond, std::size_t{0}}}) {
        expected->buttons[entry] = ButtonSlot{};
        expected->buttons[entry].assignment = DefaultAssignment(entry);
        expected->buttons[entry].macroIndex = -1;
    }

    MacroLibrary after;
    AddMacro(after, u"COMBO", 2, 4);

    EXPECT_EQ(ResetButtonsOfMissingMacros(profiles, after), 2U);
    EXPECT_EQ(std::memcmp(&first, &expectedFirst, sizeof(ProfileRecord)), 0);
    EXPECT_EQ(std::memcmp(&second, &expectedSecond, sizeof(ProfileRecord)), 0);
    EXPECT_EQ(ResetButtonsOfMissingMacros(profiles, after), 0U) << "mended once";
}

}  // namespace
}  // namespace orvex::storage
