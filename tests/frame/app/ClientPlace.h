// Where the suites of this directory find the built client, the program directory of a
// test's own with copies of it, a port nobody listens on, and the client's process.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// The files a program directory needs for a whole start.
inline constexpr const char* kProgramFiles[] = {"client",    "Corvane.so", "Mossel.so",  "bass.so",
                                                "flash.ocx", "imm32.so",   "crashnotice"};

// The table's settings file of a window of the normal size: without one the frame starts
// maximised, and the window tests picture the frame at 1024 x 768.
inline void WriteNormalSizeSettings(const std::string& dir) {
    std::ofstream(dir + "Config.ini") << "[GAME]\nSND=1\nWNDTOP=0\nWNDFLASH=1\nMAXWND=0\n";
}

// A new directory under the temporary directory with copies of the built program files,
// with a '/'; "" (and the reason in `error`) when it cannot be made.
inline std::string MakeProgramPlace(const char* prefix, std::string& error) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        error = "mkdtemp failed";
        return "";
    }
    const std::string dir = pattern + "/";
    for (const char* name : kProgramFiles) {
        std::error_code copy;
        fs::copy_file(RuntimeDir() + name, dir + name, copy);
        if (copy) {
            error = std::string(name) + ": " + copy.message();
            return "";
        }
    }
    return dir;
}

// Calls fn(the process's /proc directory, its executable) for each process whose executable
// can be read, until fn returns true; whether it did.
template <class Fn>
bool AnyProcess(Fn fn) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && fn(entry.path(), exe)) return true;
    }
    return false;
}

// For a run that did not end: each process of the program directory `dir` still there, with
// where each of its threads waits.
inline std::string ProcessesLeftIn(const std::string& dir) {
    namespace fs = std::filesystem;
    std::string out;
    AnyProcess([&](const fs::path& process, const fs::path& exe) {
        if (exe.string().rfind(dir, 0) != 0) return false;
        out += exe.filename().string() + " " + process.filename().string() + ":";
        std::error_code error;
        for (const auto& task : fs::directory_iterator(process / "task", error)) {
            std::string comm = ReadWholeFile((task.path() / "comm").string());
            if (!comm.empty() && comm.back() == '\n') comm.pop_back();
            out += " [" + comm + " " + ReadWholeFile((task.path() / "wchan").string()) + "]";
        }
        out += "\n";
        return false;
    });
    return out.empty() ? "no process of the program directory is left" : out;
}

// The process whose executable is the given file, or -1 when there is none now.
inline pid_t ProcessOf(const std::string& executable) {
    pid_t pid = -1;
    AnyProcess([&](const std::filesystem::path& dir, const std::filesystem::path& exe) {
        if (exe != executable) return false;
        pid = std::stoi(dir.filename());
        return true;
    });
    return pid;
}

// The process whose executable is the given file, or -1 when none appears in time.
inline pid_t FindProcess(const std::string& executable, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const pid_t pid = ProcessOf(executable); pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// Whether no process of the given executable is left within the time.
inline bool ProcessGone(const std::string& executable, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ProcessOf(executable) > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The launcher's command line that starts the client of the program directory `dir` as the
// given user against a server on the loopback `port`, its window captioned `caption`.
inline std::vector<std::string> LaunchArgs(const std::string& dir, int port,
                                           const std::string& caption,
                                           const char* userId = "4294967301",
                                           const char* account = "tester",
                                           const char* room = "Room 1") {
    return {RuntimeDir() + "launch",
            "--server",
            "127.0.0.1:" + std::to_string(port),
            "--user-id",
            userId,
            "--account",
            account,
            "--room",
            room,
            "--caption",
            caption,
            "--library",
            dir + "Mossel.so",
            "--",
            dir + "client"};
}

// The environment of a client under test, `extra` and no sound device. Under the leak
// checker, the system libraries' process-long blocks are known ones.
inline std::vector<std::string> ClientEnv(std::vector<std::string> extra = {}) {
    extra.push_back("SDL_AUDIODRIVER=dummy");
    if (!std::getenv("LSAN_OPTIONS"))
        extra.push_back("LSAN_OPTIONS=suppressions=" CLIENT_SOURCE_DIR "/tests/lsan.supp");
    return extra;
}
