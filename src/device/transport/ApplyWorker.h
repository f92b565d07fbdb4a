#pragma once

#include <functional>

#include "device/transport/ConnectionMode.h"
#include "device/transport/QueueWorker.h"
#include "platform/Message.h"
#include "platform/ThreadQueue.h"

namespace orvex {

// The apply worker: its own thread, fed through a thread queue. Message 1536 runs an apply when
// at least one connection state is 1 at that moment; every other message, and 1536 while no
// channel is attached, is dropped. Applies run one at a time in posting order. The owner starts
// it, and stops it (waiting for an apply in progress) before the driver libraries go.
class ApplyWorker {
public:
    static constexpr platform::MessageId kApplyNowMessage = 1536;

    // queue and connection outlive the worker; applyChanges runs on the worker's thread.
    ApplyWorker(platform::ThreadQueue& queue, const ConnectionMode& connection, std::function<void()> applyChanges);

    void Start() { thread_.Start(); }
    void Stop() { thread_.Stop(); }

private:
    void Handle(const platform::Message& message);

    const ConnectionMode& connection_;
    std::function<void()> applyChanges_;
    QueueWorker thread_;  // last: the thread ends before the members it uses
};

}  // namespace orvex
