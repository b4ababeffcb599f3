/*
 * Supplies the server's fixed Chinese texts and the computer players' names as static strings that
 * callers must not free.
 */
#include "tools/tableserver/ServerTexts.h"

namespace tableserver::texts {

const char* ComputerName(int seat) {
    static const char* const kNames[4] = {"电脑甲", "电脑乙", "电脑丙", "电脑丁"};
    // The mask keeps the index within the table: seat 5 gives entry 1.
    return kNames[seat & 3];
}

const char* const kOnlooker = "旁观者";
const char* const kWelcome = "欢迎来到练习桌";
const char* const kHello = "大家好";
const char* const kHurry = "快点出牌";
const char* const kPlainLine = "普通消息";
const char* const kRelayText = "你好啊";
const char* const kNoticePrefix = "[公告]";
const char* const kNoticeText = "今晚十点维护";
const char* const kServerMessage = "服务器消息";

}  // namespace tableserver::texts
