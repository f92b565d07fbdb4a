/*
 * HID driver library: one channel to the mouse (the USB cable or the 2.4 GHz receiver), built
 * twice from the same source as hiddriver_1 (receiver) and hiddriver_2 (wired). Each copy keeps
 * its own state, so both can be loaded into one process.
 *
 * How it works (hidapi, hidraw backend):
 * - The device is the HID interface of the chosen vendor and product id whose usage page is
 *   vendor-defined (0xFF00 and above); without such an interface, the first one listed.
 * - Reports go out as feature reports; the report's first byte, its command, is the report id.
 * - The mouse's 4-byte status message arrives as an input report with report id 0x86 (its
 *   marker), so a read yields 86 KK VV VV. Each one is posted as the data message with
 *   wParam = KK << 8 | 0x86 and lParam = VV VV (little-endian). Other input reports are not
 *   status messages and are dropped.
 * - Open_DevMonitor looks for the device at once and, when it is there, opens a read handle
 *   before it returns, so no status message sent after that is missed; that presence is the
 *   starting point and is not posted.
 * - Arrival: while the device is absent the monitor thread sleeps until udev reports a hidraw
 *   device coming or going (once its permissions are set), then enumerates; where no udev
 *   daemon runs (containers, CI) or for the virtual mouse (ORVEX_SIM), it enumerates every
 *   500 ms instead. When the device appears, the presence message is posted with wParam 1 and
 *   a read handle is opened on it.
 * - Removal: a failing read means the device went away unless it is still listed: the presence
 *   message is posted with wParam 0, and the monitor waits for the next device change.
 * - Reads block until the mouse sends something or goes away, so an idle mouse costs no
 *   wake-ups; Close_DevMonitor interrupts them with a signal (SIGURG, see ThreadWake.h) and
 *   returns at once.
 * - The feature handle (Open_FeatureDevice) is separate from the monitor's read handle and
 *   guarded by a mutex: SetFeature may be called from any thread while the monitor reads.
 * - The library never calls hid_exit: the other copy, and the program, share hidapi.
 */
#ifndef ORVEX_HIDDRIVER_H
#define ORVEX_HIDDRIVER_H

#include <stdint.h>

#if defined(_WIN32)
#define HIDDRIVER_API __declspec(dllexport)
#else
#define HIDDRIVER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The program's main window as the monitor thread sees it: post is called from that thread
 * and must only queue the message. context is handed back unchanged. */
struct HidDriverWindow {
    void* context;
    void (*post)(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam);
};

/* Chooses the device: USB vendor and product id. */
HIDDRIVER_API void Set_VIDPID(uint32_t vendorId, uint32_t productId);

/* Starts the monitor thread, which posts dataMessage for every status message and
 * presenceMessage (wParam 1 attached, 0 detached) to window. The structure is copied; its
 * context must stay valid until Close_DevMonitor. A running monitor is stopped first. */
HIDDRIVER_API void Open_DevMonitor(const struct HidDriverWindow* window, uint32_t dataMessage,
                                   uint32_t presenceMessage);

/* Opens the device for feature reports, closing a handle left open before. Non-zero when the
 * device is present and open. */
HIDDRIVER_API int Open_FeatureDevice(void);

HIDDRIVER_API void Close_FeatureDevice(void);

/* Stops the monitor thread and waits for it. */
HIDDRIVER_API void Close_DevMonitor(void);

/* Sends report (its first byte is the command) as a feature report. Non-zero when all length
 * bytes were sent. */
HIDDRIVER_API int SetFeature(const uint8_t* report, uint32_t length);

/* Reads the feature report whose id is buffer[0] into buffer. The number of bytes read, 0 on
 * failure. */
HIDDRIVER_API int GetFeature(uint8_t* buffer, uint32_t length);

/* The seven entry points, as a loader resolves them. */
typedef void (*Set_VIDPID_Function)(uint32_t, uint32_t);
typedef void (*Open_DevMonitor_Function)(const struct HidDriverWindow*, uint32_t, uint32_t);
typedef int (*Open_FeatureDevice_Function)(void);
typedef void (*Close_FeatureDevice_Function)(void);
typedef void (*Close_DevMonitor_Function)(void);
typedef int (*SetFeature_Function)(const uint8_t*, uint32_t);
typedef int (*GetFeature_Function)(uint8_t*, uint32_t);

#ifdef __cplusplus
}

namespace orvex::hiddriver {

// The seven entry points of a loaded driver library; one it lacks stays null.
struct EntryPoints {
    Set_VIDPID_Function setVidPid = nullptr;
    Open_DevMonitor_Function openDevMonitor = nullptr;
    Open_FeatureDevice_Function openFeatureDevice = nullptr;
    Close_FeatureDevice_Function closeFeatureDevice = nullptr;
    Close_DevMonitor_Function closeDevMonitor = nullptr;
    SetFeature_Function setFeature = nullptr;
    GetFeature_Function getFeature = nullptr;
};

// Resolves each entry point by its exported name; resolve(name) gives the symbol's address, or
// null when the library lacks it.
template <class Resolve>
EntryPoints ResolveEntryPoints(Resolve resolve) {
    // The exports are plain C functions; their types are the typedefs above.
    return {
        reinterpret_cast<Set_VIDPID_Function>(resolve("Set_VIDPID")),
        reinterpret_cast<Open_DevMonitor_Function>(resolve("Open_DevMonitor")),
        reinterpret_cast<Open_FeatureDevice_Function>(resolve("Open_FeatureDevice")),
        reinterpret_cast<Close_FeatureDevice_Function>(resolve("Close_FeatureDevice")),
        reinterpret_cast<Close_DevMonitor_Function>(resolve("Close_DevMonitor")),
        reinterpret_cast<SetFeature_Function>(resolve("SetFeature")),
        reinterpret_cast<GetFeature_Function>(resolve("GetFeature")),
    };
}

}  // namespace orvex::hiddriver
#endif

#endif /* ORVEX_HIDDRIVER_H */
