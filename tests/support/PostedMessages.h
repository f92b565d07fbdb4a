#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace orvex::test {

// One message a library posted to a window.
struct Posted {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    bool operator==(const Posted&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Posted& posted) {
    return out << "{" << posted.message << ", " << posted.wParam << ", " << posted.lParam << "}";
}

// A window as the thread of a loaded library sees it (the driver's monitor, the hook): keeps
// what is posted, in order. Waits give up after a generous patience, so a loaded machine only
// makes a test slower.
class PostedMessages {
public:
    static constexpr auto kPatience = std::chrono::seconds(10);

    // The library's window structure ({context, post}) that posts here.
    template <class LibraryWindow>
    LibraryWindow Window() {
        return {this, &PostedMessages::Post};
    }

    // Waits until a message matching wanted has been posted; false when none was within kPatience.
    bool WaitUntil(const std::function<bool(const Posted&)>& wanted) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, kPatience,
                                [&] { return std::find_if(messages_.begin(), messages_.end(), wanted) != messages_.end(); });
    }
    bool WaitFor(const Posted& expected) {
        return WaitUntil([&](const Posted& posted) { return posted == expected; });
    }

    // Removes and returns the first count messages once there are that many; fewer when
    // kPatience ran out first.
    std::vector<Posted> Take(std::size_t count) {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, kPatience, [&] { return messages_.size() >= count; });
        const auto end = messages_.begin() + static_cast<std::ptrdiff_t>(std::min(count, messages_.size()));
        std::vector<Posted> taken(messages_.begin(), end);
        messages_.erase(messages_.begin(), end);
        return taken;
    }

    std::vector<Posted> All() const {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    static void Post(void* context, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        auto& self = *static_cast<PostedMessages*>(context);
        {
            const std::lock_guard lock(self.mutex_);
            self.messages_.push_back({message, wParam, lParam});
        }
        self.posted_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<Posted> messages_;
};

}  // namespace orvex::test
