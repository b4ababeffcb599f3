// The start of a session when the frame is created: the key from the command line, the
// launch record from the shared-data library, the frame's and the table view's own data,
// and the connection to the server that the record names.
#pragma once

#include <span>
#include <string>

#include "frame/net/GameConnection.h"
#include "frame/net/LaunchRecord.h"
#include "frame/net/SharedData.h"
#include "platform/win/WinTypes.h"

// What the start needs from the frame.
class SessionStartHost {
public:
    // The frame's InitGameUI: seats and table data reset, the table view given its own data
    // and the record's user id, the caption set; false when the table view refuses to start.
    virtual bool InitGameUI(const LaunchRecord& record) = 0;
    // The window that receives the connection's messages.
    virtual HWND NotifyWindow() = 0;

protected:
    ~SessionStartHost() = default;
};

// The start sequence. `tokens` is the process's command line, the program first; the key
// is the second token. The library is loaded from "../../Mossel.dll" and then from
// "Mossel.dll" (both against the work directory). Failures, each with its log line and
// "Warning" box except a missing or misshapen record: fewer than two tokens, no library,
// no record under the key, a table view that refuses to start. A socket that cannot be
// created does not stop the start. The record is copied into `record` once read.
bool StartSession(std::span<const std::string> tokens, SharedData& shared, LaunchRecord& record,
                  GameConnection& connection, SessionStartHost& host);
