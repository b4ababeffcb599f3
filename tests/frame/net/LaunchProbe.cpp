// Stands in for the client when the launcher is tested: reads the launch record under the
// key in its first argument and prints its fields, one per line, then exits with 7.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/net/SharedData.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    SharedData shared;
    if (!shared.Load((std::string(dir ? dir : ".") + "/Mossel.so").c_str())) return 3;
    if (!shared.Read(argv[1])) return 4;
    const LaunchRecord r = shared.Record();
    std::printf("args %d\nkey %s\n", argc, argv[1]);
    for (int i = 2; i < argc; ++i) std::printf("extra %s\n", argv[i]);
    std::printf("host %.*s\nport %.*s\n", int(r.Host().size()), r.Host().data(),
                int(r.Port().size()), r.Port().data());
    std::printf("account %.*s\nroom %.*s\ncaption %.*s\n", int(r.Account().size()),
                r.Account().data(), int(r.RoomName().size()), r.RoomName().data(),
                int(r.Caption().size()), r.Caption().data());
    std::printf("user %llu\nword %u\nsize %u\n", static_cast<unsigned long long>(r.UserId()),
                r.loginWord, r.recordSize);
    return 7;
}
