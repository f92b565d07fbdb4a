/*
 * Upper-cases UTF-8 text by decoding each character, mapping it with the C.UTF-8 classes and
 * re-encoding it. When that locale cannot be made, only ASCII letters change. Bytes that do not
 * decode are copied unchanged, one at a time.
 */
#include "platform/TextCase.h"

#include <array>
#include <climits>
#include <cwchar>
#include <locale.h>
#include <wctype.h>

namespace orvex::platform {
namespace {

// The C.UTF-8 character classes, independent of the user's locale settings; every glibc
// system has them built in.
locale_t Utf8Classes() {
    // Made once and never freed; newlocale returns a null locale_t on failure, which ToUpperCase
    // checks for.
    static const locale_t classes = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return classes;
}

// Restores the thread's previous locale when the conversion ends.
class ThreadLocaleScope {
public:
    // uselocale returns the locale the thread had before, so mbrtowc and wcrtomb below decode
    // UTF-8 only inside this scope.
    explicit ThreadLocaleScope(locale_t locale) : previous_(uselocale(locale)) {}
    ~ThreadLocaleScope() { uselocale(previous_); }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace

std::string ToUpperCase(std::string_view text) {
    const locale_t classes = Utf8Classes();
    if (classes == locale_t{}) {
        std::string ascii(text);
        for (char& c : ascii) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return ascii;
    }
    const ThreadLocaleScope scope(classes);
    std::string upper;
    upper.reserve(text.size());
    std::mbstate_t decoding{};
    std::mbstate_t encoding{};
    std::size_t pos = 0;
    while (pos < text.size()) {
        wchar_t character = 0;
        const std::size_t remaining = text.size() - pos;
        const std::size_t used = std::mbrtowc(&character, text.data() + pos, remaining, &decoding);
        // mbrtowc returns 0 for a NUL, and (size_t)-1 or -2 for bad or incomplete input, both of
        // which exceed remaining; the state is reset so the next byte starts a fresh sequence.
        if (used == 0 || used > remaining) {  // a NUL, a malformed or a cut-off sequence
            upper.push_back(text[pos++]);
            decoding = {};
            continue;
        }
        std::array<char, MB_LEN_MAX> encoded{};
        const auto upperCharacter = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(character), classes));
        const std::size_t length = std::wcrtomb(encoded.data(), upperCharacter, &encoding);
        // A character that has no encoding keeps its original bytes.
        if (length == static_cast<std::size_t>(-1)) {
            upper.append(text.substr(pos, used));
            encoding = {};
        } else {
            upper.append(encoded.data(), length);
        }
        pos += used;
    }
    return upper;
}

}  // namespace orvex::platform
