// A network library that records, beside the program, what the client's log held when the
// library was started and when it was unloaded; it offers no socket.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

class NetSocket;

namespace {

std::string ProgramDirectory() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/') + 1);
}

void Record(const char* what) {
    const std::string dir = ProgramDirectory();
    std::ifstream log(dir + "client~0.log", std::ios::binary);
    std::ostringstream text;
    if (log) text << log.rdbuf();
    std::ofstream(dir + what, std::ios::binary) << (log ? "log:" : "nolog:") << text.str();
}

}  // namespace

extern "C" int QVZStartup() {
    Record("startup.txt");
    return 0;
}

extern "C" NetSocket* QVZInterface(int, int) {
    return nullptr;
}

__attribute__((destructor)) static void Unloaded() {
    Record("unloaded.txt");
}
