// The table server on the command line (getopt_long; `tableserver --help`):
//   tableserver [--port N] [--key-length N] [--login-result N] [--server-version N]
//               [--mode normal|close|garbage|silent] [--text TEXT]... [--notice TITLE:TEXT]...
//               [--greeting-rounds N] [--relay-flood N]
//               [--practice] [--scene NAME] [--seat N] [--seed N] [--games N]
//               [--turn-seconds N] [--call-seconds N] [--start-seconds N] [--bot-delay-ms N]
//               [--leave-after N]
// Listens on 127.0.0.1, answers the handshake and prints one line per event until it is
// interrupted. Each --text is sent as a server text and each --notice as a notice once the
// client has logged in; the login result's notice is the first --notice, if any. Then
// --greeting-rounds sends a greeting and one more for each answer until N were answered,
// and --relay-flood writes N one-byte relays at once. --practice seats the client with three
// computer players and plays games one after another; --scene plays one of the scripted
// scenes; the other switches adjust the table (--leave-after N: the player after the client
// leaves the table after N plays).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <getopt.h>
#include <unistd.h>

#include "tools/tableserver/Scenes.h"
#include "tools/tableserver/TableServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

constexpr char kUsage[] =
    "usage: tableserver [--port N] [--key-length N] [--login-result N]\n"
    "                   [--server-version N] [--mode normal|close|garbage|silent]\n"
    "                   [--text TEXT]... [--notice TITLE:TEXT]...\n"
    "                   [--greeting-rounds N] [--relay-flood N]\n"
    "                   [--practice] [--scene NAME] [--seat N] [--seed N] [--games N]\n"
    "                   [--turn-seconds N] [--call-seconds N] [--start-seconds N]\n"
    "                   [--bot-delay-ms N] [--leave-after N]\n"
    "       tableserver --help\n"
    "scenes: practice|game|onlooker|join-leave|chat|system-texts|drop|rejoin|malformed|\n"
    "        table-state|watched-gone\n";

int Usage() {
    std::fputs(kUsage, stderr);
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
    enum Key {
        kPort = 1,
        kKeyLength,
        kLoginResult,
        kServerVersion,
        kMode,
        kNotice,
        kText,
        kGreetingRounds,
        kRelayFlood,
        kPractice,
        kScene,
        kSeat,
        kSeed,
        kGames,
        kTurnSeconds,
        kCallSeconds,
        kStartSeconds,
        kBotDelay,
        kLeaveAfter,
    };
    // Table switches apply after the scene, whatever their order.
    std::optional<tableserver::Scene> scene;
    std::optional<long> seat, seed, games, turnSeconds, callSeconds, startSeconds, botDelay,
        leaveAfter;
    static const option kOptions[] = {
        {"port", required_argument, nullptr, kPort},
        {"key-length", required_argument, nullptr, kKeyLength},
        {"login-result", required_argument, nullptr, kLoginResult},
        {"server-version", required_argument, nullptr, kServerVersion},
        {"mode", required_argument, nullptr, kMode},
        {"notice", required_argument, nullptr, kNotice},
        {"text", required_argument, nullptr, kText},
        {"greeting-rounds", required_argument, nullptr, kGreetingRounds},
        {"relay-flood", required_argument, nullptr, kRelayFlood},
        {"practice", no_argument, nullptr, kPractice},
        {"scene", required_argument, nullptr, kScene},
        {"seat", required_argument, nullptr, kSeat},
        {"seed", required_argument, nullptr, kSeed},
        {"games", required_argument, nullptr, kGames},
        {"turn-seconds", required_argument, nullptr, kTurnSeconds},
        {"call-seconds", required_argument, nullptr, kCallSeconds},
        {"start-seconds", required_argument, nullptr, kStartSeconds},
        {"bot-delay-ms", required_argument, nullptr, kBotDelay},
        {"leave-after", required_argument, nullptr, kLeaveAfter},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int key; (key = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
        const char* value = optarg;
        long n = 0;
        switch (key) {
            case 'h':
                std::fputs(kUsage, stdout);
                return 0;
            case kPort:
                if (!ParseNumber(value, 65535, n)) return Usage();
                port = n;
                break;
            case kKeyLength:
                if (!ParseNumber(value, 255, n)) return Usage();
                scenario.key.assign(static_cast<std::size_t>(n), 0);
                for (long k = 0; k < n; ++k)
                    scenario.key[static_cast<std::size_t>(k)] =
                        static_cast<std::uint8_t>(0xA5 ^ (k * 7));
                break;
            case kLoginResult:
                if (!ParseNumber(value, 255, n)) return Usage();
                scenario.loginResult = static_cast<std::uint8_t>(n);
                break;
            case kServerVersion:
                if (!ParseNumber(value, 0x7FFFFFFF, n)) return Usage();
                scenario.serverVersion = static_cast<std::uint32_t>(n);
                break;
            case kMode: {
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
                break;
            }
            case kNotice: {
                const std::string notice = value;
                const auto colon = notice.find(':');
                if (colon == std::string::npos) return Usage();
                tableserver::Notice n;
                n.title = notice.substr(0, colon);
                n.text = notice.substr(colon + 1);
                if (!haveNotice) scenario.notice = n;
                haveNotice = true;
                scenario.afterLogin.push_back(
                    {tableserver::kNotice, tableserver::NoticePayload(n)});
                break;
            }
            case kText:
                scenario.afterLogin.push_back(
                    {tableserver::kServerText, tableserver::ServerTextPayload(1, value)});
                break;
            case kGreetingRounds:
                if (!ParseNumber(value, 100000000, n)) return Usage();
                scenario.greetingRounds = static_cast<int>(n);
                break;
            case kRelayFlood:
                if (!ParseNumber(value, 10000000, n)) return Usage();
                scenario.relayFlood = static_cast<int>(n);
                break;
            case kPractice:
                scene = tableserver::Scene::Practice;
                break;
            case kScene:
                scene = tableserver::SceneByName(value);
                if (!scene) return Usage();
                break;
            case kSeat:
            case kSeed:
            case kGames:
            case kTurnSeconds:
            case kCallSeconds:
            case kStartSeconds:
            case kBotDelay:
            case kLeaveAfter: {
                const long max = key == kSeat ? 3 : key == kSeed ? 0x7FFFFFFF : 100000;
                if (!ParseNumber(value, max, n)) return Usage();
                std::optional<long>* slots[] = {&seat,        &seed,        &games,
                                                &turnSeconds, &callSeconds, &startSeconds,
                                                &botDelay,    &leaveAfter};
                *slots[key - kSeat] = n;
                break;
            }
            default:  // an unknown option or one without its value
                return Usage();
        }
    }
    if (optind < argc) return Usage();  // no plain arguments
    if (scene) tableserver::ApplyScene(*scene, scenario);
    tableserver::TableSetup& table = scenario.table;
    if (seat) table.ownSeat = static_cast<int>(*seat);
    if (seed) table.seed = static_cast<std::uint32_t>(*seed);
    if (games) table.games = static_cast<int>(*games);
    if (turnSeconds) table.turnSeconds = static_cast<std::int32_t>(*turnSeconds);
    if (callSeconds) table.callSeconds = static_cast<std::int32_t>(*callSeconds);
    if (startSeconds) table.startSeconds = static_cast<std::int32_t>(*startSeconds);
    if (botDelay) table.botDelay = std::chrono::milliseconds(*botDelay);
    if (leaveAfter) table.leaveAfterPlays = static_cast<int>(*leaveAfter);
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
