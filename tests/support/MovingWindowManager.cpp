/*
 * Runs a minimal X window manager on its own thread over xcb. The constructor connects and interns
 * atoms, then publishes the properties that mark a running manager, using a one-pixel input-only
 * window. Only after that does it start Run, which drains events, flushes, then blocks in poll on
 * the X connection and a stop pipe. Only move requests are served: a _NET_WM_MOVERESIZE move grabs
 * the pointer, motion moves the window and a button release ends the move. Sync lets a test wait
 * until the thread has handled everything sent before it, using a counter that mutex_ guards.
 */
#include "support/MovingWindowManager.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orvex::test {
namespace {

// The direction of _NET_WM_MOVERESIZE that moves the window rather than sizing it.
constexpr std::uint32_t kMoveDirection = 8;
// Published as the manager window's _NET_WM_NAME.
constexpr std::string_view kName = "orvex-test-wm";
// Sync gives up after this long and returns false.
constexpr std::chrono::seconds kSyncPatience{10};

// xcb replies are malloc'd, so each is released with free; a null reply stays a null pointer.
template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
    return {reply, &std::free};
}

}  // namespace

// A null display name makes xcb use the DISPLAY environment variable.
MovingWindowManager::MovingWindowManager(std::optional<WorkArea> workArea) : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("the window manager cannot start");
    }
    // The first screen's root window, where the manager listens and publishes.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    moveResize_ = Atom("_NET_WM_MOVERESIZE");
    sync_ = Atom("ORVEX_TEST_WM_SYNC");
    Announce(workArea);
    // The thread starts last, so it only ever sees a fully announced manager.
    thread_ = std::thread([this] { Run(); });
}

MovingWindowManager::~MovingWindowManager() {
    const char stop = 0;
    // One byte makes the stop pipe readable and wakes poll. Join comes before the window is
    // destroyed and the connection closed, because the thread still uses them.
    static_cast<void>(::write(stopPipe_[1], &stop, 1));
    thread_.join();
    xcb_destroy_window(connection_, own_);
    xcb_disconnect(connection_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

xcb_atom_t MovingWindowManager::Atom(const char* name) const {
    const auto reply = Owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::string_view(name).size()), name),
        nullptr));
    // XCB_NONE when the server gave no reply.
    return reply != nullptr ? reply->atom : XCB_NONE;
}

// The properties by which programs learn that a window manager runs, what it supports and where
// the panels leave room, and the root window's notifications, which carry the programs' requests
// to it.
void MovingWindowManager::Announce(const std::optional<WorkArea>& workArea) {
    own_ = xcb_generate_id(connection_);
    // An input-only window at (-1, -1), one pixel square; it is not mapped here.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, own_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    // Root and own window both point at own_; programs read this pair to see that a manager is
    // running.
    for (const xcb_window_t window : {root_, own_}) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, check, XCB_ATOM_WINDOW, 32, 1, &own_);
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, own_, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(kName.size()), kName.data());
    // Only moving, and the work area when one is given, are listed as supported.
    std::vector<xcb_atom_t> supported{moveResize_};
    if (workArea) {
        const xcb_atom_t workAreaAtom = Atom("_NET_WORKAREA");
        supported.push_back(workAreaAtom);
        const std::array<std::uint32_t, 4> area{workArea->x, workArea->y, workArea->width, workArea->height};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, workAreaAtom, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(area.size()), area.data());
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(supported.size()), supported.data());
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // SubstructureNotify on the root makes client messages that programs send to the root reach
    // this connection.
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);
    // A round trip: the reply arrives only after the server has handled every earlier request, so
    // the announcement is in place before the constructor returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool MovingWindowManager::Sync() {
    std::unique_lock lock(mutex_);
    // Serials only grow; the wait succeeds once the handled serial reaches this one, so a later
    // sync answered first also counts.
    const std::uint32_t serial = ++syncsSent_;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = own_;
    message.type = sync_;
    message.data.data32[0] = serial;
    // With no event mask the event goes to the window's creator: the manager's connection.
    xcb_send_event(connection_, 0, own_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    return synced_.wait_for(lock, kSyncPatience, [&] { return syncsHandled_ >= serial; });
}

void MovingWindowManager::Run() {
    while (true) {
        // Every queued event is handled before blocking again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            Handle(*event);
            std::free(event);
        }
        // Sends the requests the handlers queued, such as window moves and ungrabs.
        xcb_flush(connection_);
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        std::array<pollfd, 2> watched{{{xcb_get_file_descriptor(connection_), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}}};
        // A failed poll, for example one interrupted by a signal, just loops; only a readable stop
        // pipe ends the thread.
        if (::poll(watched.data(), watched.size(), -1) > 0 && watched[1].revents != 0) {
            return;
        }
    }
}

void MovingWindowManager::Handle(const xcb_generic_event_t& event) {
    // The top bit marks events a program sent.
    switch (event.response_type & 0x7F) {
    case XCB_CLIENT_MESSAGE:
        HandleClientMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
        break;
    case XCB_MOTION_NOTIFY:
        FollowPointer(reinterpret_cast<const xcb_motion_notify_event_t&>(event));
        break;
    case XCB_BUTTON_RELEASE:
        EndMove();
        break;
    default:
        break;
    }
}

void MovingWindowManager::HandleClientMessage(const xcb_client_message_event_t& message) {
    if (message.type == sync_) {
        const std::scoped_lock lock(mutex_);
        // Set and notified under the lock Sync waits with, so no wake-up is lost.
        syncsHandled_ = message.data.data32[0];
        synced_.notify_all();
    } else if (message.type == moveResize_ && message.data.data32[2] == kMoveDirection && !moving_) {
        StartMove(message);
    }
}

// The request names the pointer's position on the screen when the move began; the window keeps
// its offset from there.
void MovingWindowManager::StartMove(const xcb_client_message_event_t& request) {
    // The window's current position, kept as the origin of the move.
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, request.window), nullptr));
    if (geometry == nullptr) {
        return;
    }
    // An asynchronous grab on the root sends every motion and button event to this connection,
    // wherever the pointer is.
    const auto grab = Owned(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_,
                         XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    if (grab == nullptr || grab->status != XCB_GRAB_STATUS_SUCCESS) {
        return;
    }
    // The pointer's start comes from data32[0] and data32[1] of the request.
    move_ = {request.window, static_cast<int>(request.data.data32[0]), static_cast<int>(request.data.data32[1]),
             geometry->x, geometry->y};
    moving_ = true;
}

void MovingWindowManager::FollowPointer(const xcb_motion_notify_event_t& motion) {
    if (!moving_) {
        return;
    }
    // Example: a window at (100, 50) whose move began with the pointer at (300, 200); when the
    // pointer reaches (310, 190) the window goes to (110, 40).
    const std::array<std::uint32_t, 2> position{static_cast<std::uint32_t>(move_.windowX + motion.root_x - move_.pointerX),
                                                static_cast<std::uint32_t>(move_.windowY + motion.root_y - move_.pointerY)};
    xcb_configure_window(connection_, move_.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position.data());
}

void MovingWindowManager::EndMove() {
    if (moving_) {
        // Gives the pointer back, so programs receive its events again.
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        moving_ = false;
    }
}

}  // namespace orvex::test
