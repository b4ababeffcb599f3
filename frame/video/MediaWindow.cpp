#include "frame/video/MediaWindow.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/TextureHandles.h"
#include "frame/video/VideoPanel.h"
#include "frame/video/VideoSdk.h"
#include "frame/view/VideoEventSink.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;

namespace {

constexpr char kClassName[] = "MediaWindow";
// Posted to the hidden window when a user's frame starts waiting in the inbox.
constexpr UINT kMsgFramesWaiting = WM_APP + 0x30;
// The most ids taken from one online-user list.
constexpr DWORD kMaxOnlineUsers = 1024;

// The windows the video-data callback may reach, by the token each gives the SDK as its
// user value. An SDK that keeps calling after the window is gone (its release and the
// taking back of the callback both failed) finds no window; a token is never given twice,
// so such a frame cannot land in a later window either. The lock is held while a frame is
// handed over, so a window is not destroyed under a running callback.
std::mutex g_liveMutex;
std::map<std::uintptr_t, MediaWindow*> g_live;
std::uintptr_t g_lastToken = 0;

// In the SDK's calls a user id of -1 stands for the own user; no other user can have it.
constexpr int kOwnUserAlias = -1;

bool IsSdkMessage(UINT message) {
    return (message >= 1225 && message <= 1237) || (message >= 1245 && message <= 1247) ||
           message == 1255;
}

}  // namespace

MediaWindow::MediaWindow(const VideoSdkApi* sdk) : given_(sdk) {
    std::lock_guard lock(g_liveMutex);
    token_ = ++g_lastToken;
    g_live.emplace(token_, this);
}

MediaWindow::~MediaWindow() {
    {
        std::lock_guard lock(g_liveMutex);
        g_live.erase(token_);
    }
    // The SDK may still deliver frames and post messages: release it first, so that no
    // callback or message reaches this object once it is gone. A released SDK is not called.
    if (sdk_) {
        for (const auto& [id, record] : users_) CameraOff(id);
        Release();
    }
    inbox_.RefuseAll();
    for (auto& [id, record] : users_)
        if (record->texture) FreeTexture(record->texture);
    users_.clear();
    if (ownPicture_.texture) FreeTexture(ownPicture_.texture);
    ownPicture_ = {};
    if (window_) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

bool MediaWindow::Create(const char* /*title*/, HWND parent) {
    if (!CreateHostWindow(parent)) return false;
    InitSdk();
    return true;
}

bool MediaWindow::CreateHostWindow(HWND parent) {
    WNDCLASSEXA wc;
    wc.style = 3;  // CS_VREDRAW | CS_HREDRAW
    wc.lpfnWndProc = &MediaWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);  // a second instance finds the class registered already
    // A message-only window: it is never shown and takes no part in the parent's layout.
    HWND hwnd = CreateWindowExA(0, kClassName, kClassName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleInstance(), this);
    if (!hwnd) return false;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = hwnd;
    parent_ = parent;
    return true;
}

bool MediaWindow::InitSdk() {
    const VideoSdkApi* sdk = given_ ? given_ : LoadVideoSdk();
    if (!sdk) {
        LogPrintf(0, "Can't load %s.", brac::kModuleName);
        return true;
    }
    DWORD major = 0, minor = 0;
    char built[100] = {};
    sdk->GetSDKVersion(&major, &minor, built, sizeof built);
    built[sizeof built - 1] = '\0';  // the SDK may fill the buffer to its end
    LogPrintf(0, "AnyChat Core SDK Version:%d.%d(%s)", static_cast<int>(major),
              static_cast<int>(minor), built);
    if (sdk->InitSDK(window_, 1) != brac::kOk) return true;
    sdk_ = sdk;
    void* user = reinterpret_cast<void*>(token_);
    sdk->SetVideoDataCallBack(brac::kPixelFormat32, &VideoDataCallBack, user);
    // No audio passes through the system: nothing to register for.
    sdk->SetAudioDataCallBack(nullptr, user);
    sdk->SetVolumeChangeCallBack(nullptr, user);
    return true;
}

bool MediaWindow::Release() {
    LeaveRoom();
    Logout();
    if (!sdk_) return false;
    const bool released = sdk_->Release() == brac::kOk;
    // An SDK that refused to release may go on delivering frames: take the callback back, so
    // that none reaches this window once it is gone.
    if (!released) sdk_->SetVideoDataCallBack(brac::kPixelFormat32, nullptr, nullptr);
    // Whatever the release reported, this window calls the SDK no more.
    sdk_ = nullptr;
    inbox_.RefuseAll();
    return released;
}

