/*
 * Keeps the profile records behind one mutex, which an Access object holds for as long as it
 * lives. Edits and changes the mouse reports go through ChangeCurrent: it alters the records under
 * the lock, then releases the lock, requests a store save and tells the change watch. An apply
 * copies the current profile into the sending record at BeginApply and makes that record the
 * applied copy at FinishApply.
 */
#include "device/model/ProfileSession.h"

#include <utility>

namespace orvex {

// Both records are allocated here, so Applied() and Sending() always have a record to refer to.
ProfileSession::ProfileSession(StoreWriter saveStore, RequestSave requestSave, ChangeWatch changed)
    : saveStore_(std::move(saveStore)),
      requestSave_(std::move(requestSave)),
      changed_(std::move(changed)),
      applied_(std::make_unique<ProfileRecord>()),
      sending_(std::make_unique<ProfileRecord>()) {}

ProfileSession::Access ProfileSession::Lock() { return Access(*this); }

void ProfileSession::RunLocked(const std::function<void()>& work) {
    const Access access = Lock();
    work();
}

bool ProfileSession::ChangeCurrent(const std::function<void(ProfileRecord& current, const Access& access)>& change) {
    {
        const Access access = Lock();
        ProfileRecord* const current = access.Current();
        if (current == nullptr) {
            return false;
        }
        change(*current, access);
    }
    RequestSaveStore();
    return true;
}

bool ProfileSession::EditCurrent(const std::function<void(ProfileRecord&)>& change) {
    return ChangeCurrent([&change](ProfileRecord& current, const Access& /*access*/) { change(current); });
}

bool ProfileSession::FollowDevice(const std::function<void(ProfileRecord&)>& change) {
    return ChangeCurrent([this, &change](ProfileRecord& current, const Access& access) {
        change(current);
        change(access.Applied());
        // The sending record is only live between BeginApply and FinishApply; outside that window
        // the next BeginApply overwrites it anyway.
        if (applying_) {
            change(*sending_);
        }
    });
}

bool ProfileSession::ChangesNotOnMouse() {
    const Access access = Lock();
    return access.EditedSections().Any() || unsentFromEarlierRun_ || lastApplyUnconfirmed_;
}

bool ProfileSession::MouseLacksChanges() {
    const Access access = Lock();
    // Unlike ChangesNotOnMouse, this counts the resend sections, including those the channel did
    // not carry, instead of the unconfirmed flag.
    return access.EditedSections().Any() || unsentFromEarlierRun_ || access.ResendSections().Any();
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
    if (changed_) {
        changed_();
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

void ProfileSession::Access::SetFullApplyPending(bool pending) {
    session_->fullApplyPending_ = pending;
    if (!pending) {
        session_->unsentFromEarlierRun_ = false;
    }
}

SectionFlags ProfileSession::Access::EditedSections() const {
    const ProfileRecord* const current = Current();
    return current != nullptr ? DetectChanges(*current, Applied()) : SectionFlags{};
}

}  // namespace orvex
