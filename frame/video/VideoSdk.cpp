/*
 * Loads the chat module on demand and fills one process-wide table with its entry points. The
 * mutex covers the whole load, so concurrent first callers wait and then share the result. The
 * table is handed out only after every required entry was found and the module accepted the window
 * layer; any failure undoes the load.
 */
#include "frame/video/VideoSdk.h"

#include <mutex>

#include "platform/module/Module.h"
#include "platform/win/Message.h"

namespace {

struct Loaded {
    std::mutex mutex;
    platform::Module module;
    VideoSdkApi api;
    bool complete = false;
};

template <class Fn>
bool Fetch(const platform::Module& module, Fn& entry, const char* name) {
    entry = module.Entry<Fn>(name);
    return entry != nullptr;
}

}  // namespace

const VideoSdkApi* LoadVideoSdk(const char* name) {
    static Loaded loaded;
    std::lock_guard lock(loaded.mutex);
    // Once complete, the table is never changed again and the module stays open, so callers may
    // keep the pointer; a different name passed later has no effect.
    if (loaded.complete) return &loaded.api;
    if (!loaded.module.IsOpen() && !loaded.module.Open(name && *name ? name : brac::kModuleName))
        return nullptr;
    const platform::Module& m = loaded.module;
    VideoSdkApi& a = loaded.api;
    bool ok = Fetch(m, a.GetSDKVersion, "BRAC_GetSDKVersion");
    // The &= form does not short-circuit, so each lookup runs even after an earlier one failed.
    ok &= Fetch(m, a.InitSDK, "BRAC_InitSDK");
    ok &= Fetch(m, a.SetVideoDataCallBack, "BRAC_SetVideoDataCallBack");
    ok &= Fetch(m, a.SetAudioDataCallBack, "BRAC_SetAudioDataCallBack");
    ok &= Fetch(m, a.SetVolumeChangeCallBack, "BRAC_SetVolumeChangeCallBack");
    ok &= Fetch(m, a.Release, "BRAC_Release");
    ok &= Fetch(m, a.Connect, "BRAC_Connect");
    ok &= Fetch(m, a.Login, "BRAC_Login");
    ok &= Fetch(m, a.Logout, "BRAC_Logout");
    ok &= Fetch(m, a.EnterRoom, "BRAC_EnterRoom");
    ok &= Fetch(m, a.LeaveRoom, "BRAC_LeaveRoom");
    ok &= Fetch(m, a.UserCameraControl, "BRAC_UserCameraControl");
    ok &= Fetch(m, a.GetCameraState, "BRAC_GetCameraState");
    ok &= Fetch(m, a.GetUserName, "BRAC_GetUserName");
    ok &= Fetch(m, a.GetOnlineUser, "BRAC_GetOnlineUser");
    ok &= Fetch(m, a.ShowLVProperty, "BRAC_ShowLVProperty");
    ok &= Fetch(m, a.EnumVideoCapture, "BRAC_EnumVideoCapture");
    ok &= Fetch(m, a.GetCurVideoCapture, "BRAC_GetCurVideoCapture");
    ok &= Fetch(m, a.SelectVideoCapture, "BRAC_SelectVideoCapture");
    // The result is ignored on purpose: a module without this entry still loads, and the pointer
    // stays null.
    Fetch(m, a.TestControl, "BRAC_TestControl");
    // The module posts its events through the window layer.
    const auto bind = m.Entry<decltype(&BRAC_BindHost)>("BRAC_BindHost");
    brac::HostLayer host;
    host.postMessage = &PostMessageA;
    if (!ok || !bind || bind(&host) != brac::kOk) {
        // Clearing the table drops pointers into the module about to be closed, and closing it
        // lets the next call open it afresh.
        a = VideoSdkApi{};
        loaded.module.Close();
        return nullptr;
    }
    loaded.complete = true;
    return &a;
}
