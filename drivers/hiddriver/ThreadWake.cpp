#include "ThreadWake.h"

#include <signal.h>

namespace orvex::hiddriver {
namespace {

constexpr int kWakeSignal = SIGURG;

void IgnoreWake(int /*signal*/) {}

void InstallHandler() {
    struct sigaction action {};
    action.sa_handler = IgnoreWake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the interrupted call returns EINTR
    sigaction(kWakeSignal, &action, nullptr);
}

}  // namespace

void ThreadWake::ListenInCallingThread() {
    static const bool installed = (InstallHandler(), true);
    static_cast<void>(installed);
    sigset_t allButWake;
    sigfillset(&allButWake);
    sigdelset(&allButWake, kWakeSignal);
    pthread_sigmask(SIG_SETMASK, &allButWake, nullptr);
}

void ThreadWake::Interrupt(pthread_t thread) { pthread_kill(thread, kWakeSignal); }

}  // namespace orvex::hiddriver
