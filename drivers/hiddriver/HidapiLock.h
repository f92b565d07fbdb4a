#pragma once

#include <mutex>

namespace orvex::hiddriver {

// Both driver libraries share the process's one hidapi, whose enumeration and open calls keep
// global state without a lock of their own. This mutex lives in a small library of its own that
// both drivers depend on, so the process loads it once and the two drivers' monitor threads
// never call into those parts of hidapi at the same time.
__attribute__((visibility("default"))) std::mutex& HidapiGlobalsMutex();

}  // namespace orvex::hiddriver
