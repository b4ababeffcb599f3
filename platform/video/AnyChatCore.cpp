// The chat module's state machine: one state behind a lock, the loopback room's thread, and
// the scripted mode's test commands.
#include "platform/video/AnyChatCore.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/TestPattern.h"

namespace {

using namespace brac;

// Implements the BRAC_ entry points over one shared State. A typical call takes the state lock,
// lets Enter log it and apply a failure set for tests, refuses to go on unless BRAC_InitSDK has
// succeeded, and then acts by the mode read from the environment at initialisation. In loopback
// mode calls change the state and queue events, and a background thread posts those events to the
// host window and draws a frame for each open camera. In scripted mode BRAC_TestControl posts
// events and delivers frames on the caller's thread. The video callback has its own lock, taken
// only after the state lock is released, so a running callback can still call ordinary entry
// points.
enum class Mode { kDefault, kLoopback, kScripted };

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr auto kFrameInterval = std::chrono::milliseconds(66);
constexpr int kMaxPeers = 7;
constexpr DWORD kLoopbackRoomUsersBase = 101;  // the own user; the peers follow
constexpr char kCaptureDevice[] = "Test pattern";
constexpr std::size_t kMaxHostLength = 255;

struct User {
    std::string name;
    bool cameraOn = false;
    std::uint32_t frame = 0;
};

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// All data of the module, kept across BRAC_Release and a later BRAC_InitSDK. The code here never
// holds both locks by itself, but a callback runs under callbackMutex and may call entry points
// that take mutex. Taking callbackMutex while holding mutex could therefore deadlock.
struct State {
    std::mutex mutex;  // everything below except the callback's fields
    // Held while the video callback runs; changing the callback or releasing takes it, so no
    // callback outlives the call that removed it.
    std::mutex callbackMutex;
    VideoDataCallBack video = nullptr;
    void* videoUser = nullptr;

    // A copy of the bound table, so the caller's table need not outlive BRAC_BindHost; its
    // contents are used only once bound is true.
    HostLayer host;
    bool bound = false;
    bool initialised = false;
    Mode mode = Mode::kDefault;
    bool scriptedLog = false;  // the last initialisation was scripted: calls are logged
    HWND window = nullptr;
    AudioDataCallBack audio = nullptr;
    VolumeChangeCallBack volume = nullptr;

    bool connected = false;
    bool loggedIn = false;
    // The user that an id of -1 stands for in the camera and name calls; the loopback login sets
    // it.
    DWORD ownId = 0;
    DWORD room = 0;
    bool inRoom = false;
    int peers = 3;
    std::map<DWORD, User> users;  // loopback: the room's users; scripted: known names
    std::vector<DWORD> online;    // scripted: what GetOnlineUser reports
    // Error code by entry point name, spelled as it is passed to Enter, without the BRAC_ prefix:
    // "Login", not "BRAC_Login".
    std::map<std::string, DWORD> failures;
    std::string calls;
    std::string selectedDevice = kCaptureDevice;

