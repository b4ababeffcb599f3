/*
 * Drives the chat module from the video tests and records the events it leads to. Each helper
 * fills one brac::TestCommand and sends it through Control, which loads the module on first use
 * and hands the command to its TestControl entry. Posting and frame helpers return success for the
 * caller to check, while the setters and TakeCalls record a test failure themselves. Separately,
 * RecordingSink turns listener callbacks into text lines that a test can compare.
 */
#include "tests/frame/video/ScriptedSdk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace videotest {
namespace {

DWORD Control(brac::TestCommand command) {
    const VideoSdkApi* sdk = ScriptedSdk();
    return sdk ? sdk->TestControl(&command) : brac::kErrorNotInit;
}

}  // namespace

std::string SdkModulePath() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return std::string(dir ? dir : ".") + "/BRAnyChatCore.so";
}

// The static initialiser runs once per process, so the mode variable must be set before the load
// inside it. The checks sit outside it, so a failed load is reported again on each call, not just
// the first.
const VideoSdkApi* ScriptedSdk() {
    static const VideoSdkApi* sdk = [] {
        setenv("CLIENT_VIDEO_MODE", "scripted", 1);
        return LoadVideoSdk(SdkModulePath().c_str());
    }();
    EXPECT_NE(sdk, nullptr) << "the chat module could not be loaded";
    EXPECT_TRUE(sdk == nullptr || sdk->TestControl != nullptr);
    return sdk;
}

// Success means the command was accepted; a test still has to pump the window's queue before the
// message is handled.
bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
    brac::TestCommand c;
    c.op = brac::kTestPost;
    c.message = message;
    c.wParam = wParam;
    c.lParam = lParam;
    return Control(c) == brac::kOk;
}

bool PushFrame(int userId, int width, int height, const void* pixels, std::size_t length) {
    brac::TestCommand c;
    c.op = brac::kTestFrame;
    c.userId = userId;
    c.width = width;
    c.height = height;
    c.pixels = pixels;
    c.length = static_cast<DWORD>(length);
    return Control(c) == brac::kOk;
}

bool PushFilled(int userId, int width, int height, std::uint32_t argb) {
    // A negative height counts by its magnitude here but keeps its sign in the frame: 1 x -300
    // gives 300 pixels, 1200 bytes.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * std::abs(height), argb);
    return PushFrame(userId, width, height, pixels.data(), pixels.size() * 4);
}

void SetOnlineUsers(const std::vector<int>& ids) {
    brac::TestCommand c;
    c.op = brac::kTestOnlineUsers;
    c.ids = ids.data();
    c.count = static_cast<DWORD>(ids.size());
    EXPECT_EQ(Control(c), brac::kOk);
}

void SetUserName(int userId, const char* name) {
    brac::TestCommand c;
    c.op = brac::kTestUserName;
    c.userId = userId;
    c.text = name;
    EXPECT_EQ(Control(c), brac::kOk);
}

void Fail(const char* entry, DWORD error) {
    brac::TestCommand c;
    c.op = brac::kTestFail;
    c.text = entry;
    c.error = error;
    EXPECT_EQ(Control(c), brac::kOk);
}

std::vector<std::string> TakeCalls() {
    std::string text(65536, '\0');
    brac::TestCommand c;
    c.op = brac::kTestTakeCalls;
    c.out = text.data();
    c.outSize = static_cast<DWORD>(text.size());
    EXPECT_EQ(Control(c), brac::kOk);
    std::vector<std::string> lines;
    // Going through c_str() stops at the first zero byte, so the unused rest of the buffer adds no
    // line.
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void RecordingSink::Record(std::string line) {
    events.push_back(line);
    // The hook gets the local string, not the stored element, so it may call Take or trigger
    // further events.
    if (hook) hook(line);
}
std::vector<std::string> RecordingSink::Take() {
    return std::exchange(events, {});
}
void RecordingSink::OnVideoConnect(int ok) {
    Record("connect " + std::to_string(ok));
}
void RecordingSink::OnVideoLinkClose() {
    Record("linkclose");
}
void RecordingSink::OnVideoLogin(int userId, int error) {
    Record("login " + std::to_string(userId) + " " + std::to_string(error));
}
void RecordingSink::OnVideoUserState(int userId, int cameraState) {
    Record("state " + std::to_string(userId) + " " + std::to_string(cameraState));
}
void RecordingSink::OnVideoUserEnter(int userId, int error) {
    Record("enter " + std::to_string(userId) + " " + std::to_string(error));
}
void RecordingSink::OnVideoUserLeave(int userId, int error) {
    Record("leave " + std::to_string(userId) + " " + std::to_string(error));
}
void RecordingSink::OnVideoFirstFrame(int userId, int reserved) {
    Record("firstframe " + std::to_string(userId) + " " + std::to_string(reserved));
}

}  // namespace videotest
