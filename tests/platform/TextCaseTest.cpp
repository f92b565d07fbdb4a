#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::platform {
namespace {

TEST(ToUpperCase, MapsEachCharacterToItsUpperCase) {
    const struct {
        std::string text;
        std::string upper;
    } cases[] = {
        {"a", "A"}, {"ü", "Ü"}, {"ù", "Ù"}, {"й", "Й"}, {"aü1;", "AÜ1;"},
        {"ß", "ß"},              // no single upper-case character
        {"^", "^"}, {"", ""},
        {"a\xFF" "b", "A\xFF" "B"},  // a malformed byte is kept
        {"\xC3", "\xC3"},            // so is a cut-off sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUpperCase(c.text), c.upper) << c.text;
    }
}

}  // namespace
}  // namespace orvex::platform
