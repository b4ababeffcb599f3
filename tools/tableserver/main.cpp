// The table server on the command line:
//   tableserver [--port N] [--key-length N] [--login-result N] [--server-version N]
//               [--mode normal|close|garbage|silent] [--text TEXT]... [--notice TITLE:TEXT]...
//               [--greeting-rounds N] [--relay-flood N]
// Listens on 127.0.0.1, answers the handshake and prints one line per event until it is
// interrupted. Each --text is sent as a server text and each --notice as a notice once the
// client has logged in; the login result's notice is the first --notice, if any. Then
// --greeting-rounds sends a greeting and one more for each answer until N were answered,
// and --relay-flood writes N one-byte relays at once.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "tools/tableserver/TableServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tableserver [--port N] [--key-length N] [--login-result N]\n"
                 "                   [--server-version N] [--mode normal|close|garbage|silent]\n"
                 "                   [--text TEXT]... [--notice TITLE:TEXT]...\n"
                 "                   [--greeting-rounds N] [--relay-flood N]\n");
    return 2;
}

bool ParseNumber(const char* text, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    tableserver::Scenario scenario;
    long port = 6000;
    bool haveNotice = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        long n = 0;
        if (arg == "--port" && ParseNumber(value, 65535, n)) {
            port = n;
        } else if (arg == "--key-length" && ParseNumber(value, 255, n)) {
            scenario.key.assign(static_cast<std::size_t>(n), 0);
            for (long k = 0; k < n; ++k)
                scenario.key[static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(0xA5 ^ (k * 7));
        } else if (arg == "--login-result" && ParseNumber(value, 255, n)) {
            scenario.loginResult = static_cast<std::uint8_t>(n);
        } else if (arg == "--server-version" && ParseNumber(value, 0x7FFFFFFF, n)) {
            scenario.serverVersion = static_cast<std::uint32_t>(n);
        } else if (arg == "--mode") {
            const std::string mode = value;
            if (mode == "normal") {
                scenario.behaviour = tableserver::Behaviour::Normal;
            } else if (mode == "close") {
                scenario.behaviour = tableserver::Behaviour::CloseAtOnce;
            } else if (mode == "garbage") {
                scenario.behaviour = tableserver::Behaviour::Garbage;
                scenario.garbage = {0xFF, 0xFF, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF};
            } else if (mode == "silent") {
                scenario.behaviour = tableserver::Behaviour::Silent;
            } else {
                return Usage();
            }
        } else if (arg == "--notice") {
            const std::string notice = value;
            const auto colon = notice.find(':');
            if (colon == std::string::npos) return Usage();
            tableserver::Notice n;
            n.title = notice.substr(0, colon);
            n.text = notice.substr(colon + 1);
            if (!haveNotice) scenario.notice = n;
            haveNotice = true;
            scenario.afterLogin.push_back({tableserver::kNotice, tableserver::NoticePayload(n)});
        } else if (arg == "--greeting-rounds" && ParseNumber(value, 100000000, n)) {
            scenario.greetingRounds = static_cast<int>(n);
        } else if (arg == "--relay-flood" && ParseNumber(value, 10000000, n)) {
            scenario.relayFlood = static_cast<int>(n);
        } else if (arg == "--text") {
            scenario.afterLogin.push_back(
                {tableserver::kServerText, tableserver::ServerTextPayload(1, value)});
        } else {
            return Usage();
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    tableserver::TableServer server(scenario);
    server.SetLog([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    try {
        const auto bound = server.Start(static_cast<std::uint16_t>(port));
        std::printf("listening on 127.0.0.1:%u\n", bound);
        std::fflush(stdout);
    } catch (const tableserver::WireError& e) {
        std::fprintf(stderr, "tableserver: %s\n", e.what());
        return 1;
    }
    while (!g_stop) pause();
    server.Stop();
    return 0;
}