    std::thread thread;
    std::condition_variable wake;
    std::vector<Posted> outbox;  // loopback: events the thread posts next
    bool stop = false;
};

// Built on the first call from any thread; the language makes that first construction thread-safe.
State& S() {
    static State state;
    return state;
}

// Logs a call (scripted mode) and returns the failure set for it, 0 when none.
DWORD Enter(State& s, const char* name, const std::string& args = {}) {
    // Outside scripted mode nothing is logged and no failure is applied. A logged line is the name
    // followed by the arguments: EnterRoom with room 0xFFFFFFFF, a null password and type 0 gives
    // "EnterRoom -1 (null) 0".
    if (!s.scriptedLog) return kOk;
    s.calls += name;
    if (!args.empty()) s.calls += " " + args;
    s.calls += "\n";
    // Keeps the newest 65536 bytes by cutting from the front, so the oldest calls go first and the
    // log may then begin in the middle of a line.
    if (s.calls.size() > 65536) s.calls.erase(0, s.calls.size() - 65536);
    const auto it = s.failures.find(name);
    return it == s.failures.end() ? kOk : it->second;
}

// Entry points build their log text before they check their arguments, and a std::string must not
// be constructed from a null pointer.
std::string Text(const char* text) {
    return text ? text : "(null)";
}

// Drops the event when no host is bound or no window is set. It is called with the state lock
// held, so the host's postMessage has to queue the message: if it ran a handler at once that
// called back into the module, the lock would be taken twice.
void Post(State& s, UINT message, WPARAM wParam, LPARAM lParam) {
    if (s.bound && s.window) s.host.postMessage(s.window, message, wParam, lParam);
}

// Loopback: the event goes out from the module's thread, after the call that caused it.
void Queue(State& s, UINT message, WPARAM wParam, LPARAM lParam) {
    s.outbox.push_back({message, wParam, lParam});
    s.wake.notify_one();
}

// Body of the loopback thread, from BRAC_InitSDK until stop is set. It holds the state lock except
// while it waits or runs the callback. One pixel buffer serves all the cameras, so a callback must
// copy what it wants to keep after it returns.
void LoopbackThread() {
    State& s = S();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(s.mutex);
    while (!s.stop) {
        // Wakes for a stop, for a queued event or when the next frame is due, whichever comes
        // first.
        s.wake.wait_until(lock, next, [&] { return s.stop || !s.outbox.empty(); });
        if (s.stop) break;
        for (const Posted& p : s.outbox) Post(s, p.message, p.wParam, p.lParam);
        s.outbox.clear();
        // Woken early for events only: they have been posted, and the frame keeps its own time.
        if (std::chrono::steady_clock::now() < next) continue;
        next += kFrameInterval;
        // After a delay longer than one interval the schedule restarts from now, so missed frames
        // are dropped and not sent in a burst. With next at 1000 ms and the clock at 1200, next
        // becomes 1066 and is then moved to 1200.
        if (next < std::chrono::steady_clock::now()) next = std::chrono::steady_clock::now();
        // One frame per open camera; the state lock is let go while the callback runs.
        std::vector<DWORD> open;
        for (auto& [id, user] : s.users)
            if (user.cameraOn) open.push_back(id);
        // Works from the list of ids because the lock is released inside the loop: a login or a
        // camera call may change the map meanwhile, which would invalidate an iterator held across
        // it. Each user is therefore looked up again, and skipped if gone or switched off.
        for (DWORD id : open) {
            auto it = s.users.find(id);
            if (it == s.users.end() || !it->second.cameraOn) continue;
            DrawTestPattern(pixels, kFrameWidth, kFrameHeight, id, it->second.frame++,
                            it->second.name);
            // The callback may call entry points that take this lock, and other threads can go on
            // while it runs. The drawn pixels belong to this thread alone, so they need no lock.
            lock.unlock();
            {
                std::lock_guard callback(s.callbackMutex);
                if (s.video) {
                    BITMAPINFOHEADER header;
                    header.biWidth = kFrameWidth;
                    header.biHeight = kFrameHeight;
                    header.biSizeImage = static_cast<std::uint32_t>(pixels.size() * 4);
                    s.video(id, pixels.data(), header.biSizeImage, &header, s.videoUser);
                }
            }
            // Taken again only after the callback lock has been released at the end of the block
            // above, so this thread never waits for the state while holding the callback lock.
            lock.lock();
            if (s.stop) break;
        }
    }
}

// Falls back to 3 for an unset, empty, negative or not fully numeric value and caps large ones:
// "5" gives 5, "12" gives 7, "4x" and "-1" give 3.
int PeersFromEnvironment() {
    const char* text = std::getenv("CLIENT_VIDEO_PEERS");
    if (!text || !*text) return 3;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end || n < 0) return 3;
    return n > kMaxPeers ? kMaxPeers : static_cast<int>(n);
}

// The comparison is exact and case-sensitive, so "Loopback" selects the default mode.
Mode ModeFromEnvironment() {
    const char* text = std::getenv("CLIENT_VIDEO_MODE");
    if (text && std::strcmp(text, "loopback") == 0) return Mode::kLoopback;
    if (text && std::strcmp(text, "scripted") == 0) return Mode::kScripted;
    return Mode::kDefault;
}

