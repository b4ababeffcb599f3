// MediaWindow: the bridge to the audio and video chat SDK. A hidden window receives the SDK's
// messages on the thread that created it (the main thread); each video user has a picture
// record whose texture holds that user's latest frame; the SDK's events reach one listener,
// or without one are posted to the parent window as WM_VIDEO_CONNECT .. WM_VIDEO_FIRSTFRAME.
//
// Frames arrive on the SDK's thread. They wait in a per-user inbox under a lock and are
// copied into the textures on the main thread, where the records are made and freed, so a
// frame never races the drawing of a texture or a user's departure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/gfx/Texture.h"
#include "frame/video/FrameInbox.h"
#include "platform/win/WinTypes.h"

class VideoEventSink;
class VideoPanel;
struct VideoSdkApi;

// The video window's notifications, in the order of the listener's operations.
enum : UINT {
    WM_VIDEO_CONNECT = WM_USER + 2000,
    WM_VIDEO_LINKCLOSE = WM_USER + 2001,
    WM_VIDEO_LOGIN = WM_USER + 2002,
    WM_VIDEO_USERSTATE = WM_USER + 2003,
    WM_VIDEO_USERENTER = WM_USER + 2004,
    WM_VIDEO_USERLEAVE = WM_USER + 2005,
    WM_VIDEO_FIRSTFRAME = WM_USER + 2006,
};
static_assert(WM_VIDEO_CONNECT == 3024 && WM_VIDEO_FIRSTFRAME == 3030);

class MediaWindow {
public:
    // sdk: the SDK's entry points; none loads the SDK module on first use.
    explicit MediaWindow(const VideoSdkApi* sdk = nullptr);
    ~MediaWindow();
    MediaWindow(const MediaWindow&) = delete;
    MediaWindow& operator=(const MediaWindow&) = delete;

    // The hidden window, then the SDK; false when the window cannot be made.
    bool Create(const char* title, HWND parent);
    bool CreateHostWindow(HWND parent);
    bool InitSdk();
    // Leaves the room, logs out and releases the SDK; nothing calls the SDK afterwards.
    bool Release();

    bool Connect(const char* host, int port);
    bool Login(const char* userName, const char* password);
    bool Logout();
    bool EnterRoom(int room, const char* password);
    bool LeaveRoom();
    bool CameraOn(int userId);
    bool CameraOff(int userId);
    // 0 no camera (also when the SDK fails), 1 closed, 2 open; logged.
    int GetCameraState(int userId);
    // userId -1: the own user.
    bool GetUserName(int userId, std::string& out);
    int GetOwnUserId() const { return ownUserId_; }
    int GetRoomId() const { return roomId_; }
    // -1 or the own id: the own record; else the user's record, or null.
    gfx::TextureQuad* GetUserQuad(int userId);
    void SetListener(VideoEventSink* listener) { listener_ = listener; }
    VideoEventSink* GetListener() const { return listener_; }
    // A created panel bound to this window, or null; the caller attaches and owns it.
    VideoPanel* CreateVideoPanel();
    bool SelectCaptureDevice();
    // owner null: the parent window.
    bool ShowVideoProperties(HWND owner);
    // To the listener, or without one posted to the parent.
    bool Notify(UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetWindow() const { return window_; }
    // The SDK's state as this window sees it: between InitSdk and Release.
    bool IsSdkLive() const { return sdk_ != nullptr; }
    // Direct camera state from the SDK without logging; false when the call fails.
    bool QueryCameraState(int userId, DWORD& state) const;

private:
    static LRESULT MediaWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void VideoDataCallBack(DWORD userId, const void* pixels, DWORD length,
                                  const BITMAPINFOHEADER* header, void* user);
    LRESULT OnSdkMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnUserEntered(int userId);
    void OnUserLeft(int userId);
    void OnOnlineUsers(int count, int room);
    // A new empty record for a user that has none; false when it cannot be made.
    bool AddUserRecord(int userId);
    void CopyWaitingFrames();
    void CopyFrame(int userId, const FrameInbox::Frame& frame);
    void SetOwnUserId(int userId);

    HWND window_ = nullptr;
    HWND parent_ = nullptr;
    int roomId_ = 0;
    int ownUserId_ = -1;
    gfx::TextureQuad ownPicture_{};
    std::map<int, std::unique_ptr<gfx::TextureQuad>> users_;
    VideoEventSink* listener_ = nullptr;

    const VideoSdkApi* given_;          // the table to use, none: the loaded module
    std::uintptr_t token_;              // the SDK's user value for this window's callback
    const VideoSdkApi* sdk_ = nullptr;  // set while the SDK is initialised
    FrameInbox inbox_;
    FrameInbox::Frame scratch_;  // main thread: the frame being copied
};
