/*
 * Entry point of orvexctl: it routes trace output, gathers the arguments after the program name,
 * and runs one command against the real console streams, resource folder, data folder and active
 * keyboard layout.
 */
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Orvexctl.h"
#include "app/AppPaths.h"
#include "platform/KeyboardLayout.h"
#include "platform/ProgramPaths.h"
#include "platform/Trace.h"

int main(int argc, char** argv) {
    // Standard output carries the results; debug traces go to standard error on request only.
    if (std::getenv("ORVEX_TRACE") != nullptr) {
        // With ORVEX_TRACE set, each trace line goes to standard error.
        orvex::platform::SetTraceSink([](std::string_view line) { std::cerr << line << '\n'; });
    } else {
        orvex::platform::SetTraceSink(nullptr);
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // No clock is given, so commands that talk to the mouse are paced by the steady clock.
    const orvex::cli::CommandEnvironment environment{std::cout, std::cerr,
                                                     orvex::platform::RunningProgramFolders().resources,
                                                     orvex::app::GetDataDirectory,
                                                     orvex::platform::ActiveKeyboardLayout};
    return orvex::cli::RunOrvexctl(arguments, environment);
}