// Copies at most size - 1 bytes and always terminates. The size must be at least 1, because size -
// 1 would wrap for 0; callers check this first. "Guest 1" with size 4 becomes "Gue". The cut
// counts bytes, so it can split a multi-byte character.
void CopyName(const std::string& name, char* out, DWORD size) {
    const std::size_t n = name.size() < size - 1 ? name.size() : size - 1;
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

}  // namespace

BRAC_ENTRY DWORD BRAC_BindHost(const HostLayer* host) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!host || host->version != kHostVersion || !host->postMessage) return kErrorParameter;
    s.host = *host;
    s.bound = true;
    return kOk;
}

// Touches no shared state, so it needs neither the lock nor initialisation. Each output may be
// null and is then skipped. The date and time text has 20 characters, so a size of 21 holds it
// whole.
BRAC_ENTRY DWORD BRAC_GetSDKVersion(DWORD* major, DWORD* minor, char* compileTime, DWORD size) {
    if (major) *major = kVersionMajor;
    if (minor) *minor = kVersionMinor;
    if (compileTime && size > 0) CopyName(__DATE__ " " __TIME__, compileTime, size);
    return kOk;
}

// Reads the mode afresh on each successful pass, so a changed environment setting takes effect
// only after BRAC_Release. A second call while initialised is logged in scripted mode but changes
// nothing.
BRAC_ENTRY DWORD BRAC_InitSDK(HWND hwnd, DWORD mode) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.initialised) {
        Enter(s, "InitSDK", std::to_string(mode));
        return kErrorAlready;
    }
    s.mode = ModeFromEnvironment();
    s.scriptedLog = s.mode == Mode::kScripted;
    if (s.scriptedLog) {
        // Clears what an earlier scripted session left before Enter logs this call, so the new log
        // begins with InitSDK.
        s.calls.clear();
        s.failures.clear();
        s.online.clear();
        s.users.clear();
    }
    if (const DWORD failed = Enter(s, "InitSDK", std::to_string(mode))) return failed;
    if (!hwnd) return kErrorParameter;
    s.initialised = true;
    s.window = hwnd;
    s.connected = s.loggedIn = s.inRoom = false;
    // BRAC_Release leaves stop set; without this reset a new loopback thread would end at once.
    s.stop = false;
    s.outbox.clear();
    if (s.mode == Mode::kLoopback) {
        s.peers = PeersFromEnvironment();
        s.users.clear();
        // The local room's server is always there: the connection is made at once.
        s.connected = true;
        // Queued before the thread exists, so there is nobody to notify. The thread first needs
        // the state lock, which this call still holds, so it posts the event only once the
        // initialisation is complete.
        s.outbox.push_back({kMsgConnect, 1, 0});
        s.thread = std::thread(LoopbackThread);
    }
    return kOk;
}

// Checks under the state lock, then lets it go before waiting for the callback lock; a running
// callback may itself be waiting for the state lock. Must not be called from inside the video
// callback, which already runs under callbackMutex. The pixel format matters only for a non-null
// callback.
BRAC_ENTRY DWORD BRAC_SetVideoDataCallBack(DWORD pixelFormat, VideoDataCallBack callback,
                                           void* user) {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (const DWORD failed = Enter(s, "SetVideoDataCallBack", std::to_string(pixelFormat)))
            return failed;
        if (!s.initialised) return kErrorNotInit;
        if (callback && pixelFormat != kPixelFormat32) return kErrorParameter;
    }
    std::lock_guard callbackLock(s.callbackMutex);
    s.video = callback;
    s.videoUser = user;
    return kOk;
}

BRAC_ENTRY DWORD BRAC_SetAudioDataCallBack(AudioDataCallBack callback, void*) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "SetAudioDataCallBack")) return failed;
    if (!s.initialised) return kErrorNotInit;
    s.audio = callback;  // no audio is carried: never called
    return kOk;
}

BRAC_ENTRY DWORD BRAC_SetVolumeChangeCallBack(VolumeChangeCallBack callback, void*) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "SetVolumeChangeCallBack")) return failed;
    if (!s.initialised) return kErrorNotInit;
    s.volume = callback;  // the volume never changes: never called
    return kOk;
}

