#pragma once

#include <cstdlib>
#include <string>

namespace orvex::app {

// The value of an environment variable; empty when it is unset.
inline std::string EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace orvex::app
