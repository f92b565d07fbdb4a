#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/ColourScheme.h"
#include "toolkit/Containers.h"
#include "toolkit/LanguageTexts.h"
#include "toolkit/SkinParser.h"

namespace orvex::toolkit {

// The files of the resource folder ("res/" beside the program): skins, pictures, the current
// language and the current colour scheme. A control whose resource-text flag is on shows the
// current language's text of its key; TextOf gives what a control shows. Switching the language
// or the colour scheme for open windows goes through the Toolkit, which tells the front end.
class ResourceManager {
public:
    explicit ResourceManager(std::filesystem::path folder, SkinCheck check = SkinCheck::Lenient);

    [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }
    [[nodiscard]] std::filesystem::path PathOf(std::string_view file) const { return folder_ / file; }
    // The file of a picture ("images/close.png") as the current colour scheme draws it: in the
    // light scheme its light variant ("images/light/close.png") where there is one.
    [[nodiscard]] std::filesystem::path PicturePathOf(std::string_view picture) const;

    [[nodiscard]] ColourScheme GetColourScheme() const { return colourScheme_; }
    void SetColourScheme(ColourScheme scheme) { colourScheme_ = scheme; }

    [[nodiscard]] std::optional<WindowSkin> LoadWindowSkin(std::string_view file, std::string& error) const;
    [[nodiscard]] std::unique_ptr<ListRow> LoadRowTemplate(std::string_view file, std::string& error) const;
    [[nodiscard]] SkinCheck Check() const { return check_; }

    // Reads a language file of the folder ("lan/EN.xml") and makes it current; false, with the
    // reason in error, when it cannot be read (the current language stays).
    bool LoadLanguage(std::string_view file, std::string& error);
    void SetLanguage(LanguageTexts texts) { language_ = std::move(texts); }
    [[nodiscard]] const LanguageTexts& Language() const { return language_; }

    // The current language's text of key (empty when the language has none).
    [[nodiscard]] const std::string& Text(std::string_view key) const { return language_.Text(key); }
    // What a text shows: the language text of its key, or the text itself.
    [[nodiscard]] const std::string& TextOf(const TextSource& text) const;
    [[nodiscard]] const std::string& TextOf(const Control& control) const { return TextOf(control.GetTextSource()); }

private:
    std::filesystem::path folder_;
    SkinCheck check_;
    SkinParser parser_;
    LanguageTexts language_;
    ColourScheme colourScheme_ = ColourScheme::Dark;
};

}  // namespace orvex::toolkit
