#include "device/model/ProfileSession.h"

#include <utility>

namespace orvex {

ProfileSession::ProfileSession(SaveStore saveStore)
    : saveStore_(std::move(saveStore)), applied_(std::make_unique<ProfileRecord>()) {}

ProfileSession::Access ProfileSession::Lock() { return Access(*this); }

bool ProfileSession::EditCurrent(const std::function<void(ProfileRecord&)>& change) {
    const Access access = Lock();
    ProfileRecord* const current = access.Current();
    if (current == nullptr) {
        return false;
    }
    change(*current);
    return true;
}

bool ProfileSession::FollowDevice(const std::function<void(ProfileRecord&)>& change) {
    const Access access = Lock();
    ProfileRecord* const current = access.Current();
    if (current == nullptr) {
        return false;
    }
    change(*current);
    access.TakeCurrentAsApplied();
    access.SaveStore();
    return true;
}

void ProfileSession::Access::TakeCurrentAsApplied() const {
    if (ProfileRecord* const current = Current()) {
        Applied() = *current;
    }
}

}  // namespace orvex
