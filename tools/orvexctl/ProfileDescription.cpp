/*
 * Builds the human-readable profile report: DescribeProfile writes one line per setting into a
 * string stream, then one line per button through DescribeButton, which prints shortcuts, macros
 * with their events, or a labelled function. The small helpers turn stored numbers into text:
 * colours as hex, polling-rate indices as hertz, zero or non-zero as off or on, and out-of-range
 * values as a trailing note. Labels come from texts, and key and button codes are named through
 * the caller's nameOfUsage.
 */
#include "ProfileDescription.h"

#include <array>
#include <cstdio>
#include <limits>
#include <sstream>

#include "device/model/ButtonFunctions.h"
#include "device/model/PrintableName.h"
#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "macros/KeyTranslation.h"

namespace orvex::cli {
namespace {

std::string HexColour(std::uint32_t recordColour) {
    const Rgb rgb = ToRgb(recordColour);
    // Eight bytes hold '#', six hex digits and the terminating null.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
    return text.data();
}

std::string PollingRate(std::int32_t index) {
    // Index 0 is 125 Hz and index 3 is 1000 Hz; index 2 gives "500 Hz".
    constexpr std::array<int, 4> kHertz{125, 250, 500, 1000};
    // Negative and too-large indices are reported with the raw index instead of being looked up.
    if (index < 0 || index >= static_cast<int>(kHertz.size())) {
        return "unknown (index " + std::to_string(index) + ", sent as 500 Hz)";
    }
    return std::to_string(kHertz[static_cast<std::size_t>(index)]) + " Hz";
}

std::string OnOff(std::int32_t option) { return option == 0 ? "off" : "on"; }

// A stored value the page could not have written is named beside what it amounts to.
std::string OutOfRangeNote(std::int32_t stored, std::int32_t lowest, std::int32_t highest) {
    // In range it yields an empty string; with range 0 to 255, a stored 300 appends "  (stored
    // value 300, out of range)".
    return stored < lowest || stored > highest ? "  (stored value " + std::to_string(stored) + ", out of range)" : "";
}

std::string MacroEventText(const MacroEvent& event, const UsageNamer& nameOfUsage) {
    // Any action other than kActionPressed is printed as "up"; if the namer returns "A", a press
    // with delay 20 reads "A down 20 ms".
    const char* action = event.action == kActionPressed ? "down" : "up";
    return nameOfUsage(event.code) + " " + action + " " + std::to_string(event.delay) + " ms";
}

void DescribeButton(std::ostream& out, std::size_t entry, const ButtonSlot& slot, const toolkit::LanguageTexts& texts,
                    const UsageNamer& nameOfUsage) {
    // Numbers below 10 get an extra leading space so the columns line up: entry 0 prints "   1  "
    // and entry 9 prints "  10  ".
    out << "  " << (entry + 1 < 10 ? " " : "") << entry + 1 << "  ";
    if (slot.assignment == kKindShortcut) {
        const auto lookup = [&texts](std::string_view key) { return texts.Text(key); };
        out << macros::ShortcutText(slot.shortcutModifiers, nameOfUsage(slot.shortcutKey), lookup) << '\n';
        return;
    }
    if (slot.assignment == kKindMacro) {
        // The stored count is capped at kMacroEventCapacity so the loop never indexes past
        // macroEvents.
        const std::size_t count = std::min<std::size_t>(slot.macroEventCount, kMacroEventCapacity);
        // A loop count of 0 is shown as 1.
        out << texts.Text("assign_macro_text") << PrintableName(ReadTextField(slot.macroName)) << " (repeat mode "
            << slot.macroRepeatMode << ", loop count " << (slot.macroLoopCount == 0 ? 1 : slot.macroLoopCount) << ", "
            << count << (count == 1 ? " event" : " events") << ")\n";
        for (std::size_t i = 0; i < count; ++i) {
            out << "        " << MacroEventText(slot.macroEvents[i], nameOfUsage) << '\n';
        }
        return;
    }
    // Any other kind is looked up as a plain button function; a kind with no entry is printed with
    // its number.
    const auto function = ButtonFunctionOfKind(slot.assignment);
    out << (function ? texts.Text(function->labelKey) : "unknown function " + std::to_string(slot.assignment)) << '\n';
}

}  // namespace

std::string DescribeProfile(const ProfileRecord& profile, const toolkit::LanguageTexts& texts,
                            const UsageNamer& nameOfUsage) {
    std::ostringstream out;
    out << "Name: " << PrintableName(ReadTextField(profile.name)) << '\n';
    out << "DPI stages:\n";
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        // Only the stage equal to dpiStage gets the "*" marker, so an out-of-range dpiStage marks
        // none.
        const bool current = static_cast<std::int32_t>(stage) == profile.dpiStage;
        out << (current ? "  * " : "    ") << stage + 1 << "  ";
        const std::int32_t units = profile.dpiValue[stage];
        // A stage whose units encode to zero prints as off, with the out-of-range note if the
        // stored units fall outside 0 to kSliderUnitsMax.
        if (EncodableStageUnits(units) == 0) {
            out << "off" << OutOfRangeNote(units, 0, kSliderUnitsMax) << '\n';
            continue;
        }
        out << StageDpi(units) << " DPI  " << HexColour(profile.dpiColor[stage])
            << (profile.dpiEnabled[stage] == 1 ? "" : "  (not in use)") << OutOfRangeNote(units, 0, kSliderUnitsMax)
            << '\n';
    }
    out << "Lighting: effect " << profile.lightMode << ", brightness " << profile.brightness << ", speed "
        << profile.breathSpeed << ", colour " << HexColour(profile.lightColor) << '\n';
    out << "Polling rate: " << PollingRate(profile.pollingRate) << '\n';
    const std::string& timerUnit = texts.Text("sleep_timer_2_text");
    std::array<char, 32> halfSteps{};
    // The light-off timer is stored in half steps, so a stored 5 prints as "2.5"; the sleep timer
    // is printed as stored, in the same unit.
    std::snprintf(halfSteps.data(), halfSteps.size(), "%.1f", profile.lightOffTimer * 0.5);
    out << "Sleep timer: " << profile.sleepTimer << ' ' << timerUnit << '\n';
    out << "Light-off timer: " << halfSteps.data() << ' ' << timerUnit << '\n';
    // The note flags stored debounce values outside 0 to 255.
    out << "Key debounce: " << KeyDebounceMs(profile.keyDebounce) << " ms"
        << OutOfRangeNote(profile.keyDebounce, 0, std::numeric_limits<std::uint8_t>::max()) << '\n';
    out << "Angle snap: " << OnOff(profile.angleSnap) << '\n';
    out << "Ripple control: " << OnOff(profile.rippleControl) << '\n';
    out << "Lift-off distance: option " << OptionNumber(profile.liftOffDistance) << '\n';
    out << "Buttons:\n";
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        DescribeButton(out, entry, profile.buttons[entry], texts, nameOfUsage);
    }
    return out.str();
}

}  // namespace orvex::cli
