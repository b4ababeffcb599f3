/*
 * Splits the kernel's NUL-separated copy of the command line into strings; a file that cannot be
 * opened reads as empty.
 */
#include "platform/win/ProcessArguments.h"

#include <fstream>
#include <iterator>

namespace platform {

std::vector<std::string> ProcessArguments() {
    // Each argument ends with a NUL, the last one too.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        const std::size_t stop = end == std::string::npos ? all.size() : end;
        arguments.emplace_back(all, start, stop - start);
        // Two NULs in a row give an empty string, so empty arguments keep their place.
        start = stop + 1;
    }
    return arguments;
}

}  // namespace platform
