#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace orvex::test {

// The part of a desktop's window manager that moves windows, on the test's X server: it
// announces _NET_WM_MOVERESIZE, and when a program asks it to move a window, it grabs the
// pointer and moves the window with it until a mouse button is released, as desktops do. The
// buttons pressed meanwhile reach no program. It also announces the desktop's work area
// (_NET_WORKAREA), the screen less its panels, when given one. It manages nothing else: windows
// map, place themselves and take the focus as they would without a window manager.
//
// It runs on a thread of its own with a connection of its own. Make it once the X server runs
// (DISPLAY names it) and before the programs that should see it connect. Throws
// std::runtime_error when it cannot connect.
class MovingWindowManager {
public:
    // The part of the screen the panels leave free.
    struct WorkArea {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    explicit MovingWindowManager(std::optional<WorkArea> workArea = std::nullopt);
    ~MovingWindowManager();
    MovingWindowManager(const MovingWindowManager&) = delete;
    MovingWindowManager& operator=(const MovingWindowManager&) = delete;

    // Returns once the manager has handled every request the X server handled before this
    // call; false when that did not happen within a generous time.
    [[nodiscard]] bool Sync();
    // Whether a move holds the pointer now (as of the last Sync).
    [[nodiscard]] bool Moving() const { return moving_; }

private:
    struct Move {
        xcb_window_t window = XCB_NONE;
        int pointerX = 0;
        int pointerY = 0;
        int windowX = 0;
        int windowY = 0;
    };

    void Announce(const std::optional<WorkArea>& workArea);
    void Run();
    void Handle(const xcb_generic_event_t& event);
    void HandleClientMessage(const xcb_client_message_event_t& message);
    void StartMove(const xcb_client_message_event_t& request);
    void FollowPointer(const xcb_motion_notify_event_t& motion);
    void EndMove();
    [[nodiscard]] xcb_atom_t Atom(const char* name) const;

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t own_ = XCB_NONE;  // the check window the manager names itself by; syncs go to it
    xcb_atom_t moveResize_ = XCB_NONE;
    xcb_atom_t sync_ = XCB_NONE;
    int stopPipe_[2] = {-1, -1};
    Move move_;
    std::atomic<bool> moving_ = false;

    std::mutex mutex_;
    std::condition_variable synced_;
    std::uint32_t syncsSent_ = 0;     // guarded by mutex_
    std::uint32_t syncsHandled_ = 0;  // guarded by mutex_

    std::thread thread_;
};

}  // namespace orvex::test
