#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "device/model/ProfileRecord.h"
#include "device/model/SectionFlags.h"

namespace orvex {

// The profile state shared by the user-interface thread, the apply worker and the status
// handling, behind one mutex: the current profile (the record the page edits, owned by the
// profile list), the applied copy (what the mouse was last sent or reported), the sections of
// that copy the mouse did not confirm, the full-apply flag, and the record an apply in progress
// sends from.
//
// Rules for the users:
// - Every write of the current profile, of the profile list it lives in, of the selection and of
//   the flag happens under Lock(). The writers of the current profile (edits, selection, status
//   tails; Bluetooth status is posted to that thread first) all run on the user-interface
//   thread, so that thread may read it without the lock; every other thread locks to read it.
// - The lock is held for copies and comparisons only, never while a report is sent or a file
//   is written: the user-interface thread never waits for the mouse or the disk.
// - The store is saved on one saving thread (the window's file worker), requested from any
//   thread: the save copies the list under the lock and writes the copy without it.
// - Every change of the profile list, the current profile or the applied copy ends in
//   RequestSaveStore, so that it is kept whether or not a mouse takes it.
class ProfileSession {
public:
    // Rewrites the profile store from the profile list. Called without the lock; it holds the
    // lock (RunLocked) only while it copies the list.
    using StoreWriter = std::function<void()>;
    // Has the store saved on the saving thread and returns at once.
    using RequestSave = std::function<void()>;
    // Told of each change (each RequestSaveStore), on the thread that made it, without the lock;
    // returns at once.
    using ChangeWatch = std::function<void()>;

    class Access;

    // Without requestSave, a save requested is done at once on the requesting thread.
    explicit ProfileSession(StoreWriter saveStore, RequestSave requestSave = {}, ChangeWatch changed = {});

    // Holds the lock for as long as the returned access lives.
    [[nodiscard]] Access Lock();
    // Runs work with the lock held.
    void RunLocked(const std::function<void()>& work);

    // Saves the store on the calling thread; the caller holds no lock.
    void SaveStore() const;
    // Has the store saved on the saving thread (on the calling one without requestSave) and,
    // from another thread, returns at once; the caller holds no lock. While a requested save has
    // not started, no other is requested: it copies the list when it runs, so it takes every
    // change made meanwhile (a mouse sending a change a millisecond costs one save at a time).
    // The change watch is told every time.
    void RequestSaveStore() const;

    // An edit of the user: changes the current profile under the lock, then requests a save, so
    // that the edit is kept whether or not a mouse takes it. False, and nothing done, while there
    // is no current profile.
    bool EditCurrent(const std::function<void(ProfileRecord&)>& change);

    // Whether changes are not yet on the mouse: a section of the current profile differs from the
    // applied copy, the profiles were loaded with edits an earlier run could not send and no
    // apply has taken them since, or the last apply left a report unconfirmed. A report the
    // channel in use does not carry (the polling rate over Bluetooth) does not count: no apply
    // over it could change that. The page says so while this holds, and the store keeps it for
    // the next start.
    [[nodiscard]] bool ChangesNotOnMouse();
    // Whether an apply would send the mouse something it lacks: the changes above, or sections it
    // did not get at the last apply, those its channel did not carry included. What it lacks goes
    // out when it can be reached again.
    [[nodiscard]] bool MouseLacksChanges();

    // The tail of a change the mouse reports about itself: make the change in the current
    // profile and in the applied copy under the lock, then request a save of the store. Only the
    // changed field counts as applied: the user's edits not yet applied still differ from the
    // applied copy and go out with the next apply (taking the whole current profile as applied
    // would claim that the mouse holds edits it was never sent). While an apply runs, the change
    // also goes into the record it sends from: it is later than the edits that apply sends, so
    // it wins over them (see ApplyEngine). False, and nothing done, while there is no current
    // profile.
    bool FollowDevice(const std::function<void(ProfileRecord&)>& change);

private:
    // Makes change (to the current profile, with the access held) and requests a save. False,
    // and nothing done, while there is no current profile.
    bool ChangeCurrent(const std::function<void(ProfileRecord& current, const Access& access)>& change);

    std::mutex mutex_;
    StoreWriter saveStore_;
    RequestSave requestSave_;
    ChangeWatch changed_;
    mutable std::atomic<bool> saveRequested_{false};
    ProfileRecord* current_ = nullptr;
    std::unique_ptr<ProfileRecord> applied_;
    // The record the apply in progress sends from; only meaningful while applying_.
    std::unique_ptr<ProfileRecord> sending_;
    bool applying_ = false;
    SectionFlags resendSections_;
    // A session that has applied nothing yet sends every section with its first apply.
    bool fullApplyPending_ = true;
    bool unsentFromEarlierRun_ = false;
    bool lastApplyUnconfirmed_ = false;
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
    // The sections in which the current profile differs from the applied copy; none while there
    // is no current profile.
    [[nodiscard]] SectionFlags EditedSections() const;

    // An apply starts: the current profile, which must exist, is copied into the record the
    // apply sends from. Until FinishApply the mouse's own changes go into that record too, so a
    // report built from it afterwards carries them, and so does the applied copy taken from it.
    void BeginApply() const;
    // The record the apply in progress sends from; read it only under the lock.
    [[nodiscard]] const ProfileRecord& Sending() const { return *session_->sending_; }
    // The apply is over: the record it sent from becomes the applied copy.
    void FinishApply() const;

    // The sections whose reports the mouse did not confirm at the last apply: the applied copy
    // holds what was sent, which the mouse may lack, so the next apply sends them again whatever
    // the comparison finds.
    [[nodiscard]] const SectionFlags& ResendSections() const { return session_->resendSections_; }
    void SetResendSections(const SectionFlags& sections) { session_->resendSections_ = sections; }
    // Whether the last apply left a report unconfirmed.
    void SetLastApplyUnconfirmed(bool unconfirmed) { session_->lastApplyUnconfirmed_ = unconfirmed; }

    [[nodiscard]] bool FullApplyPending() const { return session_->fullApplyPending_; }
    // An apply that takes the pending full apply takes the edits an earlier run left unsent
    // with it: from then on what the mouse lacks is in the comparison and the resend sections.
    void SetFullApplyPending(bool pending);

    // The profiles were loaded with edits an earlier run could not send (the mouse was away when
    // it ended); they count as waiting until the start's full apply takes them.
    void SetUnsentFromEarlierRun(bool unsent) { session_->unsentFromEarlierRun_ = unsent; }

private:
    friend class ProfileSession;
    explicit Access(ProfileSession& session) : session_(&session), lock_(session.mutex_) {}

    ProfileSession* session_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace orvex
