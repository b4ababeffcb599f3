// The audio and video chat module "BRAnyChatCore.dll": loaded once per process on first use,
// its entry points fetched by name and the window layer bound to it. The video window calls
// the SDK only through this table.
#pragma once

#include "platform/video/AnyChatCore.h"

struct VideoSdkApi {
    decltype(&BRAC_GetSDKVersion) GetSDKVersion = nullptr;
    decltype(&BRAC_InitSDK) InitSDK = nullptr;
    decltype(&BRAC_SetVideoDataCallBack) SetVideoDataCallBack = nullptr;
    decltype(&BRAC_SetAudioDataCallBack) SetAudioDataCallBack = nullptr;
    decltype(&BRAC_SetVolumeChangeCallBack) SetVolumeChangeCallBack = nullptr;
    decltype(&BRAC_Release) Release = nullptr;
    decltype(&BRAC_Connect) Connect = nullptr;
    decltype(&BRAC_Login) Login = nullptr;
    decltype(&BRAC_Logout) Logout = nullptr;
    decltype(&BRAC_EnterRoom) EnterRoom = nullptr;
    decltype(&BRAC_LeaveRoom) LeaveRoom = nullptr;
    decltype(&BRAC_UserCameraControl) UserCameraControl = nullptr;
    decltype(&BRAC_GetCameraState) GetCameraState = nullptr;
    decltype(&BRAC_GetUserName) GetUserName = nullptr;
    decltype(&BRAC_GetOnlineUser) GetOnlineUser = nullptr;
    decltype(&BRAC_ShowLVProperty) ShowLVProperty = nullptr;
    decltype(&BRAC_EnumVideoCapture) EnumVideoCapture = nullptr;
    decltype(&BRAC_GetCurVideoCapture) GetCurVideoCapture = nullptr;
    decltype(&BRAC_SelectVideoCapture) SelectVideoCapture = nullptr;
    // Present in our module only; tests use it in the scripted mode.
    decltype(&BRAC_TestControl) TestControl = nullptr;
};

// The loaded table, or null when the module or one of the entry points the video window uses
// is missing (tried again at the next call). name: none for the module's own name.
const VideoSdkApi* LoadVideoSdk(const char* name = nullptr);
