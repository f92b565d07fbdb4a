#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::toolkit {

// The texts of one language file ("res/lan/EN.xml", "res/lan/CN.xml"): language keys mapped
// to UTF-8 texts. A file is a <Language> element holding <Text key="...">text</Text> entries.
class LanguageTexts {
public:
    // Reads a language file; on failure returns nothing and says why in error.
    static std::optional<LanguageTexts> Load(const std::filesystem::path& file, std::string& error);

    // The text of key, or the empty text when the file has no such key.
    [[nodiscard]] const std::string& Text(std::string_view key) const;
    [[nodiscard]] bool Contains(std::string_view key) const;
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& Entries() const { return texts_; }

private:
    std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvex::toolkit
