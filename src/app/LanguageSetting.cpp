/*
 * Chooses the interface language the program starts in and stores it as the "lanId" value of the
 * settings file. StartupLanguage reads the stored id and reads the locale from LC_ALL, LC_MESSAGES
 * and LANG. ChooseLanguage keeps a stored Chinese or English id, or else picks by whether that
 * locale is zh_CN. A pick made that way is written back, so later starts read it instead of the
 * locale.
 */
#include "app/LanguageSetting.h"

#include <array>

#include "app/Environment.h"
#include "app/IniFile.h"
#include "app/SettingsFile.h"

namespace orvex::app {
namespace {

constexpr std::string_view kKey = "lanId";

}  // namespace

std::string_view LanguageFileOf(int languageId) {
    // Every id but Chinese gets the English file, kLanguageNotChosen and 0 included.
    return languageId == kLanguageChinese ? "lan/CN.xml" : "lan/EN.xml";
}

int ReadLanguageSetting(const std::filesystem::path& dataDirectory) {
    return ReadIniInt(SettingsFile(dataDirectory), kSettingsSection, kKey, kLanguageNotChosen);
}

bool SaveLanguageSetting(const std::filesystem::path& dataDirectory, int languageId, std::string& error) {
    return WriteIniString(SettingsFile(dataDirectory), kSettingsSection, kKey, std::to_string(languageId), error);
}

LocaleEnvironment SystemLocaleEnvironment() {
    return {EnvironmentVariable("LC_ALL"), EnvironmentVariable("LC_MESSAGES"), EnvironmentVariable("LANG")};
}

bool PrefersChinaChinese(const LocaleEnvironment& locale) {
    // Stays empty when all three variables are empty, and the final comparison then fails. For
    // "zh_CN.UTF-8" the cut at the first '.' or '@' leaves "zh_CN". A name with neither is
    // compared whole.
    std::string_view name;
    for (const std::string_view variable : std::array<std::string_view, 3>{locale.lcAll, locale.lcMessages, locale.lang}) {
        // The first set variable decides even if it names another language: LC_ALL=en_US with
        // LANG=zh_CN gives false.
        if (!variable.empty()) {
            name = variable;
            break;
        }
    }
    // language_territory, then ".codeset" and "@modifier"
    return name.substr(0, name.find_first_of(".@")) == "zh_CN";
}

LanguageChoice ChooseLanguage(int storedId, bool chinaChinese) {
    // A missing key (-1) or any other number, such as 7, counts as no choice and is chosen again.
    if (storedId == kLanguageChinese || storedId == kLanguageEnglish) {
        return {storedId, LanguageFileOf(storedId), false};
    }
    const int chosen = chinaChinese ? kLanguageChinese : kLanguageEnglish;
    return {chosen, LanguageFileOf(chosen), true};
}

LanguageChoice StartupLanguage(const std::filesystem::path& dataDirectory, const LocaleEnvironment& locale) {
    const LanguageChoice choice = ChooseLanguage(ReadLanguageSetting(dataDirectory), PrefersChinaChinese(locale));
    if (choice.newlyChosen) {
        std::string ignored;
        // The error text is dropped and the choice is returned whether or not the write succeeded.
        SaveLanguageSetting(dataDirectory, choice.languageId, ignored);
    }
    return choice;
}

}  // namespace orvex::app