bool MediaWindow::Connect(const char* host, int port) {
    if (!host || !*host || !sdk_) return false;
    return sdk_->Connect(host, static_cast<DWORD>(port)) == brac::kOk;
}

bool MediaWindow::Login(const char* userName, const char* password) {
    if (!userName || !*userName || !sdk_) return false;
    return sdk_->Login(userName, password, 0) == brac::kOk;
}

bool MediaWindow::Logout() {
    return sdk_ && sdk_->Logout() == brac::kOk;
}

bool MediaWindow::EnterRoom(int room, const char* password) {
    return sdk_ && sdk_->EnterRoom(static_cast<DWORD>(room), password, 0) == brac::kOk;
}

bool MediaWindow::LeaveRoom() {
    roomId_ = -1;
    return sdk_ && sdk_->LeaveRoom(static_cast<DWORD>(-1)) == brac::kOk;
}

bool MediaWindow::CameraOn(int userId) {
    return sdk_ && sdk_->UserCameraControl(static_cast<DWORD>(userId), 1) == brac::kOk;
}

bool MediaWindow::CameraOff(int userId) {
    return sdk_ && sdk_->UserCameraControl(static_cast<DWORD>(userId), 0) == brac::kOk;
}

bool MediaWindow::QueryCameraState(int userId, DWORD& state) const {
    return sdk_ && sdk_->GetCameraState(static_cast<DWORD>(userId), &state) == brac::kOk;
}

int MediaWindow::GetCameraState(int userId) {
    DWORD state = 0;
    if (!QueryCameraState(userId, state)) {
        LogPrintf(0, "GetCameraState编号为：%d 获取摄像头失败", userId);
        return 0;
    }
    switch (state) {
        case brac::kCameraNone:
            LogPrintf(0, "GetCameraState编号为：%d 没有摄像头", userId);
            break;
        case brac::kCameraClosed:
            LogPrintf(0, "GetCameraState编号为：%d 有摄像头但没有打开", userId);
            break;
        case brac::kCameraOpen:
            LogPrintf(0, "GetCameraState编号为：%d 摄像头已打开", userId);
            break;
        default:
            break;
    }
    return static_cast<int>(state);
}

bool MediaWindow::GetUserName(int userId, std::string& out) {
    char name[256] = {};
    if (!sdk_ || sdk_->GetUserName(static_cast<DWORD>(userId), name, sizeof name) != brac::kOk)
        return false;
    name[sizeof name - 1] = '\0';
    out = name;
    return true;
}

TextureQuad* MediaWindow::GetUserQuad(int userId) {
    if (userId == -1 || userId == ownUserId_) return &ownPicture_;
    const auto it = users_.find(userId);
    return it == users_.end() ? nullptr : it->second.get();
}

VideoPanel* MediaWindow::CreateVideoPanel() {
    auto* panel = new (std::nothrow) VideoPanel(this);
    if (!panel) return nullptr;
    if (!panel->Create("视频", 0, 0, nullptr, nullptr)) {
        delete panel;
        return nullptr;
    }
    return panel;
}

bool MediaWindow::SelectCaptureDevice() {
    if (!sdk_) return false;
    char* names[10] = {};
    DWORD count = 10;
    if (sdk_->EnumVideoCapture(names, &count) != brac::kOk) {
        LogPrintf(0, "没去当前视频采集设备失败");
        return false;
    }
    if (count > 10) count = 10;
    const auto freeNames = [&] {
        for (char*& name : names) {
            std::free(name);
            name = nullptr;
        }
    };
    LogPrintf(0, "枚举当前视频采集设备: %d个", static_cast<int>(count));
    for (DWORD i = 0; i < count; ++i)
        if (names[i]) LogPrintf(0, "%d. %s", static_cast<int>(i + 1), names[i]);
    char current[100] = {};
    if (sdk_->GetCurVideoCapture(current, sizeof current) != brac::kOk) {
        LogPrintf(0, "获取当前打开的视频采集设备失败");
        freeNames();
        return false;
    }
    current[sizeof current - 1] = '\0';
    LogPrintf(0, "当前打开的视频采集设备: %s", current);
    // Without a device there is nothing to select.
    const char* first = names[0] ? names[0] : "";
    if (sdk_->SelectVideoCapture(first) != brac::kOk) {
        LogPrintf(0, "选择视频采集设备失败: %s", first);
        freeNames();
        return false;
    }
    LogPrintf(0, "选择视频采集设备: %s", first);
    freeNames();
    return true;
}