// Works in steps: refuse further calls and signal the stop, join the thread, remove the callback,
// then clear the session. It must not be called from the video callback, since it would wait for
// that same callback to end.
BRAC_ENTRY DWORD BRAC_Release() {
    State& s = S();
    std::thread thread;
    {
        std::lock_guard lock(s.mutex);
        if (const DWORD failed = Enter(s, "Release")) return failed;
        if (!s.initialised) return kErrorNotInit;
        s.initialised = false;
        s.stop = true;
        s.wake.notify_one();
        thread = std::move(s.thread);
    }
    // Joined without the state lock, because the thread has to take that lock to see stop and
    // leave its loop. In the other modes no thread was started and there is nothing to join.
    if (thread.joinable()) thread.join();
    {
        // Also waits for a scripted frame that is being delivered on another thread, which the
        // join does not cover.
        std::lock_guard callbackLock(s.callbackMutex);
        s.video = nullptr;
        s.videoUser = nullptr;
    }
    std::lock_guard lock(s.mutex);
    s.window = nullptr;
    s.audio = nullptr;
    s.volume = nullptr;
    s.connected = s.loggedIn = s.inRoom = false;
    s.outbox.clear();
    if (s.mode != Mode::kScripted) s.users.clear();
    return kOk;
}

// Arguments are checked before the mode, so a bad host or port gives kErrorParameter in every
// mode. The scan reads at most 256 bytes: 255 before the terminator pass, 256 are refused.
BRAC_ENTRY DWORD BRAC_Connect(const char* host, DWORD port) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "Connect", Text(host) + " " + std::to_string(port)))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    // A host name is at most 255 bytes; a port is 1 to 65535.
    if (!host || !*host || strnlen(host, kMaxHostLength + 1) > kMaxHostLength || port == 0 ||
        port > 65535)
        return kErrorParameter;
    switch (s.mode) {
        case Mode::kDefault:
            return kErrorNoServer;
        case Mode::kLoopback:
            s.connected = true;
            Queue(s, kMsgConnect, 1, 0);
            return kOk;
        // Succeeds without any event; a test posts the connection result itself with kTestPost.
        case Mode::kScripted:
            return kOk;
    }
    return kOk;
}

// In loopback mode any password is accepted, and the user list is rebuilt from scratch, which also
// closes the cameras and restarts their frame counters.
BRAC_ENTRY DWORD BRAC_Login(const char* userName, const char* password, DWORD passwordType) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(
            s, "Login", Text(userName) + " " + Text(password) + " " + std::to_string(passwordType)))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    if (!userName || !*userName) return kErrorParameter;
    if (s.mode != Mode::kLoopback) return s.mode == Mode::kScripted ? kOk : kErrorNotConnected;
    if (!s.connected) return kErrorNotConnected;
    s.loggedIn = true;
    // The own user gets 101 and the peers the ids after it: with three peers, "Guest 1" to "Guest
    // 3" are 102 to 104. The map is ordered by id, so the own user also comes first in
    // BRAC_GetOnlineUser.
    s.ownId = kLoopbackRoomUsersBase;
    s.users.clear();
    s.users[s.ownId].name = userName;
    for (int i = 1; i <= s.peers; ++i)
        s.users[s.ownId + DWORD(i)].name = "Guest " + std::to_string(i);
    Queue(s, kMsgLogin, s.ownId, 0);
    return kOk;
}

BRAC_ENTRY DWORD BRAC_Logout() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "Logout")) return failed;
    if (!s.initialised) return kErrorNotInit;
    if (s.mode == Mode::kLoopback) {
        // The connection stays up, so a new login needs no new BRAC_Connect.
        s.loggedIn = s.inRoom = false;
        for (auto& [id, user] : s.users) user.cameraOn = false;
    }
    return kOk;
}

BRAC_ENTRY DWORD BRAC_EnterRoom(DWORD roomId, const char* password, DWORD passwordType) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "EnterRoom",
                                   std::to_string(std::int32_t(roomId)) + " " + Text(password) +
                                       " " + std::to_string(passwordType)))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    if (s.mode != Mode::kLoopback) return s.mode == Mode::kScripted ? kOk : kErrorNotLoggedIn;
    if (!s.loggedIn) return kErrorNotLoggedIn;
    s.inRoom = true;
    s.room = roomId;
    // The thread posts in queue order, so the window gets the room entry before the user count.
    // The count includes the own user: 4 with three peers.
    Queue(s, kMsgEnterRoom, roomId, 0);
    Queue(s, kMsgOnlineUser, s.users.size(), static_cast<LPARAM>(std::int32_t(roomId)));
    return kOk;
}

