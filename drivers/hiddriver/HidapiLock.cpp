#include "HidapiLock.h"

#include <mutex>

namespace orvex::hiddriver {
namespace {

std::mutex& GlobalsMutex() {
    static std::mutex mutex;
    return mutex;
}

thread_local bool heldHere = false;

}  // namespace

HidapiLock::HidapiLock() {
    GlobalsMutex().lock();
    heldHere = true;
}

HidapiLock::~HidapiLock() {
    heldHere = false;
    GlobalsMutex().unlock();
}

}  // namespace orvex::hiddriver

int hiddriver_hidapi_lock_held(void) { return orvex::hiddriver::heldHere ? 1 : 0; }
