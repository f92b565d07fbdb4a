/*
 * Checks the naming rules for stored records. NameExists compares names ignoring letter case,
 * including outside ASCII, and reads a name only up to its terminator. CreateDefaultProfile
 * appends a profile named after a number, adding "_k" while that name is taken. FreeName keeps a
 * free name, cuts a long one to its field and makes room for the suffix. IsFreeNameOf accepts
 * exactly the names FreeName can make. Each list is built from plain names by ProfilesNamed or
 * MacrosNamed.
 */
#include "storage/RecordNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/StoreTestSupport.h"

namespace orvex::storage {
namespace {

// Each entry is a factory-default profile from test::NamedProfile, appended in the given order, so
// At(i) carries names[i].
ProfileList ProfilesNamed(const std::vector<std::u16string_view>& names) {
    ProfileList profiles;
    for (const std::u16string_view name : names) {
        profiles.Append(test::NamedProfile(name));
    }
    return profiles;
}

// Only the name field of each default MacroRecord is written; everything else keeps its default,
// so a case differs from another only in the names.
MacroLibrary MacrosNamed(const std::vector<std::u16string>& names) {
    MacroLibrary macros;
    for (const std::u16string& name : names) {
        WriteTextField(macros.Append(std::make_unique<MacroRecord>()).name, name);
    }
    return macros;
}

TEST(NameExists, ComparesIgnoringLetterCase) {
    const struct {
        std::u16string_view stored;
        std::u16string_view asked;
        bool exists;
    } cases[] = {
        {u"Profile1", u"PROFILE1", true},
        {u"Profile1", u"Profile10", false},
        {u"Profile1", u"Profile", false},
        {u"\u00C4rger", u"\u00E4RGER", true},              // Latin-1
        {u"\u00D7", u"\u00F7", false},                     // multiplication and division sign are no letter pair
        {u"\u0391\u0392\u0393", u"\u03B1\u03B2\u03B3", true},  // Greek
        {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u043F\u0420\u0418\u0412\u0415\u0422", true},  // Cyrillic
        {u"\u0401", u"\u0451", true},                      // Cyrillic Io
        {u"\uFF21", u"\uFF41", true},                      // full-width A
        {u"\u914D\u7F6E1", u"\u914D\u7F6E1", true},        // CJK has no case
        {u"\u00DF", u"SS", false},                         // one unit never folds to two
    };
    for (const auto& c : cases) {
        // "Other" comes first, so a match must be found past index 0 and a mismatch must also pass
        // over a non-matching name.
        const ProfileList profiles = ProfilesNamed({u"Other", c.stored});
        EXPECT_EQ(NameExists(profiles, c.asked), c.exists) << ToUtf8(c.stored) << " / " << ToUtf8(c.asked);
    }
    // An empty list holds no name, not even the empty one.
    EXPECT_FALSE(NameExists(ProfileList{}, u""));
}

TEST(NameExists, ReadsTheNameOnlyUpToItsTerminator) {
    ProfileList profiles = ProfilesNamed({u"Game"});
    // Index 10 lies past the four letters of "Game" and their terminator, so a comparison that
    // reads the whole field would see "Gamex" and fail.
    profiles.At(0).name[10] = u'x';  // stale text after the terminator
    EXPECT_TRUE(NameExists(profiles, u"game"));
}

TEST(CreateDefaultProfile, NamesAfterTheNextNumberAndAddsASuffixWhileTaken) {
    ProfileList profiles = ProfilesNamed({u"Profile3", u"profile3_1"});
    // With two profiles the expected number is 3. "Profile3" is taken, and "profile3_1" is taken
    // in another case, so the name becomes "Profile3_2" and the record goes to index 2.
    const ProfileRecord& created = CreateDefaultProfile(profiles, u"Profile");

    ASSERT_EQ(profiles.Size(), 3u);
    EXPECT_EQ(&created, &profiles.At(2));
    EXPECT_EQ(NameOf(created), u"Profile3_2");
    // Comparing every byte with a fresh NamedProfile, whose sleepTimer is 10, checks that the new
    // record holds the factory settings and the name and nothing left over.
    EXPECT_EQ(std::memcmp(&created, test::NamedProfile(u"Profile3_2").get(), sizeof(ProfileRecord)), 0);

    // Three profiles now give the number 4, and "Profile4" is free, so no suffix is added.
    EXPECT_EQ(NameOf(CreateDefaultProfile(profiles, u"Profile")), u"Profile4");
}

TEST(FreeName, CutsNamesToFitKeepingTheSuffixWhole) {
    const std::u16string a120(120, u'a');
    const auto as = [](std::size_t count, std::u16string_view suffix = u"") {
        return std::u16string(count, u'a') + std::u16string(suffix);
    };
    // The 99-unit cut and its forms _1 to _9, each cut to 97 units, are all taken. The next
    // suffix, "_10", needs three units, so 96 letters remain.
    std::set<std::u16string> firstTen{as(99)};
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        firstTen.insert(as(97, std::u16string{u'_', digit}));
    }
    const struct {
        const char* what;
        std::u16string name;
        std::size_t units;
        std::set<std::u16string> taken;
        std::u16string expected;
    } cases[] = {
        {"free name stays", u"Fast", 23, {u"Slow"}, u"Fast"},
        {"taken name gets _1", u"Fast", 23, {u"Fast"}, u"Fast_1"},
        {"then _2", u"Fast", 23, {u"Fast", u"Fast_1"}, u"Fast_2"},
        {"long name is cut", a120, 99, {}, as(99)},
        {"cut name taken: cut further for the suffix", a120, 99, {as(99)}, as(97, u"_1")},
        {"two-digit suffix cuts one more", a120, 99, firstTen, as(96, u"_10")},
        {"macro field", a120, 23, {as(23)}, as(21, u"_1")},
        {"surrogate pair is not split", u"abcdefghijklmnopqrstuv\U0001F600", 23, {}, u"abcdefghijklmnopqrstuv"},
    };
    for (const auto& c : cases) {
        // This overload asks the given predicate, which compares exactly. Case folding belongs to
        // the list overload below.
        const std::u16string result =
            FreeName(c.name, c.units, [&c](std::u16string_view candidate) { return c.taken.contains(std::u16string(candidate)); });
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

// The free name a record joining a list gets: the list's names are compared as NameExists
// compares them, and the name is cut to the record's field.
TEST(FreeName, InAListComparesIgnoringCaseAndFitsTheField) {
    const auto as = [](std::size_t count, std::u16string_view suffix = u"") {
        return std::u16string(count, u'a') + std::u16string(suffix);
    };
    // "M" and "m_1" to "m_99" are all taken once case is ignored, so the first free suffix is
    // _100.
    std::vector<std::u16string> mBesideHundred{u"M"};
    // For the 23-unit macro field: the cut name and its forms _1 to _9 with 21 letters are taken,
    // so "_10" leaves 20 letters.
    std::vector<std::u16string> firstTenCut{as(23)};
    for (int k = 1; k < 100; ++k) {
        mBesideHundred.push_back(u"m_" + ToUtf16(std::to_string(k)));
        if (k < 10) {
            firstTenCut.push_back(as(21, u"_" + ToUtf16(std::to_string(k))));
        }
    }
    const struct {
        const char* what;
        std::vector<std::u16string> macros;
        std::u16string name;
        std::u16string expected;
    } cases[] = {
        {"free name stays", {u"Slow"}, u"Fast", u"Fast"},
        {"a free name stays beside its suffixed forms", {u"Fast_1"}, u"Fast", u"Fast"},
        {"taken in another case", {u"fast"}, u"FAST", u"FAST_1"},
        {"suffixes taken in other cases", {u"Fast", u"FAST_1", u"fast_2"}, u"Fast", u"Fast_3"},
        {"the first free suffix, also below a taken one", {u"Fast", u"Fast_2"}, u"Fast", u"Fast_1"},
        {"Greek letters fold", {u"\u0391\u0392\u0393"}, u"\u03B1\u03B2\u03B3", u"\u03B1\u03B2\u03B3_1"},
        {"a hundred taken", mBesideHundred, u"M", u"M_100"},
        {"a long name is cut to the field", {}, as(30), as(23)},
        {"a cut name taken: cut further for the suffix", {as(23)}, as(30), as(21, u"_1")},
        {"a two-digit suffix cuts one more", firstTenCut, as(30), as(20, u"_10")},
        {"an empty name taken", {u""}, u"", u"_1"},
    };
    for (const auto& c : cases) {
        // Here the field size comes from the list's record type; the macro cases fit 23 units.
        EXPECT_EQ(FreeName(MacrosNamed(c.macros), c.name), c.expected) << c.what;
    }
    // The profile field fits 99 units. The 120 letters cut to 99 are taken, and so is the
    // 97-letter "_1", so "_2" follows.
    EXPECT_EQ(FreeName(ProfilesNamed({as(97, u"_1"), as(99)}), as(120)), as(97, u"_2")) << "the profile's field";
}

// The names FreeName can make from a base, and nothing else: the base or the base with "_k"
// (k counting from 1), cut as FreeName cuts, in any letter case.
TEST(IsFreeNameOf, KnowsTheNamesFreeNameMakes) {
    const std::u16string a30(30, u'a');
    const struct {
        std::u16string name;
        std::u16string base;
        bool made;
    } cases[] = {
        {u"Combo", u"Combo", true},
        {u"COMBO", u"combo", true},
        {u"Combo_1", u"Combo", true},
        {u"combo_12", u"Combo", true},
        {u"Combo_0", u"Combo", false},
        {u"Combo_01", u"Combo", false},
        {u"Combo_", u"Combo", false},
        {u"Combo_x", u"Combo", false},
        {u"Combo_1_1", u"Combo", false},
        {u"Combo", u"Combo_1", false},
        {u"Other_1", u"Combo", false},
        {std::u16string(23, u'a'), a30, true},
        {std::u16string(21, u'a') + u"_1", a30, true},
        {std::u16string(22, u'a') + u"_1", a30, false},
    };
    for (const auto& c : cases) {
        // With 23 units the 30-letter base cuts to 23 letters, or to 21 with "_1". 22 letters plus
        // "_1" is 24 units, which FreeName never makes.
        EXPECT_EQ(IsFreeNameOf(c.name, c.base, 23), c.made) << ToUtf8(c.name) << " from " << ToUtf8(c.base);
    }
}

}  // namespace
}  // namespace orvex::storage
