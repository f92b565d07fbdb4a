#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "device/transport/DriverWindow.h"
#include "platform/Message.h"

namespace orvex {

// Stands between the senders of the mouse's messages (the driver libraries' monitor threads,
// the Bluetooth stack's thread) and the thread that handles them, so that a mouse that sends
// faster than that thread handles costs a bounded number of waiting messages, not one for every
// status it sends.
//
// A status message that only reports a value (the battery, a DPI stage, polling rate or lighting
// effect chosen on the mouse: see LaterStatusSupersedes) waits here, announced by one message;
// a later status of the same message id and code word replaces the value that still waits, and
// the handler takes the latest. Every other message (acknowledgements, presence, anything else)
// is passed on as it comes, each one, and keeps its order with the values: a value announced
// before such a message is not replaced after it, the later value is announced anew. So the
// handler sees every acknowledgement and every presence change, in order, and the last value of
// each kind; only values that a later one of their kind superseded are dropped.
//
// Any thread posts; the handling thread takes. A message is passed on while the coalescer's
// lock is held, so the order passed on is the order in which the posts were decided.
class StatusCoalescer {
public:
    // Passes a message on to the handling thread (PostingTo a window); must not block.
    using Forward = DriverWindow::Post;

    // statusMessages: the ids whose messages carry a status message (wParam the code word,
    // lParam the value). waitingMessage: the id of the message that announces a waiting value,
    // lParam its ticket.
    StatusCoalescer(std::vector<platform::MessageId> statusMessages, platform::MessageId waitingMessage,
                    Forward forward);

    void Post(const platform::Message& message);
    // The message waiting under the ticket of a waiting message, with the latest value posted
    // for it; nothing for a ticket already taken or never issued.
    std::optional<platform::Message> Take(platform::LParam ticket);

private:
    using Kind = std::pair<platform::MessageId, platform::WParam>;  // message id, code word

    [[nodiscard]] bool IsReplaceable(const platform::Message& message) const;

    const std::vector<platform::MessageId> statusMessages_;
    const platform::MessageId waitingMessage_;
    const Forward forward_;
    std::mutex mutex_;
    // The values waiting to be taken, by ticket.
    std::map<platform::LParam, platform::Message> waiting_;
    // The waiting value of each kind that a later one may still replace: none once it was taken
    // or another message was passed on after it.
    std::map<Kind, platform::LParam> replaceable_;
    platform::LParam lastTicket_ = 0;
};

}  // namespace orvex
