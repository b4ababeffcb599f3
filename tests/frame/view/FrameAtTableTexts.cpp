/*
 * Supplies the Chinese texts that the table tests compare with the frame's rows, chat lines and
 * labels; texts with a varying part are formatted in a local buffer and returned as a copy.
 */
#include "tests/frame/view/FrameAtTableTexts.h"

#include <cstdio>

namespace atable {

const char* const kRoomLabelPart = "房间名";
const char* const kSaid = "说道:";
const char* const kMember = "会员";
const char* const kTitle1000 = "富农";
const char* const kTitle0 = "平民";
const char* const kTitle123456 = "财主";
const char* const kLevel0 = "新手";
const char* const kLevel2500 = "大师";
const char* const kSensitiveName = "你发的话有敏感词或者你名字里面还有敏感词";
const char* const kConnectionLost = "[系统提示]网络连接断开!";
// Must stay a part of CountdownLine's text: the tests pick out countdown lines by searching for
// it.
const char* const kCountdownStart = "自动关闭倒计时";

std::string VersionWarning(unsigned version) {
    char text[128];
    std::snprintf(text, sizeof text, "警告:客户端于服务端版本不同，最新版本为%u", version);
    return text;
}

std::string CountdownLine(int seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "自动关闭倒计时,剩余%d秒", seconds);
    return text;
}

std::string RoomLabel(const char* room, int table) {
    char text[128];
    // A long room name is cut to fit, losing the table number first.
    std::snprintf(text, sizeof text, "%s-第%d桌", room, table);
    return text;
}

}  // namespace atable
