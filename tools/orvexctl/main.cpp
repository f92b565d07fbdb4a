#include <iostream>
#include <string>
#include <vector>

#include "Orvexctl.h"
#include "platform/ProgramPaths.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const orvex::cli::CommandEnvironment environment{std::cout, std::cerr,
                                                     orvex::platform::ExecutableDirectory() / "res"};
    return orvex::cli::RunOrvexctl(arguments, environment);
}
