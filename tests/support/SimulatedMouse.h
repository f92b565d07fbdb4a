#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "device/model/RecordImage.h"
#include "sim/ControlSocket.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace orvex::test {

// The virtual mouse behind the fake hidapi, set up through its environment for one test: the
// channels plugged in at start, a report log and a control socket in a folder of its own. It
// keeps the fake loaded, so the mouse outlives driver libraries loaded and released during the
// test. Make it before anything loads the driver libraries, and end it after they are released:
// it then drops the mouse, puts the environment back as it was, and the next test starts afresh.
class SimulatedMouse {
public:
    explicit SimulatedMouse(const std::string& channels, const std::string& batteryIntervalMs = "3600000")
        : channels_("ORVEX_SIM", channels),
          log_("ORVEX_SIM_LOG", (folder_ / "reports.log").string()),
          control_("ORVEX_SIM_CONTROL", (folder_ / "control").string()),
          batteryInterval_("ORVEX_SIM_BATTERY_MS", batteryIntervalMs),
          hidapi_(::dlopen("libhidapi-hidraw.so.0", RTLD_NOW)) {}
    ~SimulatedMouse() {
        if (hidapi_ != nullptr) {
            // hid_exit drops the mouse, no handle being open any more.
            using Exit = int (*)();
            reinterpret_cast<Exit>(::dlsym(hidapi_, "hid_exit"))();
            ::dlclose(hidapi_);
        }
    }
    SimulatedMouse(const SimulatedMouse&) = delete;
    SimulatedMouse& operator=(const SimulatedMouse&) = delete;

    // Runs a control command ("plug wired", "compare FILE") and returns the answer line.
    std::string Control(const std::string& command) const {
        return sim::SendControlCommand(folder_ / "control", command).value_or("no answer");
    }

    // Every feature report the mouse received, one line of hex bytes each.
    [[nodiscard]] std::vector<std::string> LogLines() const {
        std::ifstream in(folder_ / "reports.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Whether the mouse holds exactly the settings of profile.
    [[nodiscard]] std::string Compare(const ProfileRecord& profile) const {
        return Control("compare " + WriteProfile(profile, "compared.pro").string());
    }

    // Writes profile as a profile file in the test's folder.
    [[nodiscard]] std::filesystem::path WriteProfile(const ProfileRecord& profile, const std::string& name) const {
        const std::filesystem::path file = folder_ / name;
        std::ofstream out(file, std::ios::binary);
        const auto image = ImageOf(profile);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        return file;
    }

private:
    TempDir folder_;
    ScopedEnvironmentVariable channels_;
    ScopedEnvironmentVariable log_;
    ScopedEnvironmentVariable control_;
    ScopedEnvironmentVariable batteryInterval_;
    void* hidapi_;
};

}  // namespace orvex::test
