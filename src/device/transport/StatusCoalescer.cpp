/*
 * Status values are parked in waiting_ under a fresh ticket and only an announcement carrying that
 * ticket is forwarded; every other message is forwarded at once. replaceable_ maps each kind to
 * the ticket a later post may overwrite, and Take hands each parked message back once. Both
 * methods hold mutex_, so posts from any thread and takes from the handler interleave safely.
 */
#include "device/transport/StatusCoalescer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "device/model/DeviceStatus.h"

namespace orvex {

StatusCoalescer::StatusCoalescer(std::vector<platform::MessageId> statusMessages, platform::MessageId waitingMessage,
                                 Forward forward)
    : statusMessages_(std::move(statusMessages)), waitingMessage_(waitingMessage), forward_(std::move(forward)) {}

void StatusCoalescer::Post(const platform::Message& message) {
    const std::lock_guard lock(mutex_);
    // Clearing replaceable_ stops values announced earlier from taking a value posted after this
    // message; they stay in waiting_ and can still be taken.
    if (!IsReplaceable(message)) {
        replaceable_.clear();
        forward_(message.id, message.wParam, message.lParam);
        return;
    }
    const Kind kind{message.id, message.wParam};
    // The announcement for this ticket is already queued, so overwriting the parked message is
    // enough.
    if (const auto open = replaceable_.find(kind); open != replaceable_.end()) {
        waiting_[open->second] = message;
        return;
    }
    const platform::LParam ticket = ++lastTicket_;
    waiting_.emplace(ticket, message);
    replaceable_.emplace(kind, ticket);
    forward_(waitingMessage_, 0, ticket);
}

std::optional<platform::Message> StatusCoalescer::Take(platform::LParam ticket) {
    const std::lock_guard lock(mutex_);
    const auto found = waiting_.find(ticket);
    if (found == waiting_.end()) {
        return std::nullopt;
    }
    const platform::Message message = found->second;
    waiting_.erase(found);
    // Only erase when the entry still names this ticket: after a forwarded message cleared it, a
    // newer ticket of the same kind may own it.
    if (const auto open = replaceable_.find({message.id, message.wParam});
        open != replaceable_.end() && open->second == ticket) {
        replaceable_.erase(open);
    }
    return message;
}

bool StatusCoalescer::IsReplaceable(const platform::Message& message) const {
    return std::ranges::find(statusMessages_, message.id) != statusMessages_.end() &&
           LaterStatusSupersedes(static_cast<std::uint16_t>(message.wParam),
                                 static_cast<std::uint16_t>(message.lParam));
}

}  // namespace orvex
