/*
 * Moves the GATT channel's subscribe and unsubscribe work onto the link's own queue thread and
 * lets a caller wait for all earlier requests through numbered flush markers. The constructor
 * starts the thread, and the destructor stops it before the members go.
 */
#include "device/transport/BluetoothLink.h"

#include <utility>

#include "platform/TextCase.h"

namespace orvex {
namespace {

enum Request : platform::MessageId { kSubscribe = 1, kUnsubscribe, kFlush };

}  // namespace

BluetoothLink::BluetoothLink(platform::BluetoothLe& stack, GattChannel::StatusHandler onStatus,
                             Subscribed onSubscribed)
    : channel_(stack, std::move(onStatus)),
      onSubscribed_(std::move(onSubscribed)),
      thread_(requests_, [this](const platform::Message& message) { Handle(message); }) {
    // The thread starts only after every member, including the flush state, has been constructed,
    // so the first handled request finds them ready.
    thread_.Start();
}

BluetoothLink::~BluetoothLink() { thread_.Stop(); }

void BluetoothLink::SetMousePresent(bool present) {
    if (present) {
        channel_.SetPatterns(GattChannel::kMouseVidPattern, GattChannel::kMousePidPattern);
        return;
    }
    // The patterns are cleared at once on the caller's thread, so the channel stops matching
    // immediately. The unsubscribe itself waits in the queue behind earlier requests.
    channel_.ClearPatterns();
    requests_.Post({kUnsubscribe});
}

void BluetoothLink::RequestSubscription() { requests_.Post({kSubscribe}); }

void BluetoothLink::Flush() {
    std::unique_lock lock(flushMutex_);
    // Each flush gets a larger marker, and the queue runs in order, so once flushesDone_ reaches
    // the marker every earlier request is done. For example, with flushes 1 and 2 pending,
    // handling 2 releases both. The wait releases the mutex so the thread can update the count.
    const platform::WParam marker = ++flushesRequested_;
    requests_.Post({kFlush, marker});
    flushed_.wait(lock, [&] { return flushesDone_ >= marker; });
}

bool BluetoothLink::IsMouseInterface(std::string_view name) {
    const std::string upper = platform::ToUpperCase(name);
    return upper.find(GattChannel::kMouseVidPattern) != std::string::npos &&
           upper.find(GattChannel::kMousePidPattern) != std::string::npos;
}

void BluetoothLink::Handle(const platform::Message& message) {
    switch (message.id) {
        case kSubscribe:
            channel_.Subscribe();
            if (onSubscribed_) {
                onSubscribed_();
            }
            break;
        case kUnsubscribe:
            channel_.Unsubscribe();
            break;
        case kFlush: {
            const std::lock_guard lock(flushMutex_);
            // Markers arrive in increasing order, so a plain assignment only moves the count
            // forward.
            flushesDone_ = message.wParam;
            flushed_.notify_all();
            break;
        }
        default:
            break;
    }
}

}  // namespace orvex
