// The audio and video chat module "BRAnyChatCore.dll" (BRAnyChatCore.so beside the program):
// the BRAC_ entry points the video window fetches by name, their arguments, results, messages
// and frame format.
//
// The module posts its events as window messages to the window given to BRAC_InitSDK, through
// the host table that the loader binds once (the module links none of the program's
// libraries). Decoded frames reach the video-data callback on the module's own thread.
//
// Modes, chosen by the environment setting CLIENT_VIDEO_MODE when BRAC_InitSDK runs:
// - unset (or anything else): the module initialises and never connects on its own; there is
//   no video server it could reach, so BRAC_Connect fails with kErrorNoServer.
// - "loopback": a local room. The module connects by itself after initialisation and answers
//   the login and the room entry as a server would; the room holds the own user and
//   CLIENT_VIDEO_PEERS other users (default 3, at most 7). Each user whose camera is switched
//   on delivers a moving test pattern with the user's name, 320 x 240 at 15 frames a second.
// - "scripted": for tests. Nothing happens on its own; BRAC_TestControl posts events, delivers
//   frames on the caller's thread, sets the online users and names, makes entry points fail and
//   reports the entry points called.
//
// Every entry point returns 0 on success and an error code otherwise. Before BRAC_InitSDK and
// after BRAC_Release every entry point except BRAC_GetSDKVersion, BRAC_BindHost and
// BRAC_TestControl fails with kErrorNotInit and does nothing.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

#if defined(BRAC_MODULE_BUILD)
#define BRAC_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define BRAC_ENTRY extern "C"
#endif

// The frame header handed to the video-data callback (the Windows bitmap header's layout).
// A positive height means rows bottom-up, a negative one top-down.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = sizeof(BITMAPINFOHEADER);
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct WAVEFORMATEX;

namespace brac {

inline constexpr char kModuleName[] = "BRAnyChatCore.dll";
inline constexpr std::uint32_t kHostVersion = 1;
inline constexpr DWORD kVersionMajor = 4;
inline constexpr DWORD kVersionMinor = 0;

// Messages posted to the window of BRAC_InitSDK: wParam, lParam.
enum : UINT {
    kMsgConnect = 1225,      // connection result (1 connected, 0 failed), 0
    kMsgLogin = 1226,        // own user id, error code
    kMsgEnterRoom = 1227,    // room number, error code
    kMsgMicState = 1228,     // user id, 1 acquired / 0 released
    kMsgUserAtRoom = 1229,   // user id, 1 entered / 0 left
    kMsgLinkClose = 1230,    // reason, error code
    kMsgOnlineUser = 1231,   // number of users in the room, room number
    kMsgCameraState = 1235,  // user id, camera state
};

// Camera states of BRAC_GetCameraState and kMsgCameraState.
enum : DWORD { kCameraNone = 0, kCameraClosed = 1, kCameraOpen = 2 };

// Pixel format of BRAC_SetVideoDataCallBack: 32-bit pixels (bytes B, G, R, A).
inline constexpr DWORD kPixelFormat32 = 1;

enum Error : DWORD {
    kOk = 0,
    kErrorNotInit = 2,       // BRAC_InitSDK has not run, or BRAC_Release has
    kErrorParameter = 3,     // an argument is missing or out of range
    kErrorNoServer = 4,      // no video server can be reached in this mode
    kErrorNotConnected = 5,  // login before the connection
    kErrorNotLoggedIn = 6,   // room entry or camera before the login
    kErrorNoUser = 7,        // no such user in the room
    kErrorNoDevice = 8,      // no such capture device
    kErrorMode = 9,          // a test command outside the scripted mode
    kErrorNoCallback = 10,   // a test frame without a video-data callback
    kErrorAlready = 11,      // BRAC_InitSDK twice
};

// What the module needs of the program's window layer.
struct HostLayer {
    std::uint32_t version = kHostVersion;
    BOOL (*postMessage)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};

using VideoDataCallBack = void (*)(DWORD userId, const void* pixels, DWORD length,
                                   const BITMAPINFOHEADER* header, void* user);
using AudioDataCallBack = void (*)(DWORD userId, const void* samples, DWORD length,
                                   const WAVEFORMATEX* format, void* user);
using VolumeChangeCallBack = void (*)(DWORD device, DWORD volume, void* user);

// Commands of BRAC_TestControl (scripted mode).
enum TestOp : std::int32_t {
    kTestPost = 1,         // post message, wParam, lParam to the window of BRAC_InitSDK
    kTestFrame = 2,        // userId's frame: width x height (negative: top-down), pixels, length
    kTestOnlineUsers = 3,  // the ids (count of them) that BRAC_GetOnlineUser reports
    kTestUserName = 4,     // userId's name is text (null: none)
    kTestFail = 5,         // the entry point named text fails with error (0: succeeds again)
    kTestTakeCalls = 6,    // the calls since the last take, one per line, into out (outSize)
};

struct TestCommand {
    std::int32_t op = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::int32_t userId = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const void* pixels = nullptr;
    DWORD length = 0;
    const std::int32_t* ids = nullptr;
    DWORD count = 0;
    const char* text = nullptr;
    DWORD error = 0;
    char* out = nullptr;
    DWORD outSize = 0;
};

}  // namespace brac

