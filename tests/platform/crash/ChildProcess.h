// Runs a program of the test directory as a child process, with its standard output and
// error captured, and reports how it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

// The defaults are what a child that never started reports: not exited, code -1, no signal.
struct ChildResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;  // set when killed by a signal
    std::string out;
    std::string err;
};

// Returns the directory of the running program with its final slash, "/a/b/" for "/a/b/test".
// readlink adds no terminator, so the length comes from its result. If it fails, the path is
// empty, rfind gives npos, npos + 1 wraps to 0 and the result is "".
inline std::string TestDirectory() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

// A file that cannot be opened reads as "", the same as an empty one.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A started child process; Wait collects how it ended.
struct Child {
    pid_t pid = -1;
    std::string outPath, errPath;
};

// args[0] must be a path to the program, since posix_spawn does not search PATH. The output goes
// to files rather than pipes, so a child that writes a lot never blocks while the parent merely
// polls for its end.
inline Child StartChild(const std::vector<std::string>& args,
                        const std::vector<std::string>& extraEnv = {}) {
    Child child;
    // The process id separates test programs running side by side, the clock ticks separate the
    // children of one program.
    const std::string base =
        (std::filesystem::temp_directory_path() / "child-").string() + std::to_string(getpid()) +
        "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    child.outPath = base + ".out";
    child.errPath = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, child.outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, child.errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The given variables replace those of this process.
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The name keeps its '=', so that giving "AB=1" replaces "AB=0" but leaves "ABC=0" alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || x.rfind(name, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    // Both arrays point into the strings of args and env, so neither may change until the spawn
    // has returned. A null pointer ends each array.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // The pid is unspecified after a failed spawn, so it is set back to -1 for WaitChild to
    // recognise.
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

inline ChildResult WaitChild(const Child& child,
                             std::chrono::seconds timeout = std::chrono::seconds(60)) {
    ChildResult result;
    // To waitpid and kill, -1 and 0 mean groups of processes, so a child that never started must
    // not reach them.
    if (child.pid <= 0) return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // With WNOHANG waitpid returns 0 while the child runs. Past the deadline the child is killed
    // and then reaped by a blocking wait, so a hanging child normally shows up as signal SIGKILL.
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The two endings exclude each other: a child that calls exit with 139 has exitCode 139 and
    // signal 0, one killed by SIGSEGV has exitCode -1 and signal 11.
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = ReadWholeFile(child.outPath);
    result.err = ReadWholeFile(child.errPath);
    unlink(child.outPath.c_str());
    unlink(child.errPath.c_str());
    return result;
}

inline ChildResult RunChild(const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnv = {},
                            std::chrono::seconds timeout = std::chrono::seconds(60)) {
    return WaitChild(StartChild(args, extraEnv), timeout);
}
