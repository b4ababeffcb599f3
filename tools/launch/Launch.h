// The launcher plays the platform's part in starting the client: it writes a launch record
// for a server, a user and a room into the shared-data library under a fresh key, starts
// the client with that key as the second token of its command line, waits for it and
// removes the record afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/net/LaunchRecord.h"
#include "frame/net/SharedData.h"
#include "platform/shared/SharedStore.h"

namespace launch {

struct Options {
    std::string host;
    std::string port;
    std::uint64_t userId = 0;
    std::uint32_t loginWord = 0;
    std::string account;  // UTF-8, as typed
    std::string room;
    std::string caption;
    std::string key;  // empty: a fresh random key
    std::string library = "Mossel.dll";
    std::vector<std::string> command;  // the program and its further arguments
    bool help = false;                 // --help: nothing else was read
};

// Parses the arguments after the program name (getopt_long: "--name value" or
// "--name=value", up to the program or "--"); on failure returns nullopt and sets error.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error);

// The record for the options, texts converted to code page 936; nullopt with an error
// when a text is not UTF-8, has a character that code page 936 lacks, or does not fit its
// field. Numbers in the options are decimal, or hexadecimal after "0x".
std::optional<LaunchRecord> BuildRecord(const Options& options, std::string& error);

// A key that no other launch is using: "launch-" and 16 random hex digits.
std::string MakeKey();

// Removes the launch records whose launcher is gone (a launch that was killed leaves its
// record behind): each record names its launcher's process in its otherwise unused second
// field. Records without one are kept. Each record's owner is read from its block's object
// directly: the library would keep every block it reads mapped, and a store with many
// thousand blocks would take the sweep seconds. Returns how many were removed.
int RemoveStaleRecords(QWMRemoveProc remove);

// Writes the record (naming this process as its launcher), starts the command with the key
// inserted as its second token, removes stale records while it runs, waits, removes the
// record. Returns the program's exit status (128 + signal when it was killed), or 1 with an
// error when the record cannot be written or the program cannot be started.
int Run(const Options& options, std::string& error);

const char* Usage();

}  // namespace launch
