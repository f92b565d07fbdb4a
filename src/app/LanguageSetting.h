#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvex::app {

// The language setting: key "lanId" of section "SETTING" in "CONFIG.ini" in the data folder.
inline constexpr int kLanguageChinese = 1;
inline constexpr int kLanguageEnglish = 2;
inline constexpr int kLanguageNotChosen = -1;

// The language file of a language id: "lan/CN.xml" for Chinese, "lan/EN.xml" for any other.
std::string_view LanguageFileOf(int languageId);

// The stored language id; kLanguageNotChosen when the file, the section or the key is missing.
int ReadLanguageSetting(const std::filesystem::path& dataDirectory);

// Stores languageId (written as "%d"), keeping the rest of the file.
bool SaveLanguageSetting(const std::filesystem::path& dataDirectory, int languageId, std::string& error);

// The locale variables that name the language of messages, as the environment holds them.
struct LocaleEnvironment {
    std::string lcAll;       // LC_ALL
    std::string lcMessages;  // LC_MESSAGES
    std::string lang;        // LANG
};

LocaleEnvironment SystemLocaleEnvironment();

// Whether the user's interface language is Chinese as used in the People's Republic of China:
// the first non-empty one of LC_ALL, LC_MESSAGES and LANG names the locale "zh_CN" (with any
// codeset or modifier). Every other locale, the other Chinese ones included, does not count.
bool PrefersChinaChinese(const LocaleEnvironment& locale);

struct LanguageChoice {
    int languageId = kLanguageEnglish;
    std::string_view languageFile;  // relative to the skin folder
    bool newlyChosen = false;       // the stored value was not a language, so the choice must be stored
};

// Keeps a stored Chinese or English choice; anything else is replaced by the interface
// language: Chinese for China Chinese, English for everything else.
LanguageChoice ChooseLanguage(int storedId, bool chinaChinese);

// The language the program starts in: reads the setting, chooses, and stores a new choice so
// that it holds from the first run on (a failed store is ignored; the choice stays in effect).
LanguageChoice StartupLanguage(const std::filesystem::path& dataDirectory, const LocaleEnvironment& locale);

}  // namespace orvex::app
