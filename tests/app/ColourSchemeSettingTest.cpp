/*
 * Tests the colour scheme chosen at start. StartupColourScheme reads "skin" from CONFIG.ini's
 * [SETTING] section and calls the desktop query only when no valid value is stored.
 * SaveColourSchemeSetting writes the key, and ReadColourSchemeSetting reads it back.
 */
#include "app/ColourSchemeSetting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace orvex::app {
namespace {

using toolkit::ColourScheme;

// Binary mode so that the text is compared byte for byte; a missing file gives an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stored choice wins and the desktop is not even asked; without one (or with a value that is
// no scheme) the desktop's preference decides, and the dark scheme where it states none.
TEST(StartupColourScheme, KeepsTheStoredChoiceElseFollowsTheDesktop) {
    const struct {
        const char* config;  // nullptr: no CONFIG.ini
        std::optional<ColourScheme> desktop;
        ColourScheme shown;
        // Whether the desktop query was called, which is checked separately from the scheme it led
        // to.
        bool desktopAsked;
    } cases[] = {
        {nullptr, std::nullopt, ColourScheme::Dark, true},
        {nullptr, ColourScheme::Light, ColourScheme::Light, true},
        {nullptr, ColourScheme::Dark, ColourScheme::Dark, true},
        {"[SETTING]\nlanId=2\n", ColourScheme::Light, ColourScheme::Light, true},
        {"[SETTING]\nskin=light\n", ColourScheme::Dark, ColourScheme::Light, false},
        {"[SETTING]\nskin=dark\n", ColourScheme::Light, ColourScheme::Dark, false},
        {"[setting]\n SKIN = light \n", std::nullopt, ColourScheme::Light, false},
        {"[SETTING]\nskin=blue\n", ColourScheme::Light, ColourScheme::Light, true},
        {"[SETTING]\nskin=\n", std::nullopt, ColourScheme::Dark, true},
        {"[OTHER]\nskin=light\n", std::nullopt, ColourScheme::Dark, true},
    };
    // Section and key names match regardless of case, and spaces around them are trimmed. A value
    // other than light or dark, or an empty one, counts as unset. The key in another section is
    // not seen.
    for (const auto& c : cases) {
        const test::TempDir data;
        if (c.config != nullptr) {
            std::ofstream(data / "CONFIG.ini") << c.config;
        }
        bool asked = false;
        // The callback marks that it ran and answers with the case's desktop preference, where
        // nullopt means the desktop states none.
        const ColourScheme shown = StartupColourScheme(data.path(), [&] {
            asked = true;
            return c.desktop;
        });
        const std::string what = c.config != nullptr ? c.config : "(no file)";
        EXPECT_EQ(shown, c.shown) << what;
        EXPECT_EQ(asked, c.desktopAsked) << what;
    }
}

TEST(StartupColourScheme, WithoutAWayToAskTheDesktopStartsDark) {
    const test::TempDir data;
    // An empty function object means there is no desktop to ask, so the dark scheme is used.
    EXPECT_EQ(StartupColourScheme(data.path(), {}), ColourScheme::Dark);
    EXPECT_FALSE(std::filesystem::exists(data / "CONFIG.ini")) << "following the desktop stores nothing";
}

// The key is added after the keys already there. A second save replaces its value in place, so the
// key never appears twice.
TEST(SaveColourSchemeSetting, StoresTheChoiceBesideTheOtherSettingsAndReadsItBack) {
    const test::TempDir data;
    std::ofstream(data / "CONFIG.ini") << "[SETTING]\nlanId=1\nautostart=1\n";
    std::string error;
    ASSERT_TRUE(SaveColourSchemeSetting(data.path(), ColourScheme::Light, error)) << error;
    EXPECT_EQ(ReadText(data / "CONFIG.ini"), "[SETTING]\nlanId=1\nautostart=1\nskin=light\n");
    EXPECT_EQ(ReadColourSchemeSetting(data.path()), ColourScheme::Light);

    ASSERT_TRUE(SaveColourSchemeSetting(data.path(), ColourScheme::Dark, error)) << error;
    EXPECT_EQ(ReadText(data / "CONFIG.ini"), "[SETTING]\nlanId=1\nautostart=1\nskin=dark\n");
    EXPECT_EQ(ReadColourSchemeSetting(data.path()), ColourScheme::Dark);
}

}  // namespace
}  // namespace orvex::app
