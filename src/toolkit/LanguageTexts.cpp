/*
 * Loads a language file with pugixml into a sorted map from key to text. Texts are looked up with
 * a string_view key, so the key is not copied.
 */
#include "toolkit/LanguageTexts.h"

#include <pugixml.hpp>

namespace orvex::toolkit {

std::optional<LanguageTexts> LanguageTexts::Load(const std::filesystem::path& file, std::string& error) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str());
    if (!parsed) {
        error = file.string() + ": " + parsed.description();
        return std::nullopt;
    }
    const pugi::xml_node root = document.child("Language");
    if (!root) {
        error = file.string() + ": no <Language> element";
        return std::nullopt;
    }
    LanguageTexts texts;
    for (const pugi::xml_node entry : root.children("Text")) {
        // A key given twice keeps its last text, and an entry without a key attribute is stored
        // under the empty key.
        texts.texts_.insert_or_assign(entry.attribute("key").as_string(), entry.child_value());
    }
    return texts;
}

const std::string& LanguageTexts::Text(std::string_view key) const {
    // The empty string is static, so the reference returned for a missing key stays valid.
    static const std::string kEmpty;
    const auto found = texts_.find(key);
    return found == texts_.end() ? kEmpty : found->second;
}

bool LanguageTexts::Contains(std::string_view key) const { return texts_.find(key) != texts_.end(); }

}  // namespace orvex::toolkit
