#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "device/model/ProfileRecord.h"

namespace orvex {

// The profile state shared by the user-interface thread, the apply worker and the status
// handling, behind one mutex: the current profile (the record the page edits, owned by the
// profile list), the applied copy (what the mouse was last sent or reported), the full-apply
// flag, and the store file, whose save runs under the same lock.
//
// Rules for the users:
// - Every write of the current profile, of the profile list it lives in, of the selection and of
//   the flag happens under Lock(). The writers of the current profile (edits, selection, status
//   tails; Bluetooth status is posted to that thread first) all run on the user-interface
//   thread, so that thread may read it without the lock; every other thread locks to read it.
// - The lock is held for copies, comparisons and the save only, never while a report is sent:
//   the user-interface thread never waits for the mouse.
class ProfileSession {
public:
    // Rewrites the profile store from the profile list; called with the lock held.
    using SaveStore = std::function<void()>;

    class Access;

    explicit ProfileSession(SaveStore saveStore);

    // Holds the lock for as long as the returned access lives.
    [[nodiscard]] Access Lock();

    // An edit of the user: changes the current profile under the lock. False, and nothing done,
    // while there is no current profile.
    bool EditCurrent(const std::function<void(ProfileRecord&)>& change);

    // The tail of a change the mouse reports about itself: change the current profile, take it
    // as the applied copy (dropping unapplied edits, which the mouse's state overrides) and save
    // the store. False, and nothing done, while there is no current profile.
    bool FollowDevice(const std::function<void(ProfileRecord&)>& change);

private:
    std::mutex mutex_;
    SaveStore saveStore_;
    ProfileRecord* current_ = nullptr;
    std::unique_ptr<ProfileRecord> applied_;
    // A session that has applied nothing yet sends every section with its first apply.
    bool fullApplyPending_ = true;
};

// The session's data while its lock is held.
class ProfileSession::Access {
public:
    // The record being edited; null until one is selected.
    [[nodiscard]] ProfileRecord* Current() const { return session_->current_; }
    void SelectCurrent(ProfileRecord* profile) { session_->current_ = profile; }

    [[nodiscard]] ProfileRecord& Applied() const { return *session_->applied_; }
    // Copies the current profile into the applied copy; nothing while there is none.
    void TakeCurrentAsApplied() const;

    [[nodiscard]] bool FullApplyPending() const { return session_->fullApplyPending_; }
    void SetFullApplyPending(bool pending) { session_->fullApplyPending_ = pending; }

    void SaveStore() const { session_->saveStore_(); }

private:
    friend class ProfileSession;
    explicit Access(ProfileSession& session) : session_(&session), lock_(session.mutex_) {}

    ProfileSession* session_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace orvex
