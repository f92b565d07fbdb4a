#include "toolkit/ResourceManager.h"

#include <utility>

namespace orvex::toolkit {

ResourceManager::ResourceManager(std::filesystem::path folder, SkinCheck check)
    : folder_(std::move(folder)), check_(check), parser_(folder_, check) {}

std::optional<WindowSkin> ResourceManager::LoadWindowSkin(std::string_view file, std::string& error) const {
    return parser_.ParseWindow(file, error);
}

std::unique_ptr<ListRow> ResourceManager::LoadRowTemplate(std::string_view file, std::string& error) const {
    return parser_.ParseRowTemplate(file, error);
}

bool ResourceManager::LoadLanguage(std::string_view file, std::string& error) {
    std::optional<LanguageTexts> texts = LanguageTexts::Load(PathOf(file), error);
    if (!texts) {
        return false;
    }
    language_ = *std::move(texts);
    return true;
}

const std::string& ResourceManager::TextOf(const TextSource& text) const {
    return text.resourceText ? language_.Text(text.text) : text.text;
}

}  // namespace orvex::toolkit
