// Where the suites of this directory find the built client and a port nobody listens on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/platform/crash/ChildProcess.h"

// The directory the client, its modules and the launcher are built into, with a '/'.
inline std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? std::string(dir) + "/" : TestDirectory() + "../../bin/";
}

// A loopback port that was free a moment ago, so a connection to it fails at once.
inline int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}
