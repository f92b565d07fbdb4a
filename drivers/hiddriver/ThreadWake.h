#pragma once

#include <pthread.h>

namespace orvex::hiddriver {

// Interrupts a thread's blocking system call (a hidraw read, a poll) so that it sees it is asked
// to stop: SIGURG with a handler that does nothing, installed without SA_RESTART, makes the call
// fail with EINTR. hidapi's reads can wait on nothing else. The handler lives in the library both
// drivers share, which is never unloaded, so it outlasts either driver; SIGURG is ignored by
// default, so nothing else in the process relies on it.
class __attribute__((visibility("default"))) ThreadWake {
public:
    // Installs the handler (once per process) and lets the calling thread receive this signal and
    // no other, so that nothing else interrupts its blocking calls (the process's signals go to
    // its other threads).
    static void ListenInCallingThread();
    // A signal that arrives just before the thread enters its blocking call is lost: the caller
    // repeats this until the thread has answered.
    static void Interrupt(pthread_t thread);
};

}  // namespace orvex::hiddriver
