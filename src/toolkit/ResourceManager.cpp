/*
 * Resolves resource paths under one folder, preferring a light-scheme variant of a picture when
 * the light scheme is current. It passes skin parsing to a parser built on the same folder and
 * check mode, and keeps the current language that TextOf consults for resource-text controls.
 */
#include "toolkit/ResourceManager.h"

#include <system_error>
#include <utility>

namespace orvex::toolkit {

// parser_ is built from the member folder_, not the moved-from parameter; this works because
// folder_ is declared before parser_ and so is initialised first.
ResourceManager::ResourceManager(std::filesystem::path folder, SkinCheck check)
    : folder_(std::move(folder)), check_(check), parser_(folder_, check) {}

std::filesystem::path ResourceManager::PicturePathOf(std::string_view picture) const {
    const std::filesystem::path path = PathOf(picture);
    if (colourScheme_ == ColourScheme::Light) {
        std::filesystem::path variant = path.parent_path() / "light" / path.filename();
        // The error_code overload keeps a missing or unreadable variant from throwing, so the
        // plain path is used instead.
        if (std::error_code ignored; std::filesystem::is_regular_file(variant, ignored)) {
            return variant;
        }
    }
    return path;
}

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
    // The current language is replaced only after a successful load.
    language_ = *std::move(texts);
    return true;
}

const std::string& ResourceManager::TextOf(const TextSource& text) const {
    // The returned reference points into language_ or into text, so it lives only as long as they
    // do.
    return text.resourceText ? language_.Text(text.text) : text.text;
}

}  // namespace orvex::toolkit
