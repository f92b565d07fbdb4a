/*
 * Builds the shown form of a name: FSI, then the name's units with control characters and line
 * breaks replaced by pictures and its isolates balanced, then enough PDIs to close what stays
 * open, converted to UTF-8.
 */
#include "ui/DisplayName.h"

#include "device/model/NameCharacters.h"
#include "device/model/TextField.h"

namespace orvex::ui {
namespace {

constexpr char16_t kDelete = 0x7F;
constexpr char16_t kControlPictures = 0x2400;  // U+2400 + c pictures the C0 control c
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kReplacement = 0xFFFD;

// What shows in place of a control character or a line break.
char16_t Picture(char16_t unit) {
    // The C0 range maps one to one onto the control pictures, e.g. a line feed 0x0A shows as
    // 0x240A.
    if (unit < 0x20) {
        return static_cast<char16_t>(kControlPictures + unit);
    }
    // DEL has its own picture; any other unit that reaches here, such as U+2028 or U+2029, shows
    // as U+FFFD.
    return unit == kDelete ? kDeletePicture : kReplacement;
}

}  // namespace

std::string DisplayName(std::u16string_view name) {
    std::u16string shown(1, kFirstStrongIsolate);
    std::size_t openIsolates = 0;
    for (const char16_t unit : name) {
        if (IsControlCharacter(unit) || unit == kLineSeparator || unit == kParagraphSeparator) {
            shown += Picture(unit);
            continue;
        }
        if (IsIsolateInitiator(unit)) {
            ++openIsolates;
        } else if (unit == kPopDirectionalIsolate) {
            // A PDI with no isolate of the name open would close the outer FSI, so it is dropped.
            if (openIsolates == 0) {
                continue;
            }
            --openIsolates;
        }
        shown += unit;
    }
    // One PDI for each isolate the name left open plus one for the leading FSI: a name holding one
    // unclosed FSI ends with two PDIs.
    shown.append(openIsolates + 1, kPopDirectionalIsolate);
    return ToUtf8(shown);
}

}  // namespace orvex::ui
