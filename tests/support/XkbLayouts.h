#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/linux/XkbKeyboardLayout.h"

namespace orvex::test {

// A layout built from the xkb data installed on the system, once per test program; a layout
// that cannot be built fails the test that asks for it.
inline const platform::XkbKeyboardLayout& XkbLayout(const std::string& layout, const std::string& variant = "") {
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<platform::XkbKeyboardLayout>> built;
    auto& entry = built[{layout, variant}];
    if (!entry) {
        platform::KeymapNames names;
        names.layout = layout;
        names.variant = variant;
        std::string error;
        entry = platform::XkbKeyboardLayout::FromNames(names, error);
        if (!entry) {
            throw std::runtime_error(error);
        }
    }
    return *entry;
}

// A layout of its own for code that keeps the layout it is given.
inline std::shared_ptr<const platform::KeyboardLayout> NewXkbLayout(const std::string& layout) {
    platform::KeymapNames names;
    names.layout = layout;
    std::string error;
    std::shared_ptr<const platform::KeyboardLayout> built = platform::XkbKeyboardLayout::FromNames(names, error);
    if (!built) {
        throw std::runtime_error(error);
    }
    return built;
}

}  // namespace orvex::test
