#include "macros/MacroRecorder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "macros/HookFunctionTable.h"
#include "macros/KeyTranslation.h"
#include "platform/Trace.h"

namespace orvex::macros {
namespace {

constexpr int kEventCapacity = static_cast<int>(kMacroEventCapacity);
// A recording takes events while the macro is below this many units.
constexpr int kRecordingUnitLimit = 46;
// The pause of DelayMode::None, and of the newest event until the next one arrives.
constexpr std::uint16_t kShortestDelay = 10;
constexpr std::uint32_t kLongestDelay = 0xFFFF;

struct ButtonCodes {
    platform::WParam down;
    platform::WParam up;
    std::optional<platform::LParam> extraButton;  // which extra button; any lParam when unset
    MouseButtonCode code;
};

constexpr std::array<ButtonCodes, 5> kButtons{{
    {kHookLeftButtonDown, kHookLeftButtonUp, std::nullopt, MouseButtonCode::Left},
    {kHookRightButtonDown, kHookRightButtonUp, std::nullopt, MouseButtonCode::Right},
    {kHookMiddleButtonDown, kHookMiddleButtonUp, std::nullopt, MouseButtonCode::Middle},
    {kHookExtraButtonDown, kHookExtraButtonUp, kHookSecondExtraButton, MouseButtonCode::Backward},
    {kHookExtraButtonDown, kHookExtraButtonUp, kHookFirstExtraButton, MouseButtonCode::Forward},
}};

// A mouse button by its message (and, for the extra buttons, lParam); any other pair is a key,
// named by its virtual key, pressed when lParam is 0.
MacroEvent Decode(platform::WParam wParam, platform::LParam lParam, const platform::KeyboardLayout& layout) {
    for (const ButtonCodes& button : kButtons) {
        if ((wParam == button.down || wParam == button.up) && (!button.extraButton || *button.extraButton == lParam)) {
            return {static_cast<std::uint8_t>(button.code), wParam == button.down ? kActionPressed : kActionReleased,
                    kShortestDelay};
        }
    }
    const FoundUsage usage = UsageFromVirtualKey(static_cast<std::uint32_t>(wParam), layout);
    return {usage.usage, lParam == 0 ? kActionPressed : kActionReleased, kShortestDelay};
}

}  // namespace

void MacroWorkingCopy::InsertEvent(const MacroEvent& event) {
    if (count >= kEventCapacity) {
        return;
    }
    const int position = insertIndex == -1 ? count : std::clamp(insertIndex, 0, count);
    std::copy_backward(events.begin() + position, events.begin() + count, events.begin() + count + 1);
    events[static_cast<std::size_t>(position)] = event;
    ++count;
    ++selectedAction;
    if (insertIndex != -1) {
        ++insertIndex;
    }
}

RecorderHistory& RecorderHistory::ProcessWide() {
    static RecorderHistory history;
    return history;
}

MacroRecorder::MacroRecorder(const platform::Clock& clock, const platform::KeyboardLayout& layout, RecorderHistory& history)
    : clock_(clock), layout_(layout), history_(history), capture_(layout) {}

void MacroRecorder::PrepareRecording(MacroWorkingCopy& copy) {
    if (copy.selectedAction < 0) {
        copy.events = {};
        copy.count = 0;
        copy.insertIndex = -1;
        copy.insertStart = -1;
        copy.inserting = false;
    } else {
        copy.insertIndex = copy.selectedAction + 1;
        copy.insertStart = copy.insertIndex;
        copy.inserting = true;
    }
}

void MacroRecorder::StartRecording(std::uint16_t defaultDelay) {
    recording_ = true;
    delayPending_ = true;
    defaultDelay_ = defaultDelay;
    recordingMode_ = true;
    capture_.End();
    history_.lastEventTick = Tick();
}

void MacroRecorder::StopRecording() {
    history_.lastEventTick = 0;
    recording_ = false;
    delayPending_ = false;
}

void MacroRecorder::StartKeyCapture(const MacroWorkingCopy& copy) {
    recordingMode_ = false;
    const bool selected = copy.selectedAction >= 0 && copy.selectedAction < copy.count;
    capture_.Begin(selected ? copy.events[static_cast<std::size_t>(copy.selectedAction)].code : 0);
}

MacroRecorder::Result MacroRecorder::HandleHookEvent(platform::WParam wParam, platform::LParam lParam, DelayMode delayMode,
                                                      MacroWorkingCopy& copy) {
    if (recordingMode_) {
        return Record(wParam, lParam, delayMode, copy);
    }
    const KeyCapture::Result captured = capture_.Take(wParam, lParam);
    if (captured.outcome == KeyCapture::Outcome::Ignored) {
        return {};
    }
    if (copy.selectedAction >= 0 && copy.selectedAction < copy.count) {
        copy.events[static_cast<std::size_t>(copy.selectedAction)].code = captured.key;
    }
    return {captured.outcome == KeyCapture::Outcome::Taken ? Outcome::KeyCaptured : Outcome::CaptureCancelled,
            captured.key};
}

// A message the hook posted before it was removed can still arrive after the stop: it is not
// part of the recording.
MacroRecorder::Result MacroRecorder::Record(platform::WParam wParam, platform::LParam lParam, DelayMode delayMode,
                                            MacroWorkingCopy& copy) {
    if (!recording_) {
        return {};
    }
    // A held key repeats its press: only the first one counts.
    if (wParam == history_.lastWParam && lParam == history_.lastLParam) {
        return {};
    }
    history_.lastWParam = wParam;
    history_.lastLParam = lParam;

    const int units = copy.Units();
    platform::Trace("iTotalNum = " + std::to_string(units));
    if (units >= kRecordingUnitLimit) {
        return {Outcome::DroppedFull};
    }

    // The pause that ends now belongs to the event just before the new one: the previous
    // recorded event, or for the first event of an insertion the selected action it follows.
    const int position = copy.insertIndex == -1 ? copy.count : copy.insertIndex;
    if (delayPending_ && position >= 1 && position <= copy.count) {
        copy.events[static_cast<std::size_t>(position - 1)].delay = PauseEndingNow(delayMode);
    }
    copy.InsertEvent(Decode(wParam, lParam, layout_));
    history_.lastEventTick = Tick();
    delayPending_ = true;
    return {copy.count >= kEventCapacity ? Outcome::RecordedFull : Outcome::Recorded};
}

std::uint16_t MacroRecorder::PauseEndingNow(DelayMode delayMode) const {
    switch (delayMode) {
    case DelayMode::Recorded:
        // The tick keeps 32 bits, so the difference is right across its wrap.
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(Tick() - history_.lastEventTick, kLongestDelay));
    case DelayMode::Default:
        return defaultDelay_;
    case DelayMode::None:
        break;
    }
    return kShortestDelay;
}

std::uint32_t MacroRecorder::Tick() const {
    return static_cast<std::uint32_t>(clock_.Now().time_since_epoch().count());
}

}  // namespace orvex::macros
