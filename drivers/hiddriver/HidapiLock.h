#pragma once

namespace orvex::hiddriver {

// Both driver libraries share the process's one hidapi, whose initialisation, enumeration and
// open calls keep global state without a lock of their own. This lock lives in a small library of
// its own that both drivers (and the program's own enumeration) depend on, so the process loads
// it once and no two threads call into those parts of hidapi at the same time. Holding it marks
// the calling thread as the holder for as long.
class __attribute__((visibility("default"))) HidapiLock {
public:
    HidapiLock();
    ~HidapiLock();
    HidapiLock(const HidapiLock&) = delete;
    HidapiLock& operator=(const HidapiLock&) = delete;
};

}  // namespace orvex::hiddriver

// Non-zero while the calling thread holds the lock. The tests' stand-in for hidapi checks every
// call into hidapi's global state with it.
extern "C" __attribute__((visibility("default"))) int hiddriver_hidapi_lock_held(void);
