/*
 * Runs the apply callback on a queue-fed worker thread. It does so only for the apply message, and
 * only while some channel is attached when the message is handled, because the shared atomic
 * connection state is read at that moment.
 */
#include "device/transport/ApplyWorker.h"

#include <utility>

namespace orvex {

ApplyWorker::ApplyWorker(platform::ThreadQueue& queue, const ConnectionMode& connection,
                         std::function<void()> applyChanges)
    : connection_(connection),
      applyChanges_(std::move(applyChanges)),
      thread_(queue, [this](const platform::Message& message) { Handle(message); }) {}

void ApplyWorker::Handle(const platform::Message& message) {
    if (message.id == kApplyNowMessage && connection_.AnyChannelAttached()) {
        applyChanges_();
    }
}

}  // namespace orvex
