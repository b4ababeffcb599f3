// The process's own command line, as the program was started: what a Windows program reads
// with GetCommandLine, here the exact argument vector.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The program first; empty when the command line cannot be read.
std::vector<std::string> ProcessArguments();

}  // namespace platform
