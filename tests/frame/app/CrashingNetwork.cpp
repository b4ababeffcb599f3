// A network library whose start-up entry crashes: the crash handler, installed before the
// library is loaded, must catch it.
#include <signal.h>

class NetSocket;

extern "C" int QVZStartup() {
    raise(SIGSEGV);
    return 0;
}

extern "C" NetSocket* QVZInterface(int, int) {
    return nullptr;
}
