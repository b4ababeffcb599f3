/*
 * Takes the start from command line to connection in a fixed order, each step resting on the one
 * before: the key finds the record, the record sets up the UI, and the UI's owner names the window
 * for the connection's messages.
 */
#include "frame/net/SessionStart.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "frame/net/NetTexts.h"

using namespace core;

bool StartSession(std::span<const std::string> tokens, SharedData& shared, LaunchRecord& record,
                  GameConnection& connection, SessionStartHost& host) {
    if (tokens.size() < 2) {
        LogPrintf(1, "%s", net_text::kTextBadCommandLine);
        return false;
    }
    const std::string& key = tokens[1];
    const std::string upper = MakeAppPath("../../Mossel.dll");
    const std::string local = MakeAppPath("Mossel.dll");
    // A library that opens but yields no store counts as failed too, so the second path is then
    // tried.
    if (!shared.Load(upper.c_str()) && !shared.Load(local.c_str())) {
        LogPrintf(1, "%s", net_text::kTextNoSharedData);
        return false;
    }
    if (!shared.Read(key.c_str())) return false;
    // Filled before InitGameUI runs, so the caller's record stays overwritten even when that
    // fails.
    record = shared.Record();
    if (!host.InitGameUI(record)) {
        LogPrintf(1, "%s", net_text::kTextFrameFailed);
        return false;
    }
    const std::string hostName(record.Host());
    const std::string port(record.Port());
    connection.Connect(host.NotifyWindow(), hostName.c_str(), port.c_str());
    return true;
}
