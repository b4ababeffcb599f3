// The chat module in its scripted mode for the video tests: loaded from the runtime
// directory, with helpers over its test commands, and a listener that records the events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/video/VideoSdk.h"
#include "frame/view/VideoEventSink.h"

namespace videotest {

// The module beside the client in the runtime directory.
std::string SdkModulePath();

// Loads the module once with CLIENT_VIDEO_MODE=scripted; null (and a test failure) when it
// cannot be loaded.
const VideoSdkApi* ScriptedSdk();

// Posts an SDK message to the window the SDK was initialised with.
bool Post(UINT message, WPARAM wParam, LPARAM lParam);
// Delivers a frame on the calling thread; height < 0 is top-down.
bool PushFrame(int userId, int width, int height, const void* pixels, std::size_t length);
// A width x height frame every pixel of which is argb.
bool PushFilled(int userId, int width, int height, std::uint32_t argb);
void SetOnlineUsers(const std::vector<int>& ids);
void SetUserName(int userId, const char* name);
// The entry point ("UserCameraControl", ...) fails with error; 0 lets it succeed again.
void Fail(const char* entry, DWORD error);
// The entry points called since the last take, one per line ("Login name pass 0").
std::vector<std::string> TakeCalls();

// Records each event as one line ("login 7 0"); hooks run after the line is recorded.
class RecordingSink : public VideoEventSink {
public:
    void OnVideoConnect(int ok) override;
    void OnVideoLinkClose() override;
    void OnVideoLogin(int userId, int error) override;
    void OnVideoUserState(int userId, int cameraState) override;
    void OnVideoUserEnter(int userId, int error) override;
    void OnVideoUserLeave(int userId, int error) override;
    void OnVideoFirstFrame(int userId, int reserved) override;

    std::vector<std::string> Take();
    std::vector<std::string> events;
    std::function<void(const std::string&)> hook;

private:
    void Record(std::string line);
};

}  // namespace videotest
