#pragma once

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
//         instance->NotifyExisting();
//         return 1;
//     }
//     ...
//     instance->Listen(loop, mainWindow);
//
// When the rendezvous cannot be set up (no private folder, no socket), the program runs as a
// first instance that nobody can reach.
class SingleInstance {
public:
    // What the first instance's main window receives (wParam 0, lParam 0) for each request.
    static constexpr MessageId kShowWindowMessage = 1037;

    static std::unique_ptr<SingleInstance> Acquire();

    virtual ~SingleInstance() = default;

    [[nodiscard]] virtual bool AnotherInstanceRuns() const = 0;
    // Second instance: asks the first to show its window and blocks until it has handled the
    // request (its handler may run a modal dialog first). False when no answer came.
    virtual bool NotifyExisting() = 0;
    // First instance: from now on each request is delivered to window as kShowWindowMessage
    // on the loop's thread, and answered when window.OnMessage returns. Requests are served
    // one by one as they arrive, also while an earlier one is still being handled, so a
    // modal dialog's nested loop receives them too. window must outlive this object.
    virtual void Listen(EventLoop& loop, MessageSink& window) = 0;
};

}  // namespace orvex::platform
