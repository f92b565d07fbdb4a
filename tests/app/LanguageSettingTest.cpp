/*
 * Tests the choice of interface language. PrefersChinaChinese looks at the first non-empty of
 * lcAll, lcMessages and lang. ChooseLanguage keeps a stored id of 1 or 2 and otherwise picks from
 * the locale. StartupLanguage reads the id from CONFIG.ini in a data folder and stores it whenever
 * it was newly chosen.
 */
#include "app/LanguageSetting.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace orvex::app {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only lang is set, so it alone decides.
const LocaleEnvironment kChina{"", "", "zh_CN.UTF-8"};
const LocaleEnvironment kUnitedStates{"", "", "en_US.UTF-8"};

// Only the zh_CN territory counts, with any codeset or modifier; bare "zh" does not. A non-empty
// earlier variable wins, so "C.UTF-8" in lcAll hides zh_CN in lang.
TEST(PrefersChinaChinese, TheFirstNonEmptyLocaleVariableDecides) {
    const struct {
        LocaleEnvironment locale;
        bool chinaChinese;
    } cases[] = {
        {{"", "", "zh_CN.UTF-8"}, true},
        {{"", "", "zh_CN"}, true},
        {{"", "", "zh_CN.GB18030@stroke"}, true},
        {{"", "", "zh_TW.UTF-8"}, false},
        {{"", "", "zh_HK.UTF-8"}, false},
        {{"", "", "zh_SG.GBK"}, false},
        {{"", "", "zh"}, false},
        {{"", "", "en_US.UTF-8"}, false},
        {{"", "", ""}, false},
        {{"C.UTF-8", "", "zh_CN.UTF-8"}, false},
        {{"", "zh_CN.UTF-8", "en_US.UTF-8"}, true},
        {{"zh_CN.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrefersChinaChinese(c.locale), c.chinaChinese)
            << c.locale.lcAll << " / " << c.locale.lcMessages << " / " << c.locale.lang;
    }
}

// 1 is Chinese with lan/CN.xml, and 2 is English with lan/EN.xml. Any other stored value, such as
// -1 for a missing key, 0 or 3, is replaced by the locale's choice and marked newly chosen.
TEST(ChooseLanguage, KeepsAStoredLanguageAndOtherwiseFollowsTheInterfaceLanguage) {
    const struct {
        int stored;
        bool chinaChinese;
        int languageId;
        std::string_view file;
        bool newlyChosen;
    } cases[] = {
        {1, false, 1, "lan/CN.xml", false}, {2, true, 2, "lan/EN.xml", false},
        {-1, true, 1, "lan/CN.xml", true},  {-1, false, 2, "lan/EN.xml", true},
        {0, true, 1, "lan/CN.xml", true},   {3, false, 2, "lan/EN.xml", true},
    };
    for (const auto& c : cases) {
        const LanguageChoice choice = ChooseLanguage(c.stored, c.chinaChinese);
        EXPECT_EQ(choice.languageId, c.languageId) << c.stored << ' ' << c.chinaChinese;
        EXPECT_EQ(choice.languageFile, c.file) << c.stored << ' ' << c.chinaChinese;
        EXPECT_EQ(choice.newlyChosen, c.newlyChosen) << c.stored << ' ' << c.chinaChinese;
    }
}

TEST(StartupLanguage, TheFirstStartStoresTheInterfaceLanguage) {
    const test::TempDir chinese;
    const test::TempDir english;
    EXPECT_EQ(StartupLanguage(chinese.path(), kChina).languageFile, "lan/CN.xml");
    EXPECT_EQ(StartupLanguage(english.path(), kUnitedStates).languageFile, "lan/EN.xml");
    EXPECT_EQ(ReadText(chinese / "CONFIG.ini"), "[SETTING]\nlanId=1\n");
    EXPECT_EQ(ReadText(english / "CONFIG.ini"), "[SETTING]\nlanId=2\n");
}

// A stored id is not newly chosen, so nothing is written and the "\r\n" file keeps its exact
// bytes.
TEST(StartupLanguage, AStoredLanguageWinsAndTheFileIsLeftUntouched) {
    const test::TempDir dir;
    const std::string stored = "[SETTING]\r\nlanId=2\r\n";
    std::ofstream(dir / "CONFIG.ini", std::ios::binary) << stored;
    EXPECT_EQ(StartupLanguage(dir.path(), kChina).languageId, kLanguageEnglish);
    EXPECT_EQ(ReadText(dir / "CONFIG.ini"), stored);
}

// "abc" reads as 0, which is no language, so the locale decides and the result is stored over it.
TEST(StartupLanguage, AValueThatIsNoLanguageIsReplaced) {
    const test::TempDir dir;
    std::ofstream(dir / "CONFIG.ini", std::ios::binary) << "[SETTING]\nlanId=abc\n";
    EXPECT_EQ(StartupLanguage(dir.path(), kChina).languageId, kLanguageChinese);
    EXPECT_EQ(ReadLanguageSetting(dir.path()), kLanguageChinese);
}

// A plain file where the data folder should be makes storing fail, yet the chosen language is
// still returned.
TEST(StartupLanguage, AChoiceThatCannotBeStoredStaysInEffect) {
    const test::TempDir dir;
    std::ofstream(dir / "Data") << "a plain file where the data folder should be";
    EXPECT_EQ(StartupLanguage(dir / "Data", kChina).languageId, kLanguageChinese);
}

}  // namespace
}  // namespace orvex::app
