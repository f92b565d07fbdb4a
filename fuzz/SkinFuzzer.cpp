// The skin and language files of the resource folder: the input is written as a window skin, a
// list-row template and a language file, and each is loaded as the program loads them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "toolkit/LanguageTexts.h"
#include "toolkit/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    const std::filesystem::path folder = fuzz::ScratchFolder() / "res";
    fuzz::WriteFile(folder / "input.xml", std::span(data, size));
    // Whatever is refused is refused with a reason.
    for (const toolkit::SkinCheck check : {toolkit::SkinCheck::Lenient, toolkit::SkinCheck::Strict}) {
        toolkit::ResourceManager resources(folder, check);
        std::string error;
        fuzz::Require(resources.LoadWindowSkin("input.xml", error).has_value() || !error.empty());
        error.clear();
        fuzz::Require(resources.LoadRowTemplate("input.xml", error) != nullptr || !error.empty());
        error.clear();
        fuzz::Require(resources.LoadLanguage("input.xml", error) || !error.empty());
    }
    return 0;
}
