// Starts a program as the platform would: see Launch.h and `launch --help`.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/launch/Launch.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(launch::Usage(), stderr);
        return 2;
    }
    std::string error;
    const auto options = launch::ParseArguments(args, error);
    if (!options) {
        std::fprintf(stderr, "launch: %s\n%s", error.c_str(), launch::Usage());
        return 2;
    }
    // Help is handled before Run, because options that only asked for help name no program to
    // start.
    if (options->help) {
        std::fputs(launch::Usage(), stdout);
        return 0;
    }
    const int status = launch::Run(*options, error);
    // The message, not the status, tells a launch failure from the program's own exit: a program
    // returning 1 prints nothing here.
    if (!error.empty()) std::fprintf(stderr, "launch: %s\n", error.c_str());
    return status;
}