BRAC_ENTRY DWORD BRAC_LeaveRoom(DWORD roomId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "LeaveRoom", std::to_string(std::int32_t(roomId))))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    if (s.mode == Mode::kLoopback) {
        if (!s.inRoom) return kErrorNotLoggedIn;
        s.inRoom = false;
        // Closing the cameras ends the frames, since the thread draws by cameraOn and does not
        // look at inRoom.
        for (auto& [id, user] : s.users) user.cameraOn = false;
    }
    return kOk;
}

BRAC_ENTRY DWORD BRAC_UserCameraControl(DWORD userId, BOOL open) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed =
            Enter(s, "UserCameraControl",
                  std::to_string(std::int32_t(userId)) + " " + std::to_string(open)))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    if (s.mode == Mode::kDefault) return kErrorNotLoggedIn;
    if (s.mode == Mode::kLoopback && !s.inRoom) return kErrorNotLoggedIn;
    // Ids arrive unsigned, so the -1 of a caller is 0xFFFFFFFF here and is compared after a signed
    // conversion.
    if (std::int32_t(userId) == -1) userId = s.ownId;
    auto it = s.users.find(userId);
    if (it == s.users.end()) {
        if (s.mode == Mode::kLoopback) return kErrorNoUser;
        // Scripted mode accepts any id and remembers its camera state. The new entry has no name,
        // so BRAC_GetUserName still reports kErrorNoUser for it.
        it = s.users.emplace(userId, User{}).first;
    }
    it->second.cameraOn = open != 0;
    if (s.mode == Mode::kLoopback)
        Queue(s, kMsgCameraState, userId, open ? kCameraOpen : kCameraClosed);
    return kOk;
}

// Reports only closed or open for a known user; an unknown one gives kErrorNoUser and leaves the
// output untouched.
BRAC_ENTRY DWORD BRAC_GetCameraState(DWORD userId, DWORD* state) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "GetCameraState", std::to_string(std::int32_t(userId))))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    if (!state) return kErrorParameter;
    if (std::int32_t(userId) == -1) userId = s.ownId;
    const auto it = s.users.find(userId);
    if (it == s.users.end()) return kErrorNoUser;
    *state = it->second.cameraOn ? kCameraOpen : kCameraClosed;
    return kOk;
}

BRAC_ENTRY DWORD BRAC_GetUserName(DWORD userId, char* name, DWORD size) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "GetUserName", std::to_string(std::int32_t(userId))))
        return failed;
    if (!s.initialised) return kErrorNotInit;
    if (!name || size == 0) return kErrorParameter;
    if (std::int32_t(userId) == -1) userId = s.ownId;
    const auto it = s.users.find(userId);
    if (it == s.users.end() || it->second.name.empty()) return kErrorNoUser;
    CopyName(it->second.name, name, size);
    return kOk;
}

// Usually called twice: once with null ids for the size, then with a buffer. The list may change
// between the calls, so the count written by the second call is the one to use.
BRAC_ENTRY DWORD BRAC_GetOnlineUser(DWORD* ids, DWORD* count) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "GetOnlineUser", ids ? "ids" : "null")) return failed;
    if (!s.initialised) return kErrorNotInit;
    if (!count) return kErrorParameter;
    std::vector<DWORD> room = s.online;
    if (s.mode == Mode::kLoopback) {
        room.clear();
        if (s.inRoom)
            for (const auto& [id, user] : s.users) room.push_back(id);
    }
    if (!ids) {
        *count = static_cast<DWORD>(room.size());
        return kOk;
    }
    DWORD n = 0;
    // On input the count is the room in the caller's array, on output the number filled: with 4
    // users and a count of 2, the two lowest ids are written in loopback mode and the count stays
    // 2.
    for (; n < *count && n < room.size(); ++n) ids[n] = room[n];
    *count = n;
    return kOk;
}

