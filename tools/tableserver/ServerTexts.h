// The server's texts in CP936, the client's text encoding. ServerTexts.cpp alone is compiled to
// that code page (it includes no header whose literals the code page cannot hold).
#pragma once

namespace tableserver::texts {

const char* ComputerName(int seat);  // seat 0-3
extern const char* const kOnlooker;
extern const char* const kWelcome;
extern const char* const kHello;
extern const char* const kHurry;
extern const char* const kPlainLine;
extern const char* const kRelayText;
extern const char* const kNoticePrefix;
extern const char* const kNoticeText;
extern const char* const kServerMessage;

}  // namespace tableserver::texts
