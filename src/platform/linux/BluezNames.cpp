/*
 * Converts between BlueZ's object names and the program's text forms: device identifiers from a
 * Modalias, compact addresses, interface names joined with '#', attribute handles read from or
 * written into the last part of an object path, and 128-bit UUID texts. Each function is a pure
 * string transformation with no shared state. Failures come back as std::nullopt rather than
 * exceptions.
 */
#include "platform/linux/BluezNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace orvex::platform {
namespace {

// The width of every identifier and handle field: TakeId reads it, AttributeHandleOf requires it
// exactly, and AttributePath pads to it.
constexpr std::size_t kIdDigits = 4;

bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return upper;
}

template <typename Number>
std::optional<Number> HexNumber(std::string_view digits) {
    Number value{};
    // from_chars reports an error for empty input or a value too large for Number, and stops at
    // the first non-hex character.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Any characters left unread reject the whole text, so "00g1" fails rather than giving 0.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The four digits that follow marker at the start of text, consumed from text.
std::optional<std::string_view> TakeId(std::string_view& text, char marker) {
    // Exactly four digits are taken even when more hex digits follow, so "v045Ep0086" leaves
    // "p0086" for the next field.
    if (text.size() < 1 + kIdDigits || text.front() != marker || !IsHexDigits(text.substr(1, kIdDigits))) {
        return std::nullopt;
    }
    const std::string_view id = text.substr(1, kIdDigits);
    text.remove_prefix(1 + kIdDigits);
    return id;
}

}  // namespace

std::optional<std::string> DeviceIdsOfModalias(std::string_view modalias) {
    struct Source {
        std::string_view prefix;
        std::string_view code;
    };
    // Only these two prefixes are recognised; the code is the vendor id source that is written
    // into the name.
    constexpr std::array<Source, 2> kSources{{{"usb:", "02"}, {"bluetooth:", "01"}}};
    for (const Source& source : kSources) {
        if (!modalias.starts_with(source.prefix)) {
            continue;
        }
        std::string_view rest = modalias.substr(source.prefix.size());
        // A failed field leaves rest unchanged, so each later TakeId also fails on the wrong
        // marker.
        const auto vendor = TakeId(rest, 'v');
        const auto product = TakeId(rest, 'p');
        const auto revision = TakeId(rest, 'd');
        // Trailing text rejects the Modalias: "usb:v045Ep0086d0100dc00" leaves "dc00" in rest and
        // yields nothing.
        if (!vendor || !product || !revision || !rest.empty()) {
            return std::nullopt;
        }
        return UpperCase("VID&" + std::string(source.code) + std::string(*vendor) + "_PID&" + std::string(*product) +
                         "_REV&" + std::string(*revision));
    }
    return std::nullopt;
}

std::string CompactAddress(std::string_view address) {
    std::string compact;
    std::copy_if(address.begin(), address.end(), std::back_inserter(compact), [](char c) { return c != ':'; });
    return UpperCase(compact);
}

std::string InterfaceName(std::string_view objectPath, const std::optional<std::string>& modalias,
                          std::string_view address) {
    std::string name = std::string(objectPath) + "#";
    // A Modalias that is absent or not parseable is simply left out, giving "<path>#<address>".
    if (const std::optional<std::string> ids = modalias ? DeviceIdsOfModalias(*modalias) : std::nullopt) {
        name += *ids + "_";
    }
    return name + CompactAddress(address);
}

std::string_view ObjectPathOf(std::string_view interfaceName) {
    // Without a '#', find returns npos and the whole name is returned.
    return interfaceName.substr(0, interfaceName.find('#'));
}

std::string_view ParentPathOf(std::string_view objectPath) {
    const std::size_t lastSlash = objectPath.rfind('/');
    return lastSlash == std::string_view::npos ? std::string_view{} : objectPath.substr(0, lastSlash);
}

std::optional<std::uint16_t> AttributeHandleOf(std::string_view objectPath, std::string_view kind) {
    // When there is no slash, npos + 1 wraps to 0 and the whole path is taken as the last part.
    const std::string_view last = objectPath.substr(objectPath.rfind('/') + 1);
    // The length must be exactly the kind plus four digits: "char0011" passes, but "char011" and
    // "char00110" fail.
    if (!last.starts_with(kind) || last.size() != kind.size() + kIdDigits) {
        return std::nullopt;
    }
    return HexNumber<std::uint16_t>(last.substr(kind.size()));
}

std::string AttributePath(std::string_view parentPath, std::string_view kind, std::uint16_t handle) {
    std::array<char, kIdDigits + 1> digits{};
    // Produces lower-case, zero-padded digits in a five-byte buffer: handle 0x11 becomes "0011";
    // no 16-bit value needs more than four digits.
    std::snprintf(digits.data(), digits.size(), "%04x", static_cast<unsigned>(handle));
    return std::string(parentPath) + "/" + std::string(kind) + digits.data();
}

std::optional<GattUuid> ParseUuid(std::string_view text) {
    // 8-4-4-4-12 hexadecimal digits.
    constexpr std::array<std::size_t, 4> kDashes{8, 13, 18, 23};
    constexpr std::size_t kLength = 36;
    if (text.size() != kLength) {
        return std::nullopt;
    }
    // The whole text is checked for shape first, so a malformed tail rejects a UUID even though
    // only its leading part is kept.
    for (std::size_t index = 0; index < kLength; ++index) {
        const bool dash = std::find(kDashes.begin(), kDashes.end(), index) != kDashes.end();
        if (dash ? text[index] != '-' : std::isxdigit(static_cast<unsigned char>(text[index])) == 0) {
            return std::nullopt;
        }
    }
    const std::optional<std::uint32_t> leading = HexNumber<std::uint32_t>(text.substr(0, kDashes[0]));
    if (!leading) {
        return std::nullopt;
    }
    // Only the first eight digits are kept: "0000fee3-0000-1000-8000-00805f9b34fb" gives 0xfee3.
    return GattUuid{false, *leading};
}

}  // namespace orvex::platform
