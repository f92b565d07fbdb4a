/*
 * Keeps one reference-counted record per characteristic path, shared by every registration that
 * joined it. StartNotify is called only for the first joiner and StopNotify only when the last
 * member leaves a session that is still live. Forget lets records still held elsewhere outlive the
 * map.
 */
#include "platform/linux/BluezNotifySessions.h"

namespace orvex::platform {
namespace {

void CallOnCharacteristic(sdbus::IConnection& connection, const std::string& path, const std::string& method) {
    bluez::BluezObject(connection, path)
        ->callMethod(method)
        .onInterface(bluez::kGattCharacteristicInterface)
        .storeResultsTo();
}

}  // namespace

std::shared_ptr<BluezNotifySessions::Session> BluezNotifySessions::Join(sdbus::IConnection& connection,
                                                                        const std::string& characteristicPath) {
    // operator[] inserts an empty pointer for a new path; that pointer is filled only after
    // StartNotify succeeds.
    std::shared_ptr<Session>& session = sessions_[characteristicPath];
    if (!session) {
        try {
            CallOnCharacteristic(connection, characteristicPath, "StartNotify");
        } catch (const sdbus::Error&) {
            // Removes the empty entry left by operator[] so that a refused start leaves no trace
            // and the next Join tries again.
            sessions_.erase(characteristicPath);
            throw;
        }
        session = std::make_shared<Session>(Session{characteristicPath});
    }
    ++session->members;
    return session;
}

void BluezNotifySessions::Leave(sdbus::IConnection& connection, Session& session) {
    // A session that Forget has marked not live is never stopped, whatever its member count.
    if (--session.members > 0 || !session.live) {
        return;
    }
    // The session is marked ended and removed before StopNotify, so a throwing call still leaves
    // it ended, and a later Join starts a fresh session.
    session.live = false;
    sessions_.erase(session.characteristicPath);
    CallOnCharacteristic(connection, session.characteristicPath, "StopNotify");
}

void BluezNotifySessions::Forget() {
    for (auto& [path, session] : sessions_) {
        // Holders keep their shared_ptr after clear(); marking them not live stops their later
        // Leave from calling StopNotify.
        session->live = false;
    }
    sessions_.clear();
}

}  // namespace orvex::platform
