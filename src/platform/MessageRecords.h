#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace orvex::platform {

// Records that travel beside posted messages: the sender deposits one and posts its key as a
// message parameter, the receiver takes it back by that key, once. A record lives here, never
// behind a pointer in the message, so one that nobody takes is freed with the store and a stale
// or forged key finds nothing. Any thread may deposit and take.
template <typename Key, typename Record>
class MessageRecords {
public:
    Key Deposit(Record record) {
        const std::lock_guard lock(mutex_);
        const Key key = ++lastKey_;
        records_.emplace(key, std::move(record));
        return key;
    }

    // Nothing for a key never issued or already taken.
    std::optional<Record> Take(Key key) {
        const std::lock_guard lock(mutex_);
        const auto found = records_.find(key);
        if (found == records_.end()) {
            return std::nullopt;
        }
        Record record = std::move(found->second);
        records_.erase(found);
        return record;
    }

    void Clear() {
        const std::lock_guard lock(mutex_);
        records_.clear();
    }

private:
    std::mutex mutex_;
    std::map<Key, Record> records_;
    Key lastKey_ = 0;
};

}  // namespace orvex::platform