bool MediaWindow::ShowVideoProperties(HWND owner) {
    return sdk_ && sdk_->ShowLVProperty(owner ? owner : parent_, nullptr, 0, 0) == brac::kOk;
}

bool MediaWindow::Notify(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!listener_) {
        PostMessageA(parent_, message, wParam, lParam);
        return true;
    }
    const int w = static_cast<int>(wParam);
    const int l = static_cast<int>(lParam);
    switch (message) {
        case WM_VIDEO_CONNECT:
            listener_->OnVideoConnect(w);
            return true;
        case WM_VIDEO_LINKCLOSE:
            listener_->OnVideoLinkClose();
            return true;
        case WM_VIDEO_LOGIN:
            listener_->OnVideoLogin(w, l);
            return true;
        case WM_VIDEO_USERSTATE:
            listener_->OnVideoUserState(w, l);
            return true;
        case WM_VIDEO_USERENTER:
            listener_->OnVideoUserEnter(w, l);
            return true;
        case WM_VIDEO_USERLEAVE:
            listener_->OnVideoUserLeave(w, l);
            return true;
        case WM_VIDEO_FIRSTFRAME:
            listener_->OnVideoFirstFrame(w, l);
            return true;
        default:
            return false;
    }
}

LRESULT MediaWindow::MediaWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MediaWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == kMsgFramesWaiting) {
        if (self) self->CopyWaitingFrames();
        return 0;
    }
    if (!IsSdkMessage(message)) return DefWindowProcA(hwnd, message, wParam, lParam);
    return self ? self->OnSdkMessage(message, wParam, lParam) : 0;
}

LRESULT MediaWindow::OnSdkMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const int w = static_cast<int>(wParam);
    const int l = static_cast<int>(lParam);
    switch (message) {
        case brac::kMsgConnect:
            Notify(WM_VIDEO_CONNECT, wParam, lParam);
            break;
        case brac::kMsgLogin:
            if (l == 0) SetOwnUserId(w);
            Notify(WM_VIDEO_LOGIN, wParam, lParam);
            break;
        case brac::kMsgEnterRoom:
            if (l != 0) {
                LogPrintf(0, "申请进入房间失败，出错代码为： %d ", l);
            } else {
                LogPrintf(0, "成功进入编号为：%d 的房间", w);
                roomId_ = w;
                CameraOn(ownUserId_);
            }
            Notify(WM_VIDEO_USERENTER, static_cast<WPARAM>(ownUserId_), lParam);
            break;
        case brac::kMsgMicState:
            LogPrintf(0, "编号为：%d 的用户 %s 麦克风", w, l ? "获取" : "释放");
            break;
        case brac::kMsgUserAtRoom:
            LogPrintf(0, "编号为：%d 的用户 %s 房间", w, l ? "进入" : "离开");
            // Switching "user -1"'s camera would switch the own one: not another user.
            if (w == kOwnUserAlias) break;
            if (l)
                OnUserEntered(w);
            else
                OnUserLeft(w);
            break;
        case brac::kMsgLinkClose:
            Notify(WM_VIDEO_LINKCLOSE, wParam, lParam);
            CameraOff(ownUserId_);
            SetOwnUserId(-1);
            break;
        case brac::kMsgOnlineUser:
            OnOnlineUsers(w, l);
            break;
        case brac::kMsgCameraState:
            switch (l) {
                case brac::kCameraNone:
                    LogPrintf(0, "编号为：%d 的用户没有摄像头", w);
                    break;
                case brac::kCameraClosed:
                    LogPrintf(0, "编号为：%d 的用户有摄像头但没有打开", w);
                    break;
                case brac::kCameraOpen:
                    LogPrintf(0, "编号为：%d 的用户摄像头已打开", w);
                    break;
                default:
                    break;
            }
            if (w != ownUserId_) Notify(WM_VIDEO_USERSTATE, wParam, lParam);
            break;
        default:
            break;
    }
    return 0;
}

void MediaWindow::SetOwnUserId(int userId) {
    if (ownUserId_ != -1 && !users_.contains(ownUserId_)) inbox_.Refuse(ownUserId_);
    ownUserId_ = userId;
    if (userId != -1) inbox_.Accept(userId);
}

