#include "device/model/ProfileSession.h"

#include <utility>

namespace orvex {

ProfileSession::ProfileSession(StoreWriter saveStore, RequestSave requestSave)
    : saveStore_(std::move(saveStore)),
      requestSave_(std::move(requestSave)),
      applied_(std::make_unique<ProfileRecord>()),
      sending_(std::make_unique<ProfileRecord>()) {}

ProfileSession::Access ProfileSession::Lock() { return Access(*this); }

void ProfileSession::RunLocked(const std::function<void()>& work) {
    const Access access = Lock();
    work();
}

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
    {
        const Access access = Lock();
        ProfileRecord* const current = access.Current();
        if (current == nullptr) {
            return false;
        }
        change(*current);
        change(access.Applied());
        if (applying_) {
            change(*sending_);
        }
    }
    RequestSaveStore();
    return true;
}

// The flag is cleared before the list is copied: a change made after that requests a save of
// its own.
void ProfileSession::SaveStore() const {
    saveRequested_ = false;
    saveStore_();
}

void ProfileSession::RequestSaveStore() const {
    if (!requestSave_) {
        saveStore_();
    } else if (!saveRequested_.exchange(true)) {
        requestSave_();
    }
}

void ProfileSession::Access::TakeCurrentAsApplied() const {
    if (ProfileRecord* const current = Current()) {
        Applied() = *current;
    }
}

void ProfileSession::Access::BeginApply() const {
    *session_->sending_ = *Current();
    session_->applying_ = true;
}

void ProfileSession::Access::FinishApply() const {
    Applied() = *session_->sending_;
    session_->applying_ = false;
}

}  // namespace orvex
