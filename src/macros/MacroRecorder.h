#pragma once

#include <cstdint>

#include "device/model/MacroRecord.h"
#include "macros/KeyCapture.h"
#include "platform/Clock.h"
#include "platform/KeyboardLayout.h"
#include "platform/Message.h"

namespace orvex::macros {

// The macro editor's working copy of its current macro, and where inserted events go.
struct MacroWorkingCopy {
    MacroEvents events{};     // the editor's workEvents
    int count = 0;            // workCount
    int selectedAction = -1;  // the selected action row, -1 none
    int insertIndex = -1;     // where the next inserted event goes; -1 at the end
    int insertStart = -1;     // first position of the current insertion run, -1 none
    bool inserting = false;   // set while events go in after a selected action

    // Puts event at insertIndex (at the end when -1), moving later events back, and advances
    // count, selectedAction and insertIndex (when not -1). Nothing when the copy is full.
    void InsertEvent(const MacroEvent& event);
    [[nodiscard]] int Units() const { return CountMacroUnits(events, count); }
};

// How a recording sets the pause before each recorded event: the time measured between the
// events, the editor's default delay, or the shortest pause.
enum class DelayMode : std::uint8_t { Recorded = 0, Default = 1, None = 2 };

// What every recorder of the process shares: when the last event was recorded, and the last
// hook event any recorder was handed (the repeat filter spans recordings and editors).
struct RecorderHistory {
    std::uint32_t lastEventTick = 0;  // low 32 bits of the millisecond clock; 0 while stopped
    platform::WParam lastWParam = 0;
    platform::LParam lastLParam = 0;

    // The process's one history, used by every editor window.
    static RecorderHistory& ProcessWide();
};

// Turns the hook's events (message 1034) into the macro editor's working copy while a
// recording runs, and routes them to key capture (KeyCapture) while a key field has the focus.
//
// The record button: PrepareRecording, then StartRecording; each hook event goes to
// HandleHookEvent, whose answer says what the editor does next (stop the recording, show the
// rows, show a captured key); the record button again, or a full macro: StopRecording. The key
// field: StartKeyCapture when it gains the focus, EndKeyCapture when it loses it; the key taken
// is the selected action's in the working copy meanwhile, and the editor keeps it once the
// capture ends.
class MacroRecorder {
public:
    enum class Outcome : std::uint8_t {
        Ignored,        // nothing changed: a repeat, no recording running, or no route
        Recorded,       // one event was added
        RecordedFull,   // one event was added and the macro holds 46: stop the recording
        DroppedFull,    // the macro has no room (46 units): the event was dropped, stop the recording
        KeyCaptured,    // a key field has the focus: capturedUsage is its key
        CaptureCancelled,  // Escape in the key field: the capture has ended, capturedUsage is the
                           // key the field had before, given back to the selected action
    };
    struct Result {
        Outcome outcome = Outcome::Ignored;
        std::uint8_t capturedUsage = 0;  // with KeyCaptured or CaptureCancelled: the key's usage, 0 for a key without one
    };

    MacroRecorder(const platform::Clock& clock, const platform::KeyboardLayout& layout,
                  RecorderHistory& history = RecorderHistory::ProcessWide());

    // Before a recording starts: with no action selected the recording replaces the macro
    // (the working copy is emptied); otherwise it goes in after the selected action.
    static void PrepareRecording(MacroWorkingCopy& copy);

    // defaultDelay is the pause of DelayMode::Default for the whole recording.
    void StartRecording(std::uint16_t defaultDelay);
    // Hook events keep going to the recorder, which ignores them until the next start.
    void StopRecording();
    // The key field gained the focus: hook events name the key of the selected action of copy
    // until the field loses it (or a recording starts).
    void StartKeyCapture(const MacroWorkingCopy& copy);
    // The key field lost the focus: true when the selected action's key changed.
    bool EndKeyCapture() { return capture_.End(); }

    // Message 1034 as the editor handles it; the time of the handling measures the pauses.
    Result HandleHookEvent(platform::WParam wParam, platform::LParam lParam, DelayMode delayMode, MacroWorkingCopy& copy);

    [[nodiscard]] bool IsRecording() const { return recording_; }

private:
    [[nodiscard]] std::uint32_t Tick() const;
    [[nodiscard]] std::uint16_t PauseEndingNow(DelayMode delayMode) const;
    Result Record(platform::WParam wParam, platform::LParam lParam, DelayMode delayMode, MacroWorkingCopy& copy);

    const platform::Clock& clock_;
    const platform::KeyboardLayout& layout_;
    RecorderHistory& history_;
    std::uint16_t defaultDelay_ = 0;
    bool recording_ = false;
    bool delayPending_ = false;
    bool recordingMode_ = false;  // hook events go to the recording (kept after a stop)
    KeyCapture capture_;          // hook events go to key capture while it captures
};

}  // namespace orvex::macros