bool MediaWindow::AddUserRecord(int userId) {
    if (users_.contains(userId)) return true;
    auto record = std::unique_ptr<TextureQuad>(new (std::nothrow) TextureQuad{});
    if (!record) return false;
    users_.emplace(userId, std::move(record));
    inbox_.Accept(userId);
    return true;
}

void MediaWindow::OnUserEntered(int userId) {
    if (!AddUserRecord(userId)) {
        LogPrintf(0, "编号为：%d 的用户创建画布失败", userId);
        Notify(WM_VIDEO_USERENTER, static_cast<WPARAM>(userId), -1);
        return;
    }
    CameraOn(userId);
    Notify(WM_VIDEO_USERENTER, static_cast<WPARAM>(userId), 0);
}

void MediaWindow::OnUserLeft(int userId) {
    // The listener lets go of the user's picture before it is freed.
    Notify(WM_VIDEO_USERLEAVE, static_cast<WPARAM>(userId), 0);
    CameraOff(userId);
    const auto it = users_.find(userId);
    if (it == users_.end()) return;
    if (userId != ownUserId_) inbox_.Refuse(userId);
    if (it->second->texture) FreeTexture(it->second->texture);
    users_.erase(it);
}

void MediaWindow::OnOnlineUsers(int count, int room) {
    LogPrintf(0, "在编号为：%d 的房间共有 %d 位在线用户", room, count);
    if (!sdk_) return;
    DWORD n = 0;
    if (sdk_->GetOnlineUser(nullptr, &n) != brac::kOk || n == 0) return;
    if (n > kMaxOnlineUsers) n = kMaxOnlineUsers;
    std::vector<DWORD> ids(n);
    if (sdk_->GetOnlineUser(ids.data(), &n) != brac::kOk) return;
    ids.resize(n < ids.size() ? n : ids.size());
    for (const DWORD raw : ids) {
        const int id = static_cast<int>(raw);
        if (id == ownUserId_ || id == kOwnUserAlias) continue;
        if (!AddUserRecord(id)) {
            LogPrintf(0, "编号为：%d 的用户创建画布失败", id);
            Notify(WM_VIDEO_USERENTER, static_cast<WPARAM>(id), -1);
            continue;
        }
        // Both calls end the window's SDK use when a listener released it meanwhile.
        CameraOn(id);
        Notify(WM_VIDEO_USERENTER, static_cast<WPARAM>(id), 0);
    }
}

void MediaWindow::VideoDataCallBack(DWORD userId, const void* pixels, DWORD length,
                                    const BITMAPINFOHEADER* header, void* user) {
    if (!user || !header) return;
    std::lock_guard lock(g_liveMutex);
    const auto live = g_live.find(reinterpret_cast<std::uintptr_t>(user));
    if (live == g_live.end()) return;
    MediaWindow* self = live->second;
    // SDK thread: only the inbox is touched here; the main thread is woken once per user.
    // A wake-up the full queue refuses would leave the frame waiting for good and every later
    // frame of the user behind it: the frame is dropped and the next one asks again.
    const int id = static_cast<int>(userId);
    if (self->inbox_.Put(id, *header, pixels, length) == FrameInbox::PutResult::kFirstWaiting &&
        !PostMessageA(self->window_, kMsgFramesWaiting, 0, 0))
        self->inbox_.Drop(id);
}

void MediaWindow::CopyWaitingFrames() {
    int userId = 0;
    while (inbox_.Take(userId, scratch_)) CopyFrame(userId, scratch_);
}

void MediaWindow::CopyFrame(int userId, const FrameInbox::Frame& frame) {
    TextureQuad* record = userId == ownUserId_ ? &ownPicture_ : nullptr;
    if (!record) {
        const auto it = users_.find(userId);
        if (it == users_.end()) return;
        record = it->second.get();
    }
    if (!record->texture) {
        const HTEXTURE texture = CreateTexture(frame.width, frame.height, 0);
        if (!texture) return;  // the next frame tries again
        *record = TextureQuad{texture, 0, 0, frame.width, frame.height, 255};
        Notify(WM_VIDEO_FIRSTFRAME, static_cast<WPARAM>(userId), 0);
        // The listener may have released the window or let the user go meanwhile.
        if (GetUserQuad(userId) != record || record->texture != texture) return;
    }
    CopyFrameToTexture(frame, GetTexturePixels(record->texture), record->width, record->height,
                       GetTextureWidth(record->texture, 0));
}