BRAC_ENTRY DWORD BRAC_ShowLVProperty(HWND, const char* caption, DWORD, DWORD) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "ShowLVProperty", Text(caption))) return failed;
    return s.initialised ? kOk : kErrorNotInit;
}

BRAC_ENTRY DWORD BRAC_EnumVideoCapture(char** names, DWORD* count) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "EnumVideoCapture")) return failed;
    if (!s.initialised) return kErrorNotInit;
    if (!names || !count) return kErrorParameter;
    if (s.mode == Mode::kDefault || *count == 0) {
        *count = 0;
        return kOk;
    }
    // The array size includes the terminator, so the copy below is a complete C string.
    names[0] = static_cast<char*>(std::malloc(sizeof kCaptureDevice));
    if (!names[0]) return kErrorParameter;
    std::memcpy(names[0], kCaptureDevice, sizeof kCaptureDevice);
    *count = 1;
    return kOk;
}

BRAC_ENTRY DWORD BRAC_GetCurVideoCapture(char* name, DWORD size) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "GetCurVideoCapture")) return failed;
    if (!s.initialised) return kErrorNotInit;
    if (!name || size == 0) return kErrorParameter;
    if (s.mode == Mode::kDefault) return kErrorNoDevice;
    CopyName(s.selectedDevice, name, size);
    return kOk;
}

BRAC_ENTRY DWORD BRAC_SelectVideoCapture(const char* name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (const DWORD failed = Enter(s, "SelectVideoCapture", Text(name))) return failed;
    if (!s.initialised) return kErrorNotInit;
    if (s.mode == Mode::kDefault || !name || std::strcmp(name, kCaptureDevice) != 0)
        return kErrorNoDevice;
    s.selectedDevice = name;
    return kOk;
}

// Depends on scriptedLog and not on initialised, so after BRAC_Release a test can still take the
// log or set failures; posting and frames do need an initialised module.
BRAC_ENTRY DWORD BRAC_TestControl(const TestCommand* command) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    if (!s.scriptedLog) return kErrorMode;
    if (!command) return kErrorParameter;
    const TestCommand& c = *command;
    switch (c.op) {
        case kTestPost:
            if (!s.initialised) return kErrorNotInit;
            Post(s, c.message, c.wParam, c.lParam);
            return kOk;
        case kTestFrame: {
            if (!s.initialised) return kErrorNotInit;
            // Released before the callback lock is taken, in keeping with the lock order of the
            // loopback thread, so the callback may call entry points while the frame is delivered.
            lock.unlock();
            std::lock_guard callback(s.callbackMutex);
            if (!s.video) return kErrorNoCallback;
            BITMAPINFOHEADER header;
            header.biWidth = c.width;
            header.biHeight = c.height;
            header.biSizeImage = c.length;
            s.video(static_cast<DWORD>(c.userId), c.pixels, c.length, &header, s.videoUser);
            return kOk;
        }
        case kTestOnlineUsers:
            if (c.count && !c.ids) return kErrorParameter;
            // Replaces the whole list; a count of 0 empties it and then ids may be null. The
            // signed ids are stored as unsigned.
            s.online.assign(c.ids, c.ids + c.count);
            return kOk;
        case kTestUserName:
            // A null text only clears the name and keeps the entry, so the user's camera state
            // survives.
            if (c.text)
                s.users[static_cast<DWORD>(c.userId)].name = c.text;
            else if (auto it = s.users.find(static_cast<DWORD>(c.userId)); it != s.users.end())
                it->second.name.clear();
            return kOk;
        case kTestFail:
            if (!c.text) return kErrorParameter;
            if (c.error)
                s.failures[c.text] = c.error;
            else
                s.failures.erase(c.text);
            return kOk;
        case kTestTakeCalls:
            if (!c.out || c.outSize == 0) return kErrorParameter;
            // The log never exceeds 65536 bytes, so an outSize of 65537 takes it whole; a smaller
            // buffer gets its beginning. The log is emptied either way.
            CopyName(s.calls, c.out, c.outSize);
            s.calls.clear();
            return kOk;
        default:
            return kErrorParameter;
    }
}
