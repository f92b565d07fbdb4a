// A macro record as read from a library or an exported file: its size in the mouse's storage,
// its event count brought into range, and the macro report of a button that holds it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "FuzzSupport.h"
#include "device/model/RecordImage.h"
#include "device/model/SettingsReports.h"
#include "device/model/StoredValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    MacroRecord macro;
    ReadImage(macro, std::as_bytes(std::span(data, size)));
    CountMacroUnits(macro.events, macro.eventCount);
    ClampEventCount(macro);
    fuzz::Require(macro.eventCount >= 0 && macro.eventCount <= static_cast<std::int32_t>(kMacroEventCapacity));

    auto profile = std::make_unique<ProfileRecord>();
    ButtonSlot& slot = profile->buttons[0];
    slot.assignment = kKindMacro;
    slot.macroLoopCount = macro.loopCount;
    slot.macroEventCount = static_cast<std::uint16_t>(macro.eventCount);
    slot.macroEvents = macro.events;
    const Report report = BuildMacroReport(*profile, 1);
    fuzz::Require(report.size() == kMacroReportLength && report[28] <= kMacroReportMaxPairs);
    return 0;
}
