#pragma once

#include <chrono>
#include <memory>

#include "platform/EventLoop.h"
#include "platform/Message.h"
#include "platform/Window.h"

namespace orvex::platform {

// One running program per user. The first instance claims the user's "ORVEX" rendezvous and
// serves it; a later one finds it taken, asks the first to show its window and ends:
//
//     auto instance = SingleInstance::Acquire();
//     if (instance->AnotherInstanceRuns()) {
//         instance->NotifyExisting(timeout);
//         return 1;
//     }
//     ...
//     instance->Listen(loop, mainWindow);
//
// When the rendezvous cannot be set up (no private folder, no socket), the instance is a first
// one that nobody can reach and that guards nothing: the caller must find other protection
// (the data folder's lock) or not run.
class SingleInstance {
public:
    // What the first instance's main window receives (wParam 0, lParam 0) for each request.
    static constexpr MessageId kShowWindowMessage = 1037;

    static std::unique_ptr<SingleInstance> Acquire();

    virtual ~SingleInstance() = default;

    [[nodiscard]] virtual bool AnotherInstanceRuns() const = 0;
    // Whether this first instance keeps later ones from running (its rendezvous is set up).
    [[nodiscard]] virtual bool GuardsOthers() const = 0;
    // Second instance: asks the first to show its window and waits up to timeout for it to
    // take the request. False when no answer came (the first is gone, stopped or hung).
    virtual bool NotifyExisting(std::chrono::milliseconds timeout) = 0;
    // First instance: from now on each request is answered as soon as it arrives and then
    // delivered to window as kShowWindowMessage on the loop's thread, so a later instance
    // never waits for what the window does (a modal dialog, say). Requests are delivered one
    // by one, also while an earlier one is still being handled, so a modal dialog's nested
    // loop receives them too. window must outlive this object.
    virtual void Listen(EventLoop& loop, MessageSink& window) = 0;
};

}  // namespace orvex::platform