// Binds the window layer (a table of another version is refused with kErrorParameter).
BRAC_ENTRY DWORD BRAC_BindHost(const brac::HostLayer* host);

BRAC_ENTRY DWORD BRAC_GetSDKVersion(DWORD* major, DWORD* minor, char* compileTime, DWORD size);
// hwnd receives the messages above; mode 1 delivers decoded frames to the video callback.
BRAC_ENTRY DWORD BRAC_InitSDK(HWND hwnd, DWORD mode);
// A null callback stops the delivery; it returns after a callback that is running has ended.
BRAC_ENTRY DWORD BRAC_SetVideoDataCallBack(DWORD pixelFormat, brac::VideoDataCallBack callback,
                                           void* user);
BRAC_ENTRY DWORD BRAC_SetAudioDataCallBack(brac::AudioDataCallBack callback, void* user);
BRAC_ENTRY DWORD BRAC_SetVolumeChangeCallBack(brac::VolumeChangeCallBack callback, void* user);
// Stops the module's thread (no callback runs after it returns) and forgets every state.
BRAC_ENTRY DWORD BRAC_Release();

// kErrorParameter for a host longer than 255 bytes or a port outside 1 to 65535.
BRAC_ENTRY DWORD BRAC_Connect(const char* host, DWORD port);
BRAC_ENTRY DWORD BRAC_Login(const char* userName, const char* password, DWORD passwordType);
BRAC_ENTRY DWORD BRAC_Logout();
BRAC_ENTRY DWORD BRAC_EnterRoom(DWORD roomId, const char* password, DWORD passwordType);
// roomId -1: the room the user is in.
BRAC_ENTRY DWORD BRAC_LeaveRoom(DWORD roomId);
BRAC_ENTRY DWORD BRAC_UserCameraControl(DWORD userId, BOOL open);
BRAC_ENTRY DWORD BRAC_GetCameraState(DWORD userId, DWORD* state);
// userId -1: the own user. The name is cut to size - 1 bytes and terminated.
BRAC_ENTRY DWORD BRAC_GetUserName(DWORD userId, char* name, DWORD size);
// ids null: *count := the number of users in the room. Otherwise at most *count ids are
// written and *count := the number written.
BRAC_ENTRY DWORD BRAC_GetOnlineUser(DWORD* ids, DWORD* count);
// The module has no settings dialog of its own; succeeds and shows nothing.
BRAC_ENTRY DWORD BRAC_ShowLVProperty(HWND owner, const char* caption, DWORD x, DWORD y);
// At most *count names (each allocated with malloc; the caller frees every one with free);
// *count := the number written.
BRAC_ENTRY DWORD BRAC_EnumVideoCapture(char** names, DWORD* count);
BRAC_ENTRY DWORD BRAC_GetCurVideoCapture(char* name, DWORD size);
BRAC_ENTRY DWORD BRAC_SelectVideoCapture(const char* name);

// Scripted mode only (kErrorMode otherwise).
BRAC_ENTRY DWORD BRAC_TestControl(const brac::TestCommand* command);
