/*
 * Polls the watched descriptor and the stop eventfd together, with no timeout.
 */
#include "platform/linux/InputWait.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Trace.h"

namespace orvex::platform {

bool WaitForInputOrStop(int descriptor, int stop, std::string_view what) {
    std::array<pollfd, 2> watched{{{descriptor, POLLIN, 0}, {stop, POLLIN, 0}}};
    // EINTR restarts the poll with the same unlimited wait.
    while (::poll(watched.data(), watched.size(), -1) < 0) {
        if (errno != EINTR) {
            Trace(std::string(what) + " failed: " + std::strerror(errno));
            return false;
        }
    }
    // A signalled stop wins even when input is ready too: both readable gives false.
    return watched[1].revents == 0 && (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

}  // namespace orvex::platform
