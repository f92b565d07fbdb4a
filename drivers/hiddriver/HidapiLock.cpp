#include "HidapiLock.h"

namespace orvex::hiddriver {

std::mutex& HidapiGlobalsMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace orvex::hiddriver
