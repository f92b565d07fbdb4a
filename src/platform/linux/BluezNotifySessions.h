#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/linux/BluezObjects.h"

namespace orvex::platform {

// The notify sessions of one D-Bus connection. BlueZ keeps one session per connection and
// characteristic: a second StartNotify from the connection adds none, and one StopNotify ends the
// only one. So the registrations of a characteristic share its session: the first starts it, the
// last to end stops it. When BlueZ goes away its sessions go with it, and nothing is stopped for
// them afterwards. Used on the connection's thread only.
class BluezNotifySessions {
public:
    struct Session {
        std::string characteristicPath;
        int members = 0;
        bool live = true;  // false once BlueZ has gone since it started
    };

    // Joins the session of the characteristic at path, starting it when there is none. Throws
    // sdbus::Error when BlueZ refuses to start it; nothing is joined then.
    std::shared_ptr<Session> Join(sdbus::IConnection& connection, const std::string& characteristicPath);
    // Leaves a session joined before; the last member out stops it. Throws sdbus::Error when
    // BlueZ refuses to stop it (the session counts as ended all the same).
    void Leave(sdbus::IConnection& connection, Session& session);
    // BlueZ went away: every session ended with it.
    void Forget();

private:
    std::map<std::string, std::shared_ptr<Session>> sessions_;
};

}  // namespace orvex::platform
